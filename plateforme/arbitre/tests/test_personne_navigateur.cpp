// A person in the browser (arbitre partie --navigateur --personne): the test is the browser, a
// small HTTP client that reads the page's events and plays by POST, as the page's script does.
#include "arbitre_essai.h"
#include "page_commun.h"
#include "plateau.h"

#include <httplib.h>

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

    pid_t demarrerPartie(const std::string &couleur) {
        const pid_t pid = demarrer({"partie", "--navigateur", "--personne", couleur, "--couleurs",
                                    "non", "--partie", record(), faute("premier")});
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

    httplib::Result jouer(httplib::Client &c, int origine, int destination) {
        return c.Post((base + "coup").c_str(),
                      json{{"origine", origine}, {"destination", destination}}.dump(),
                      "application/json");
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
    // Self-contained: the board's drawing is the replay page's, and nothing comes from outside.
    EXPECT_NE(page->body.find(DESSIN_DU_PLATEAU), std::string::npos);
    EXPECT_NE(page->body.find(STYLE_DU_PLATEAU), std::string::npos);
    EXPECT_EQ(page->body.find("http"), page->body.find("http://www.w3.org/2000/svg"));
    for (const char *marque : {"@TITRE@", "@STYLE_PLATEAU@", "@DESSIN_PLATEAU@"})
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
            const auto r = jouer(c, 0, 47);
            ASSERT_TRUE(r);
            EXPECT_EQ(r->status, 400);
            EXPECT_EQ(r->body, R"({"erreur":"0 -> 47 n'est pas un coup permis."})");
            const auto illisible = c.Post((base + "coup").c_str(), "0 1", "application/json");
            EXPECT_EQ(illisible->status, 400);
            essaiIllegal = true;
        }
        const Coup coup = l.coups[l.nombre - 1];
        const auto r = jouer(c, coup.origine, coup.destination);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, 200) << r->body;
        joues.push_back(coup);
    }
    ASSERT_FALSE(e["fin"].is_null());
    EXPECT_EQ(jouer(c, 0, 1)->status, 409);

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
    EXPECT_EQ(p.rouge, "personne");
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
    EXPECT_EQ(c.Post((base + "quitter").c_str(), "", "application/json")->status, 200);
    const Execution x = attendre(pid);
    ASSERT_EQ(x.statut, 0) << x.err;
    const Partie p = parties().at(0);
    EXPECT_EQ(p.forfait.couleur, JAUNE);
    EXPECT_EQ(p.forfait.genre, "abandon");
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

} // namespace
