// A person in the browser (arbitre partie --navigateur --personne): the test is the browser, a
// small HTTP client that reads the page's events and plays by POST, as the page's script does.
#include "arbitre_essai.h"
#include "commun/texte.h"
#include "personnes/navigateur_niveaux.h"
#include "plateau.h"
#include "rapports/page_commun.h"

#include <arpa/inet.h>
#include <functional>
#include <httplib.h>
#include <poll.h>

namespace {

using namespace essais;
using nlohmann::json;

class PersonneDansLeNavigateur : public Arbitre {
  protected:
    int port = 0;
    std::string base; // "/TOKEN/"

    void SetUp() override {
        Arbitre::SetUp();
        // No desktop: nothing is opened, the address is only printed.
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
    }

    pid_t demarrerPartie(const std::string &couleur, std::vector<std::string> options = {}) {
        std::vector<std::string> args = {"partie",     "--navigateur", "--personne", couleur,
                                         "--couleurs", "non",          "--partie",   record()};
        args.insert(args.end(), options.begin(), options.end());
        args.push_back(faute("premier"));
        return demarrerAvec(args);
    }

    pid_t demarrerAvec(const std::vector<std::string> &args) {
        const pid_t pid = demarrer(args);
        const std::string annonce = "Partie dans le navigateur : http://127.0.0.1:";
        for (int i = 0; i < 3000 && base.empty(); ++i) {
            const std::string out = lire(fichierSortie());
            const size_t fin = out.find('\n');
            if (out.rfind(annonce, 0) == 0 && fin != std::string::npos) {
                const std::string reste = out.substr(annonce.size(), fin - annonce.size());
                port = std::stoi(reste);
                base = reste.substr(reste.find('/'));
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        EXPECT_EQ(base.size(), 34u) << lire(fichierSortie()); // a token of 32 hex digits
        return pid;
    }

    json etat(httplib::Client &c) {
        const auto r = c.Get((base + "etat").c_str());
        EXPECT_TRUE(r && r->status == 200);
        return r ? json::parse(r->body) : json();
    }

    // A move as the page posts it: in answer to the position after that many moves.
    httplib::Result jouer(httplib::Client &c, int origine, int destination, size_t position) {
        return c.Post(
            (base + "coup").c_str(),
            json{{"origine", origine}, {"destination", destination}, {"position", position}}.dump(),
            "application/json");
    }

    // The game once it is the person's turn again (bounded wait).
    json aVous(httplib::Client &c) {
        json e;
        for (int i = 0; i < 3000 && !(e = etat(c))["aVous"].get<bool>(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        EXPECT_TRUE(e["aVous"].get<bool>());
        return e;
    }

    // The game once its state answers attendu (bounded wait).
    json quand(httplib::Client &c, const std::function<bool(const json &)> &attendu) {
        json e;
        for (int i = 0; i < 6000 && !attendu(e = etat(c)); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        EXPECT_TRUE(attendu(e)) << e.dump();
        return e;
    }

    httplib::Result poster(httplib::Client &c, const std::string &route,
                           const std::string &corps = "{}") {
        return c.Post((base + route).c_str(), corps, "application/json");
    }

    // A raw connection to the page from source (another loopback address is another visitor).
    int connecter(const char *source) {
        const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        inet_pton(AF_INET, source, &a.sin_addr);
        EXPECT_EQ(bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a), 0) << strerror(errno);
        inet_pton(AF_INET, "127.0.0.1", &a.sin_addr);
        a.sin_port = htons(uint16_t(port));
        EXPECT_EQ(connect(fd, reinterpret_cast<sockaddr *>(&a), sizeof a), 0) << strerror(errno);
        return fd;
    }
    static void envoyer(int fd, const std::string &texte) {
        EXPECT_EQ(send(fd, texte.data(), texte.size(), MSG_NOSIGNAL), ssize_t(texte.size()));
    }
    // Appends what fd sends within ms; whether the server closed it.
    static bool recevoir(int fd, std::string &recu, int ms) {
        const auto fin = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        for (;;) {
            const auto reste = std::chrono::duration_cast<std::chrono::milliseconds>(
                                   fin - std::chrono::steady_clock::now())
                                   .count();
            pollfd f{fd, POLLIN, 0};
            if (reste <= 0 || poll(&f, 1, int(reste)) <= 0) return false;
            char morceau[4096];
            const ssize_t n = recv(fd, morceau, sizeof morceau, 0);
            if (n <= 0) return true;
            recu.append(morceau, size_t(n));
        }
    }
};

TEST_F(PersonneDansLeNavigateur, UnePartieEntiereParHttp) {
    const pid_t pid = demarrerPartie("rouge");
    ASSERT_FALSE(base.empty());
    httplib::Client c("127.0.0.1", port);
    c.set_read_timeout(60);

    // Only the page and its game, under the token.
    EXPECT_EQ(c.Get("/")->status, 403);
    EXPECT_EQ(c.Get("/favicon.ico")->status, 403);
    std::string autre = base;
    autre[1] = autre[1] == '0' ? '1' : '0';
    EXPECT_EQ(c.Get((autre + "etat").c_str())->status, 403);
    EXPECT_EQ(c.Get((base.substr(0, base.size() - 2) + "/etat").c_str())->status, 403);
    EXPECT_EQ(c.Get((base + "inconnu").c_str())->status, 404);
    EXPECT_EQ(c.Get((base + "rejeu").c_str())->status, 404); // not before the end
    const auto page = c.Get(base.c_str());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    EXPECT_EQ(page->get_header_value("Content-Type"), "text/html; charset=utf-8");
    EXPECT_EQ(page->get_header_value("Referrer-Policy"), "no-referrer");
    EXPECT_NE(page->get_header_value("Content-Security-Policy").find("default-src 'none'"),
              std::string::npos);
    // Self-contained: the board's drawing and the rules are the replay page's, and nothing comes
    // from outside.
    EXPECT_NE(page->body.find(DESSIN_DU_PLATEAU), std::string::npos);
    EXPECT_NE(page->body.find(STYLE_DU_PLATEAU), std::string::npos);
    EXPECT_NE(page->body.find(REGLES_DU_JEU), std::string::npos);
    EXPECT_EQ(page->body.find("http"), page->body.find("http://www.w3.org/2000/svg"));
    for (const char *marque : {"@TITRE@", "@STYLE_PLATEAU@", "@DESSIN_PLATEAU@", "@REGLES@"})
        EXPECT_EQ(page->body.find(marque), std::string::npos);

    // The events, read all along by a second client until the server ends them.
    std::string flux;
    std::thread lecteur([&] {
        httplib::Client e("127.0.0.1", port);
        e.set_read_timeout(120);
        e.Get((base + "evenements").c_str(), [&](const char *d, size_t n) {
            flux.append(d, n);
            return true;
        });
    });

    // The person, red, plays the last legal move every turn, after one illegal try.
    std::vector<Coup> joues;
    json e;
    bool essaiIllegal = false;
    for (int i = 0; i < 60000; ++i) {
        e = etat(c);
        if (!e["fin"].is_null()) break;
        if (!e["aVous"].get<bool>()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            continue;
        }
        Position p{};
        for (int k = 0; k < NB_COLONNES; ++k)
            p.colonnes[k] = {e["position"]["hauteurs"][k].get<uint8_t>(),
                             e["position"]["sommets"][k].get<uint8_t>()};
        p.tour = e["position"]["tour"].get<uint8_t>();
        const ListeCoups l = getCoupsLegaux(p);
        json permis = json::array();
        for (int k = 0; k < l.nombre; ++k)
            permis.push_back({l.coups[k].origine, l.coups[k].destination});
        EXPECT_EQ(e["permis"], permis); // the board read from the page is the library's
        if (!essaiIllegal) {
            const auto r = jouer(c, 0, 47, e["coups"].size());
            ASSERT_TRUE(r);
            EXPECT_EQ(r->status, 400);
            EXPECT_EQ(r->body, R"({"erreur":"0 -> 47 n'est pas un coup permis."})");
            // Unreadable, or without the position it answers.
            for (const char *corps : {"0 1", R"({"origine": 0, "destination": 1})",
                                      R"({"origine": 0, "destination": 1, "position": "0"})"}) {
                const auto illisible = c.Post((base + "coup").c_str(), corps, "application/json");
                EXPECT_EQ(illisible->status, 400) << corps;
            }
            essaiIllegal = true;
        }
        const Coup coup = l.coups[l.nombre - 1];
        const auto r = jouer(c, coup.origine, coup.destination, e["coups"].size());
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, 200) << r->body;
        joues.push_back(coup);
    }
    ASSERT_FALSE(e["fin"].is_null());
    // Once saved, the page says where: the file and the game's number in it.
    for (int i = 0; i < 3000 && (e = etat(c))["enregistrement"].is_null(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(e["enregistrement"], json({{"fichier", record()}, {"numero", 1}}));
    const auto apresLaFin = jouer(c, 0, 1, e["coups"].size());
    EXPECT_EQ(apresLaFin->status, 409);
    EXPECT_EQ(apresLaFin->body, R"({"erreur":"La partie est finie."})");

    // The replay, then the page says it is done and the referee ends.
    const auto rejeu = c.Get((base + "rejeu").c_str());
    ASSERT_TRUE(rejeu);
    EXPECT_EQ(rejeu->status, 200);
    EXPECT_EQ(rejeu->body.rfind("<!DOCTYPE html>", 0), 0u);
    EXPECT_NE(rejeu->body.find("la partie jouée dans le navigateur"), std::string::npos);
    EXPECT_EQ(c.Post((base + "quitter").c_str(), "", "application/json")->status, 200);
    const Execution x = attendre(pid);
    lecteur.join();
    ASSERT_EQ(x.statut, 0) << x.err;
    EXPECT_EQ(x.err, "");

    // The record: the person's moves as played, the game to its end.
    const Partie p = parties().at(0);
    EXPECT_EQ(p.rouge, NOM_DE_CONNEXION);
    EXPECT_EQ(p.forfait.couleur, VIDE);
    EXPECT_TRUE(p.refus.empty());
    std::vector<Coup> rouges;
    for (const CoupJoue &cj : p.coups)
        if (cj.couleur == ROUGE) rouges.push_back(cj.coup);
    ASSERT_EQ(rouges.size(), joues.size());
    for (size_t k = 0; k < joues.size(); ++k) {
        EXPECT_EQ(rouges[k].origine, joues[k].origine);
        EXPECT_EQ(rouges[k].destination, joues[k].destination);
    }
    const Position fin = rejouerEnregistrement(p);
    EXPECT_EQ(getCoupsLegaux(fin).nombre, 0);
    EXPECT_EQ(e["position"], positionVersDonnees(fin));
    json coups = json::array();
    for (const CoupJoue &cj : p.coups)
        coups.push_back({{"joueur", cj.couleur},
                         {"origine", cj.coup.origine},
                         {"destination", cj.coup.destination},
                         {"hasard", false}});
    EXPECT_EQ(e["coups"], coups);
    const std::string texte = p.resultat == VIDE    ? "Partie nulle."
                              : p.resultat == ROUGE ? "Vous avez gagné."
                                                    : "Vous avez perdu.";
    EXPECT_EQ(e["fin"]["texte"], texte);

    // Every event is the game as it stood: each one's moves begin the game's, the last is the end.
    std::vector<json> evenements;
    for (size_t d = 0; (d = flux.find("data: ", d)) != std::string::npos;) {
        const size_t f = flux.find("\n\n", d);
        ASSERT_NE(f, std::string::npos);
        evenements.push_back(json::parse(flux.substr(d + 6, f - d - 6)));
        d = f;
    }
    ASSERT_FALSE(evenements.empty());
    for (const json &ev : evenements) {
        ASSERT_LE(ev["coups"].size(), coups.size());
        for (size_t k = 0; k < ev["coups"].size(); ++k) EXPECT_EQ(ev["coups"][k], coups[k]);
    }
    EXPECT_EQ(evenements.back(), e);
}

TEST_F(PersonneDansLeNavigateur, AbandonDansLaPage) {
    const pid_t pid = demarrerPartie("jaune");
    ASSERT_FALSE(base.empty());
    httplib::Client c("127.0.0.1", port);
    for (int i = 0; i < 3000 && !etat(c)["aVous"].get<bool>(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(c.Post((base + "quitter").c_str(), "", "application/json")->status, 409);
    EXPECT_EQ(c.Post((base + "abandon").c_str(), "", "application/json")->status, 200);
    json e;
    for (int i = 0; i < 3000 && (e = etat(c))["fin"].is_null(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(e["fin"]["texte"],
              "Vous avez perdu. Forfait de votre part : la personne a quitté la partie.");
    EXPECT_TRUE(e["pendules"].is_null()); // no clock asked for, none shown
    EXPECT_EQ(c.Post((base + "quitter").c_str(), "", "application/json")->status, 200);
    const Execution x = attendre(pid);
    ASSERT_EQ(x.statut, 0) << x.err;
    const Partie p = parties().at(0);
    EXPECT_EQ(p.forfait.couleur, JAUNE);
    EXPECT_EQ(p.forfait.mot(), "abandon");
    EXPECT_TRUE(p.coups.empty());
}

TEST_F(PersonneDansLeNavigateur, CtrlCPendantLaPartie) {
    const pid_t pid = demarrerPartie("jaune");
    ASSERT_FALSE(base.empty());
    kill(pid, SIGINT);
    const Execution x = attendre(pid);
    EXPECT_EQ(x.statut, 128 + SIGINT);
    EXPECT_NE(x.out.find("\nPartie interrompue.\n"), std::string::npos);
    EXPECT_TRUE(parties().empty());
}

// A move answers one position: a second post for it, or one naming a position gone by, is
// refused and never played later; the game goes on with the moves accepted, and only those.
TEST_F(PersonneDansLeNavigateur, UnCoupParPosition) {
    const pid_t pid = demarrerPartie("rouge");
    ASSERT_FALSE(base.empty());
    httplib::Client c("127.0.0.1", port);
    c.set_read_timeout(20);
    std::vector<Coup> acceptes;
    for (int tour = 0; tour < 4; ++tour) {
        const json e = aVous(c);
        const size_t n = e["coups"].size();
        const json &permis = e["permis"];
        ASSERT_GE(permis.size(), 2u);
        if (tour > 0) {
            const auto vieux = jouer(c, permis[0][0], permis[0][1], n - 2);
            EXPECT_EQ(vieux->status, 409);
            EXPECT_EQ(vieux->body, json({{"erreur", "La position a changé : ce coup répond à la "
                                                    "position " +
                                                        std::to_string(n - 2) +
                                                        ", la partie en est à la position " +
                                                        std::to_string(n) + ". Coup refusé."}})
                                       .dump());
        }
        const auto premier = jouer(c, permis[0][0], permis[0][1], n);
        ASSERT_EQ(premier->status, 200) << premier->body;
        acceptes.push_back({permis[0][0].get<uint8_t>(), permis[0][1].get<uint8_t>()});
        // At once, as a double click would: refused, whether the move is still on its way or
        // the opponent already answered.
        const auto second = jouer(c, permis[1][0], permis[1][1], n);
        EXPECT_EQ(second->status, 409) << second->body;
    }
    aVous(c);
    EXPECT_EQ(c.Post((base + "abandon").c_str(), "", "application/json")->status, 200);
    for (int i = 0; i < 3000 && etat(c)["fin"].is_null(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(c.Post((base + "quitter").c_str(), "", "application/json")->status, 200);
    const Execution x = attendre(pid);
    ASSERT_EQ(x.statut, 0) << x.err;
    const Partie p = parties().at(0);
    ASSERT_EQ(p.coups.size(), 2 * acceptes.size() + 1);
    for (size_t k = 0; k < acceptes.size(); ++k) {
        EXPECT_EQ(p.coups[2 * k + 1].coup.origine, acceptes[k].origine) << k;
        EXPECT_EQ(p.coups[2 * k + 1].coup.destination, acceptes[k].destination) << k;
    }
}

// Visitors without the token take no worker: a hundred idle connections from one address (past
// its cap, the oldest are closed at once) and sixty sending a request a byte at a time from
// another. The page answers meanwhile, and every one of them is cut within seconds.
TEST_F(PersonneDansLeNavigateur, LesConnexionsLentesNAffamentPasLaPage) {
    const pid_t pid = demarrerPartie("jaune");
    ASSERT_FALSE(base.empty());
    std::vector<int> inactives, lentes;
    for (int i = 0; i < 100; ++i) inactives.push_back(connecter("127.0.0.2"));
    for (int i = 0; i < 60; ++i) lentes.push_back(connecter("127.0.0.3"));
    std::atomic<bool> goutte{true};
    std::thread goutteur([&] {
        const std::string jamaisFinie = "GET /" + std::string(200, 'a'); // no head's end
        for (size_t k = 0; k < jamaisFinie.size() && goutte; ++k) {
            for (int fd : lentes) send(fd, &jamaisFinie[k], 1, MSG_NOSIGNAL | MSG_DONTWAIT);
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    int fermees = 0;
    for (int fd : inactives) {
        pollfd f{fd, POLLIN, 0};
        char octet;
        fermees += poll(&f, 1, 0) == 1 && recv(fd, &octet, 1, MSG_DONTWAIT) == 0;
    }
    EXPECT_GE(fermees, 50);

    httplib::Client c("127.0.0.1", port);
    c.set_connection_timeout(10);
    c.set_read_timeout(10);
    const auto r = c.Get((base + "etat").c_str());
    EXPECT_TRUE(r && r->status == 200) << "the page did not answer";

    for (std::vector<int> *groupe : {&inactives, &lentes})
        for (int fd : *groupe) {
            std::string recu;
            EXPECT_TRUE(recevoir(fd, recu, 15000)) << "a connection was kept";
            close(fd);
        }
    goutte = false;
    goutteur.join();
    kill(pid, SIGINT);
    EXPECT_EQ(attendre(pid).statut, 128 + SIGINT);
}

// Event streams with the token hold a worker each, so they are capped, two per address and four
// in all: past a cap the oldest ends (its page would come back), and /etat still answers.
TEST_F(PersonneDansLeNavigateur, LesFluxDEvenementsNAffamentPasLaPage) {
    const pid_t pid = demarrerPartie("jaune");
    ASSERT_FALSE(base.empty());
    const std::string demande = "GET " + base + "evenements HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    // Ten from the page's address end all but the last two; then two from a second address,
    // and a third address's stream ends the oldest of the four left, the ninth.
    std::vector<std::string> sources(10, "127.0.0.1");
    for (const char *s : {"127.0.0.2", "127.0.0.2", "127.0.0.3"}) sources.push_back(s);
    const size_t dernierFini = 8;
    struct Flux {
        int fd;
        std::string recu;
    };
    std::vector<Flux> flux;
    for (const std::string &source : sources) {
        flux.push_back({connecter(source.c_str()), ""});
        envoyer(flux.back().fd, demande);
        for (int i = 0; i < 100 && flux.back().recu.find("data: ") == std::string::npos; ++i)
            recevoir(flux.back().fd, flux.back().recu, 100);
        ASSERT_NE(flux.back().recu.find("data: "), std::string::npos)
            << "stream " << flux.size() << " got no event";
    }
    const auto fini = [](const std::string &recu) {
        return recu.find("\r\n0\r\n\r\n") != std::string::npos;
    };
    for (size_t k = 0; k < flux.size(); ++k) {
        for (int i = 0; i < 50 && k <= dernierFini && !fini(flux[k].recu); ++i)
            recevoir(flux[k].fd, flux[k].recu, 100);
        if (k > dernierFini) recevoir(flux[k].fd, flux[k].recu, 100);
        EXPECT_EQ(fini(flux[k].recu), k <= dernierFini) << "stream " << k;
    }

    httplib::Client c("127.0.0.1", port);
    c.set_connection_timeout(10);
    c.set_read_timeout(10);
    const auto r = c.Get((base + "etat").c_str());
    ASSERT_TRUE(r) << "the page did not answer";
    EXPECT_EQ(r->status, 200);
    for (const Flux &f : flux) close(f.fd);
    kill(pid, SIGINT);
    EXPECT_EQ(attendre(pid).statut, 128 + SIGINT);
}

// Once a game is over the page may ask for another, the colours swapped, with the same opponent
// on the same page; each game is recorded. Until the end, and twice for one end, it may not.
TEST_F(PersonneDansLeNavigateur, RevancheCouleursEchangees) {
    const pid_t pid = demarrerPartie("jaune");
    ASSERT_FALSE(base.empty());
    httplib::Client c("127.0.0.1", port);
    c.set_read_timeout(20);
    aVous(c);
    EXPECT_EQ(poster(c, "revanche")->status, 409); // not before the end
    EXPECT_EQ(poster(c, "abandon")->status, 200);
    json e = quand(c, [](const json &x) { return !x["enregistrement"].is_null(); });
    EXPECT_EQ(e["partie"], 1);
    EXPECT_EQ(e["enregistrement"], json({{"fichier", record()}, {"numero", 1}}));
    EXPECT_EQ(e["niveaux"], json({0, 0, 0})); // no ia_fort here
    // A level is for ia_fort alone; one that is not a level is refused whatever the opponent.
    const struct {
        const char *corps;
        int statut;
    } refus[] = {{R"({"niveau": 3})", 409},
                 {R"({"niveau": 0})", 400},
                 {R"({"niveau": 9})", 400},
                 {R"({"niveau": "3"})", 400},
                 {R"({"niveau": 2.5})", 400},
                 {"[3]", 400},
                 {"niveau", 400}};
    for (const auto &r : refus)
        EXPECT_EQ(poster(c, "revanche", r.corps)->status, r.statut) << r.corps;
    EXPECT_EQ(poster(c, "revanche")->status, 200);
    const auto encore = poster(c, "revanche");
    EXPECT_EQ(encore->status, 409);
    // The second game: the person red, the opponent yellow and moving first.
    e = quand(c, [](const json &x) { return x["partie"] == 2 && x["aVous"].get<bool>(); });
    EXPECT_EQ(e["personne"], ROUGE);
    EXPECT_EQ(e["coups"].size(), 1u);
    EXPECT_TRUE(e["fin"].is_null());
    EXPECT_TRUE(e["enregistrement"].is_null());
    EXPECT_EQ(c.Get((base + "rejeu").c_str())->status, 404); // the new game is not over
    EXPECT_EQ(poster(c, "abandon")->status, 200);
    e = quand(c, [](const json &x) { return !x["enregistrement"].is_null(); });
    EXPECT_EQ(e["enregistrement"], json({{"fichier", record()}, {"numero", 2}}));
    EXPECT_EQ(e["fin"]["texte"],
              "Vous avez perdu. Forfait de votre part : la personne a quitté la partie.");
    EXPECT_EQ(poster(c, "quitter")->status, 200);
    const Execution x = attendre(pid);
    ASSERT_EQ(x.statut, 0) << x.err;
    EXPECT_NE(x.out.find("\nRevanche : vous jouez rouge.\n"), std::string::npos) << x.out;
    const std::vector<Partie> p = parties();
    ASSERT_EQ(p.size(), 2u);
    EXPECT_EQ(p[0].jaune, NOM_DE_CONNEXION);
    EXPECT_EQ(p[0].rouge, faute("premier"));
    EXPECT_EQ(p[0].forfait.couleur, JAUNE);
    EXPECT_EQ(p[1].jaune, faute("premier"));
    EXPECT_EQ(p[1].rouge, NOM_DE_CONNEXION);
    EXPECT_EQ(p[1].forfait.couleur, ROUGE);
    EXPECT_EQ(p[1].coups.size(), 1u);
}

// "Terminer" ends the referee: it answers, then nothing is served any more.
TEST_F(PersonneDansLeNavigateur, TerminerArreteLArbitre) {
    const pid_t pid = demarrerPartie("jaune");
    ASSERT_FALSE(base.empty());
    httplib::Client c("127.0.0.1", port);
    c.set_connection_timeout(5);
    c.set_read_timeout(5);
    aVous(c);
    EXPECT_EQ(poster(c, "abandon")->status, 200);
    quand(c, [](const json &x) { return !x["fin"].is_null(); });
    EXPECT_EQ(poster(c, "quitter")->status, 200);
    const Execution x = attendre(pid);
    ASSERT_EQ(x.statut, 0) << x.err;
    for (const char *route : {"etat", "rejeu"}) EXPECT_FALSE(c.Get((base + route).c_str()));
    EXPECT_FALSE(poster(c, "revanche"));
}

// The level of ia_fort read from its command as the player reads it, and the rematch's arguments:
// the new level in place of any given, the other arguments kept in order.
TEST(NiveauxDIaFort, LuDesArgumentsEtRemplace) {
    using V = std::vector<std::string>;
    const auto enMots = [](const V &mots) {
        std::string t;
        for (const std::string &m : mots) t += " " + m;
        return t;
    };
    const struct {
        std::string programme;
        V arguments;
        int niveau;
    } cas[] = {
        {"ia_fort", {}, 8},
        {"/chemin/vers/ia_fort", {"--niveau", "3"}, 3},
        {"ia_fort", {"--niveau=1"}, 1},
        {"ia_fort", {"--budget", "2", "--niveau", "05", "--evaluation", "manuelle"}, 5},
        {"ia_fort", {"--niveau", "2", "--niveau=7"}, 7},
        {"ia_fort", {"--budget=0.5"}, 8},
        {"ia_fort", {"--niveau", "9"}, 0},  // refused by the player itself
        {"ia_fort", {"--niveau", "0"}, 0},  //
        {"ia_fort", {"--niveau", "+3"}, 0}, //
        {"ia_fort", {"--niveau"}, 0},       //
        {"ia_fort", {"--niveau="}, 0},      //
        {"ia_fort", {"--vite"}, 0},         //
        {"ia_fort", {"--budget", "--niveau"}, 0},
        {"ia_fort", {"--budget", "0", "--niveau", "2"}, 0},
        {"ia_fort", {"--evaluation=autre", "--niveau", "2"}, 0},
        {"ia_glouton", {"--niveau", "3"}, 0}, // not ia_fort
        {"ia_fort.py", {}, 0},
        {"/ia_fort/ia_arbre", {}, 0},
        {"mon_ia_fort", {}, 0},
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(c.programme + enMots(c.arguments));
        EXPECT_EQ(arbitre::niveauFort(c.programme, c.arguments), c.niveau);
    }
    const struct {
        V avant;
        int niveau;
        V apres;
    } remplacements[] = {
        {{}, 4, {"--niveau", "4"}},
        {{"--niveau", "3"}, 5, {"--niveau", "5"}},
        {{"--niveau=3", "--budget", "0.5"}, 1, {"--budget", "0.5", "--niveau", "1"}},
        {{"--budget", "2", "--niveau", "2", "--evaluation=manuelle", "--niveau", "6"},
         8,
         {"--budget", "2", "--evaluation=manuelle", "--niveau", "8"}},
    };
    for (const auto &r : remplacements) {
        SCOPED_TRACE(enMots(r.avant));
        const V apres = arbitre::avecNiveau(r.avant, r.niveau);
        EXPECT_EQ(apres, r.apres);
        EXPECT_EQ(arbitre::niveauFort("ia_fort", apres), r.niveau);
    }
    EXPECT_EQ(arbitre::nomAvecNiveau("ia_fort", 3), "ia_fort, niveau 3 (apprenti)");
    EXPECT_EQ(arbitre::nomAvecNiveau("ia_fort", 0), "ia_fort");
}

// With --cadence the person's clock runs on the page as it does for a program: the state gives
// both clocks and the one that runs; time out, the game is lost and the page says so.
TEST_F(PersonneDansLeNavigateur, LaPenduleDeLaPersonneDansLaPage) {
    const pid_t pid = demarrerPartie("jaune", {"--cadence", "1+0,30+0"});
    ASSERT_FALSE(base.empty());
    httplib::Client c("127.0.0.1", port);
    json e = aVous(c);
    ASSERT_TRUE(e["pendules"].is_object()) << e.dump();
    EXPECT_EQ(e["pendules"]["trait"], JAUNE);
    EXPECT_LE(e["pendules"]["jaune"].get<int>(), 1000);
    EXPECT_EQ(e["pendules"]["rouge"], 30000);
    e = quand(c, [](const json &x) { return !x["fin"].is_null(); });
    EXPECT_EQ(e["fin"]["texte"], "Vous avez perdu. Forfait de votre part : pendule épuisée.");
    EXPECT_EQ(e["pendules"]["trait"], VIDE);
    EXPECT_EQ(e["pendules"]["jaune"], 0);
    EXPECT_EQ(poster(c, "quitter")->status, 200);
    const Execution x = attendre(pid);
    ASSERT_EQ(x.statut, 0) << x.err;
    const Partie p = parties().at(0);
    EXPECT_EQ(p.forfait.couleur, JAUNE);
    EXPECT_EQ(p.forfait.detail, "pendule épuisée");
}

// Two programs watched in the page: no person, so nothing to play, abandon or rematch; the
// speed is the page's (a delay between moves, a pause), and a bad one is refused.
TEST_F(PersonneDansLeNavigateur, RegarderDeuxProgrammes) {
    const pid_t pid = demarrerAvec({"partie", "--navigateur", "--couleurs", "non", "--partie",
                                    record(), faute("premier"), faute("premier")});
    ASSERT_FALSE(base.empty());
    httplib::Client c("127.0.0.1", port);
    c.set_read_timeout(20);
    json e = quand(c, [](const json &x) { return x["jaune"] != ""; });
    EXPECT_EQ(e["personne"], VIDE);
    EXPECT_EQ(e["vitesse"], json({{"delaiMs", 1000}, {"pause", false}}));
    const auto page = c.Get(base.c_str());
    ASSERT_TRUE(page);
    const std::string titre = faute("premier") + " (jaune) contre " + faute("premier") + " (rouge)";
    EXPECT_NE(page->body.find("<title>" + titre + "</title>"), std::string::npos);
    const struct {
        const char *corps;
        int statut;
    } vitesses[] = {
        {R"({"delaiMs": -1})", 400},
        {R"({"delaiMs": 10001})", 400},
        {R"({"delaiMs": "0"})", 400},
        {R"({"pause": 1})", 400},
        {"[]", 400},
        {"pause", 400},
        {R"({"pause": true})", 200},
    };
    for (const auto &v : vitesses) EXPECT_EQ(poster(c, "vitesse", v.corps)->status, v.statut);
    e = quand(c, [](const json &x) { return x["vitesse"]["pause"].get<bool>(); });
    EXPECT_EQ(e["vitesse"]["delaiMs"], 1000); // what was refused changed nothing
    for (const char *route : {"abandon", "revanche"})
        EXPECT_EQ(poster(c, route)->status, 409) << route;
    EXPECT_EQ(jouer(c, 0, 1, e["coups"].size())->status, 409);
    // Paused after at most one move; then no waiting, to the end.
    EXPECT_LE(e["coups"].size(), 1u);
    const auto vite = poster(c, "vitesse", R"({"delaiMs": 0, "pause": false})");
    EXPECT_EQ(vite->body, R"({"delaiMs":0,"pause":false})");
    e = quand(c, [](const json &x) { return !x["enregistrement"].is_null(); });
    EXPECT_FALSE(e["fin"].is_null());
    EXPECT_EQ(poster(c, "quitter")->status, 200);
    const Execution x = attendre(pid);
    ASSERT_EQ(x.statut, 0) << x.err;
    const Partie p = parties().at(0);
    EXPECT_EQ(e["coups"].size(), p.coups.size());
    EXPECT_EQ(getCoupsLegaux(rejouerEnregistrement(p)).nombre, 0);
    EXPECT_EQ(e["fin"]["texte"], p.resultat == VIDE ? "Partie nulle."
                                                    : std::string(nomCouleur(uint8_t(p.resultat))) +
                                                          " (" + faute("premier") + ") gagne.");
}

} // namespace
