#include "personnes/navigateur.h"

#include "commun/texte.h"
#include "plateau.h"
#include "rapports/page.h"
#include "rapports/page_commun.h"
#include "rapports/serveur.h"
#include "registres/deroulement.h"
#include "sieges/reseau.h"

#include <httplib.h>

#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <list>
#include <mutex>
#include <poll.h>
#include <random>
#include <sys/eventfd.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace arbitre {

namespace {

// The page (markup, style and script) with its marks: @TITRE@, @STYLE_PLATEAU@, @DESSIN_PLATEAU@.
constexpr char MODELE[] =
#include "personnes/navigateur_modele.inc"
    ;

std::string jetonAuHasard() {
    std::random_device source; // the kernel's random numbers
    std::string jeton;
    for (int i = 0; i < 4; ++i) {
        char morceau[9];
        snprintf(morceau, sizeof morceau, "%08x", unsigned(source()));
        jeton += morceau;
    }
    return jeton;
}

// Whether a equals b, in a time that does not depend on where they differ.
bool egauxEnTempsConstant(const std::string &a, const std::string &b) {
    unsigned difference = unsigned(a.size() ^ b.size());
    for (size_t i = 0; i < b.size(); ++i)
        difference |= unsigned(uint8_t(b[i]) ^ uint8_t(i < a.size() ? a[i] : 0));
    return difference == 0;
}

void reveiller(int fd) {
    const uint64_t un = 1;
    [[maybe_unused]] const ssize_t n = write(fd, &un, sizeof un);
}

void vider(int fd) {
    uint64_t n;
    [[maybe_unused]] const ssize_t lu = read(fd, &n, sizeof n);
}

// The page's server: a person's tab or two, their requests and streams; the server's own bounds
// fit that.
constexpr BornesServeur BORNES_PAGES{};
// Event streams hold a worker each: at most two per address (a page and one reloaded) and four in
// all, fewer than the workers of an address and in all, which are left to the requests. Past a
// cap, the oldest stream ends; its page, if still open, comes back after RETOUR_FLUX_MS.
constexpr int FLUX_PAR_ADRESSE = 2, FLUX = 4, RETOUR_FLUX_MS = 2000;
static_assert(FLUX_PAR_ADRESSE < BORNES_PAGES.travailleursParAdresse &&
                  FLUX < BORNES_PAGES.travailleurs,
              "streams leave workers to the requests");

bool boucleLocale(const std::string &hote) {
    return hote == "localhost" || hote == "::1" || hote.rfind("127.", 0) == 0;
}

} // namespace

struct Salle {
    uint8_t couleur;
    NarrateurTerminal &terminal;

    std::mutex verrou;
    std::condition_variable changement; // every change of the game, and the server's end
    uint64_t version = 0;
    bool fermee = false;

    // The game as the page shows it.
    std::string noms[3];
    Position position = plateau::POSITION_DEPART;
    json coups = json::array();
    json finDePartie = nullptr;
    std::string rejeu; // the replay page, once the game is over
    // The person's turn: the list to choose from, and the choice.
    bool aVous = false;
    ListeCoups liste{};
    int32_t choix = -1;
    bool abandon = false;
    int reveilSiege = -1;  // a choice was made, or the person left
    int reveilDepart = -1; // the page is done with the finished game

    // The event streams being served, oldest first; one marked fini ends at once.
    struct Flux {
        std::string adresse;
        bool fini = false;
    };
    std::list<Flux> flux;

    ServeurBorne serveur{BORNES_PAGES};
    std::string jeton, adresseUrl;

    Salle(uint8_t c, NarrateurTerminal &t) : couleur(c), terminal(t) {
        reveilSiege = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        reveilDepart = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    }
    ~Salle() {
        arreterServeur();
        for (int fd : {reveilSiege, reveilDepart})
            if (fd >= 0) close(fd);
    }

    void arreterServeur() {
        {
            std::lock_guard<std::mutex> g(verrou);
            fermee = true;
        }
        changement.notify_all();
        serveur.arreter();
    }

    // Called with the lock held, after each change.
    void publier() {
        ++version;
        changement.notify_all();
    }

    json etat() const {
        json permis = json::array();
        if (aVous)
            for (int k = 0; k < liste.nombre; ++k)
                permis.push_back({liste.coups[k].origine, liste.coups[k].destination});
        json cases = json::array();
        for (const plateau::Case &c : plateau::CASES) cases.push_back({c.ligne, c.colonne});
        return {{"version", version},
                {"jaune", noms[JAUNE]},
                {"rouge", noms[ROUGE]},
                {"personne", couleur},
                {"cote", plateau::COTE},
                {"cases", cases},
                {"position", positionVersDonnees(position)},
                {"coups", coups},
                {"aVous", aVous},
                {"permis", permis},
                {"fin", finDePartie}};
    }

    // One request under the token; chemin is what follows it.
    void servir(const httplib::Request &req, const std::string &chemin, httplib::Response &res) {
        auto erreur = [&](int statut, const std::string &texte) {
            res.status = statut;
            res.set_content(json{{"erreur", texte}}.dump(), "application/json; charset=utf-8");
        };
        const bool get = req.method == "GET", post = req.method == "POST";
        if (chemin.empty() && get) {
            const std::string titre = "Vous (" + std::string(nomCouleur(couleur)) + ") contre " +
                                      noms[couleur == JAUNE ? ROUGE : JAUNE];
            // Nothing from outside: the page's own script and style, and its own address.
            res.set_header("Content-Security-Policy",
                           "default-src 'none'; script-src 'unsafe-inline'; style-src "
                           "'unsafe-inline'; connect-src 'self'; img-src data:; base-uri 'none'; "
                           "form-action 'none'; frame-ancestors 'none'");
            res.set_content(remplir(MODELE, {{"@TITRE@", pourHtml(titre)},
                                             {"@STYLE_PLATEAU@", STYLE_DU_PLATEAU},
                                             {"@DESSIN_PLATEAU@", DESSIN_DU_PLATEAU},
                                             {"@REGLES@", REGLES_DU_JEU}}),
                            "text/html; charset=utf-8");
        } else if (chemin == "etat" && get) {
            std::lock_guard<std::mutex> g(verrou);
            res.set_content(etat().dump(), "application/json; charset=utf-8");
        } else if (chemin == "evenements" && get) {
            evenements(req, res);
        } else if (chemin == "coup" && post) {
            const json corps = json::parse(req.body, nullptr, false);
            const auto entier = [&](const char *cle) {
                return corps.is_object() && corps.contains(cle) && corps[cle].is_number_integer();
            };
            if (!entier("origine") || !entier("destination") || !entier("position"))
                return erreur(400, "Coup illisible : attendu {\"origine\": 12, \"destination\": "
                                   "13, \"position\": 4}, où position est le nombre de coups "
                                   "déjà joués.");
            const long long origine = corps["origine"], destination = corps["destination"],
                            vue = corps["position"];
            std::lock_guard<std::mutex> g(verrou);
            // A move answers one position: played there or nowhere, never in a later one that
            // its sender has not seen.
            const auto numero = static_cast<long long>(coups.size());
            if (!finDePartie.is_null()) return erreur(409, "La partie est finie.");
            if (vue != numero)
                return erreur(409, "La position a changé : ce coup répond à la position " +
                                       std::to_string(vue) + ", la partie en est à la position " +
                                       std::to_string(numero) + ". Coup refusé.");
            if (!aVous)
                return erreur(409, choix >= 0 ? "Un coup a déjà été joué dans cette position."
                                              : "Ce n'est pas à vous de jouer.");
            for (int k = 0; k < liste.nombre; ++k)
                if (liste.coups[k].origine == origine &&
                    liste.coups[k].destination == destination) {
                    choix = k;
                    aVous = false;
                    publier();
                    reveiller(reveilSiege);
                    res.set_content(json{{"coup", {origine, destination}}}.dump(),
                                    "application/json; charset=utf-8");
                    return;
                }
            return erreur(400, std::to_string(origine) + " -> " + std::to_string(destination) +
                                   " n'est pas un coup permis.");
        } else if (chemin == "abandon" && post) {
            std::lock_guard<std::mutex> g(verrou);
            if (!finDePartie.is_null()) return erreur(409, "La partie est déjà finie.");
            abandon = true;
            reveiller(reveilSiege);
            res.set_content("{}", "application/json; charset=utf-8");
        } else if (chemin == "rejeu" && get) {
            std::lock_guard<std::mutex> g(verrou);
            if (rejeu.empty()) return erreur(404, "La partie n'est pas finie.");
            res.set_header("Content-Security-Policy",
                           "default-src 'none'; script-src 'unsafe-inline'; style-src "
                           "'unsafe-inline'; img-src data:");
            res.set_content(rejeu, "text/html; charset=utf-8");
        } else if (chemin == "quitter" && post) {
            std::lock_guard<std::mutex> g(verrou);
            if (finDePartie.is_null()) return erreur(409, "La partie n'est pas finie.");
            reveiller(reveilDepart);
            res.set_content("{}", "application/json; charset=utf-8");
        } else {
            erreur(404, "Introuvable.");
        }
    }

    // Server-sent events: the whole game at once, then again at every change; a comment every
    // fifteen seconds keeps the connection open and finds a page that is gone. A stream past
    // the caps ends the oldest one.
    void evenements(const httplib::Request &req, httplib::Response &res) {
        std::list<Flux>::iterator moi;
        {
            std::lock_guard<std::mutex> g(verrou);
            int deLAdresse = 0, actifs = 0;
            for (const Flux &f : flux)
                if (!f.fini) {
                    ++actifs;
                    deLAdresse += f.adresse == req.remote_addr;
                }
            for (Flux &f : flux)
                if (!f.fini && (deLAdresse >= FLUX_PAR_ADRESSE ? f.adresse == req.remote_addr
                                                               : actifs >= FLUX)) {
                    f.fini = true;
                    break;
                }
            moi = flux.insert(flux.end(), Flux{req.remote_addr});
        }
        changement.notify_all();
        res.set_chunked_content_provider(
            "text/event-stream",
            [this, moi, vu = uint64_t(-1)](size_t, httplib::DataSink &sink) mutable {
                std::unique_lock<std::mutex> v(verrou);
                changement.wait_for(v, std::chrono::seconds(15),
                                    [&] { return fermee || moi->fini || version != vu; });
                if (fermee) return false;
                if (moi->fini) {
                    v.unlock();
                    sink.done();
                    return true;
                }
                if (version == vu) {
                    v.unlock();
                    return sink.write(": \n\n", 4);
                }
                const std::string texte =
                    (vu == uint64_t(-1) ? "retry: " + std::to_string(RETOUR_FLUX_MS) + "\n" : "") +
                    "data: " + etat().dump() + "\n\n";
                vu = version;
                v.unlock();
                return sink.write(texte.data(), texte.size());
            },
            [this, moi](bool) {
                std::lock_guard<std::mutex> g(verrou);
                flux.erase(moi);
            });
    }
};

PartieNavigateur::PartieNavigateur(uint8_t couleur, NarrateurTerminal &terminal)
    : salle_(std::make_unique<Salle>(couleur, terminal)) {}

PartieNavigateur::~PartieNavigateur() = default;

std::string PartieNavigateur::url() const {
    return salle_->adresseUrl;
}

Erreur PartieNavigateur::ouvrir(const std::string &adresse) {
    Salle &s = *salle_;
    if (s.reveilSiege < 0 || s.reveilDepart < 0)
        return echec("eventfd : " + std::string(strerror(errno)));
    std::string hote = "127.0.0.1", port = "0";
    if (!adresse.empty())
        if (Erreur e = decouperAdresse(adresse, hote, port)) return e;
    char *fin = nullptr;
    const long numero = strtol(port.c_str(), &fin, 10);
    if (hote.empty() || port.empty() || *fin || numero < 0 || numero > 65535)
        return echec("adresse invalide : " + adresse + " (attendu : ADRESSE:PORT)");
    s.jeton = jetonAuHasard();
    // No token, no further than a refusal: the hall checks the request line before any worker,
    // route or body; the routes check the decoded path again.
    s.serveur.filtrer(
        [&s](std::string_view cible) {
            if (cible.empty() || cible[0] != '/') return false;
            const size_t fin = cible.find_first_of("/?", 1);
            const std::string_view segment =
                cible.substr(1, fin == std::string_view::npos ? fin : fin - 1);
            return egauxEnTempsConstant(std::string(segment), s.jeton);
        },
        "Accès refusé.\n");
    s.serveur.set_payload_max_length(4096);
    s.serveur.set_pre_routing_handler([&s](const httplib::Request &req, httplib::Response &res) {
        res.set_header("Cache-Control", "no-store");
        res.set_header("Referrer-Policy", "no-referrer"); // the token is in the address
        res.set_header("X-Content-Type-Options", "nosniff");
        const std::string &chemin = req.path;
        const size_t barre = chemin.find('/', 1);
        const std::string segment =
            chemin.substr(1, barre == std::string::npos ? barre : barre - 1);
        if (chemin.empty() || chemin[0] != '/' || !egauxEnTempsConstant(segment, s.jeton)) {
            res.status = 403;
            res.set_content("Accès refusé.\n", "text/plain; charset=utf-8");
        } else if (barre == std::string::npos) {
            res.set_redirect("/" + s.jeton + "/");
        } else {
            return httplib::Server::HandlerResponse::Unhandled; // to the routes below
        }
        return httplib::Server::HandlerResponse::Handled;
    });
    // Past the token, one handler for every path: the routes are few, and the body of a POST
    // is read by then.
    const auto sousLeJeton = [&s](const httplib::Request &req, httplib::Response &res) {
        s.servir(req, req.path.substr(req.path.find('/', 1) + 1), res);
    };
    s.serveur.Get(".*", sousLeJeton);
    s.serveur.Post(".*", sousLeJeton);
    int vrai = 0;
    if (Erreur e = s.serveur.ecouter(hote, int(numero), vrai)) return e;
    const std::string enUrl = hote.find(':') != std::string::npos ? "[" + hote + "]" : hote;
    s.adresseUrl = "http://" + enUrl + ":" + std::to_string(vrai) + "/" + s.jeton + "/";
    if (!boucleLocale(hote))
        avertir("attention : la page est servie sur " + hote +
                ", hors de cette seule machine ; seul le jeton de son adresse protège la partie");
    s.serveur.demarrer(); // signals stay the game's business, not the server's threads'
    return {};
}

void PartieNavigateur::attendreDepart(int interruption, int delaiMs) {
    Salle &s = *salle_;
    printf("La page reste ouverte pour revoir la partie : « Terminer » dans la page, ou Ctrl-C "
           "ici.\n");
    fflush(stdout);
    pollfd f[2] = {{s.reveilDepart, POLLIN, 0}, {interruption, POLLIN, 0}};
    while (poll(f, interruption >= 0 ? 2 : 1, delaiMs) < 0 && errno == EINTR) {}
    s.arreterServeur();
}

Choix PartieNavigateur::choisir(const Position &position, const ListeCoups &liste, int, int,
                                int veille, int32_t &indice) {
    Salle &s = *salle_;
    {
        std::lock_guard<std::mutex> g(s.verrou);
        s.position = position;
        s.liste = liste;
        s.choix = -1;
        s.aVous = true;
        s.publier();
    }
    for (;;) {
        pollfd f[2] = {{veille, POLLIN, 0}, {s.reveilSiege, POLLIN, 0}};
        if (poll(f, 2, -1) < 0 && errno != EINTR) return Choix::ABANDON;
        std::lock_guard<std::mutex> g(s.verrou);
        if (f[0].revents) {
            s.aVous = false;
            s.publier();
            return Choix::FIN;
        }
        if (!f[1].revents) continue;
        vider(s.reveilSiege);
        if (s.abandon) {
            s.aVous = false;
            s.publier();
            return Choix::ABANDON;
        }
        if (s.choix >= 0) {
            indice = s.choix;
            return Choix::COUP;
        }
    }
}

void PartieNavigateur::debut(const Partie &p, const Position &position) {
    salle_->terminal.debut(p, position);
    std::lock_guard<std::mutex> g(salle_->verrou);
    salle_->noms[JAUNE] = p.jaune;
    salle_->noms[ROUGE] = p.rouge;
    salle_->position = position;
    salle_->publier();
}

void PartieNavigateur::refus(const Partie &p, const RefusNote &r) {
    salle_->terminal.refus(p, r);
}

void PartieNavigateur::coup(const Partie &p, int numero, const CoupJoue &c, const Position &apres) {
    salle_->terminal.coup(p, numero, c, apres);
    std::lock_guard<std::mutex> g(salle_->verrou);
    salle_->choix = -1; // a later post names a later position
    salle_->coups.push_back({{"joueur", c.couleur},
                             {"origine", c.coup.origine},
                             {"destination", c.coup.destination},
                             {"hasard", c.hasard}});
    salle_->position = apres;
    salle_->publier();
}

void PartieNavigateur::forfait(const Partie &p) {
    salle_->terminal.forfait(p);
}

void PartieNavigateur::fin(const Partie &p) {
    salle_->terminal.fin(p);
    Deroulement d;
    const bool deroulee = !derouler(p, 1, d);
    std::lock_guard<std::mutex> g(salle_->verrou);
    Salle &s = *salle_;
    const Score &sc = p.score;
    std::string texte = p.resultat == VIDE        ? "Partie nulle."
                        : p.resultat == s.couleur ? "Vous avez gagné."
                                                  : "Vous avez perdu.";
    if (p.forfait.couleur != VIDE)
        texte += std::string(" Forfait ") +
                 (p.forfait.couleur == s.couleur ? "de votre part" : "de l'adversaire") + " : " +
                 p.forfait.detail + ".";
    s.finDePartie = {{"resultat", p.resultat},
                     {"texte", texte},
                     {"score", {sc.nbJaunes, sc.nbJaunes5, sc.nbRouges, sc.nbRouges5}}};
    if (deroulee) s.rejeu = pageDeRejeu(d, "la partie jouée dans le navigateur");
    s.aVous = false;
    s.publier();
}

void PartieNavigateur::interruption(const Partie &p) {
    salle_->terminal.interruption(p);
    std::lock_guard<std::mutex> g(salle_->verrou);
    salle_->finDePartie = {{"resultat", nullptr}, {"texte", "Partie interrompue."}};
    salle_->aVous = false;
    salle_->publier();
}

bool ouvrirDansLeNavigateur(const std::string &url, std::vector<pid_t> &gardes) {
    const char *x = getenv("DISPLAY"), *w = getenv("WAYLAND_DISPLAY");
    if (!(x && *x) && !(w && *w)) return false;
    const char *chemins = getenv("PATH");
    const std::string tous = chemins ? chemins : "/usr/bin:/bin";
    std::string programme;
    for (size_t debut = 0; debut <= tous.size() && programme.empty();) {
        const size_t fin = std::min(tous.find(':', debut), tous.size());
        const std::string c = tous.substr(debut, fin - debut) + "/xdg-open";
        if (access(c.c_str(), X_OK) == 0) programme = c;
        debut = fin + 1;
    }
    if (programme.empty()) return false;
    // The referee reaps and ends whatever outlives its parent among its descendants; a browser
    // that xdg-open starts must outlive the game. A process of its own, out of the terminal's
    // session, reaps it instead, and the referee leaves that process alone.
    const pid_t pid = fork();
    if (pid == 0) {
        setsid();
        prctl(PR_SET_CHILD_SUBREAPER, 1);
        for (int n : {SIGINT, SIGTERM, SIGHUP}) signal(n, SIG_DFL);
        sigset_t aucun;
        sigemptyset(&aucun);
        sigprocmask(SIG_SETMASK, &aucun, nullptr);
        const int nulle = open("/dev/null", O_RDWR);
        for (int fd : {0, 1, 2}) dup2(nulle, fd);
        if (fork() == 0) {
            execl(programme.c_str(), "xdg-open", url.c_str(), static_cast<char *>(nullptr));
            _exit(127);
        }
        while (wait(nullptr) > 0 || errno == EINTR) {}
        _exit(0);
    }
    if (pid > 0) gardes.push_back(pid);
    return pid > 0;
}

} // namespace arbitre
