// The host's serving loop fed by a referee played by this test: every frame whose fields lie
// outside the protocol's ranges ends the host with a message, before the player sees it; frames
// at the very bounds are served. The loop runs in this process on one end of a socket pair whose
// other end holds the whole stream and is shut, so that no case can wait for more.
#include "hote.h"
#include "plateau.h"
#include "protocole.h"
#include "service.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

extern "C" int _nl_msg_cat_cntr; // glibc: bumped, it makes gettext read LANGUAGE again

namespace {

using namespace protocole;

// The messages in the given language for the scope, French again after it.
struct Langage {
    explicit Langage(const char *langage) { parler(langage); }
    ~Langage() { parler("fr"); }
    static void parler(const char *langage) {
        setenv("LANGUAGE", langage, 1);
        ++_nl_msg_cat_cntr;
    }
};

int appels = 0; // turns handed to the player

struct Issue {
    int statut;
    std::string erreurs; // the host's standard error, whole
    int appels;
};

// Serves the frames written by ecrire, then the end of the stream.
Issue servir(const std::function<void(int)> &ecrire, bool local = true) {
    int paire[2];
    EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, paire), 0);
    ecrire(paire[0]);
    shutdown(paire[0], SHUT_WR);
    appels = 0;
    std::FILE *capture = std::tmpfile();
    fflush(stderr);
    const int erreurs = dup(STDERR_FILENO);
    dup2(fileno(capture), STDERR_FILENO);
    const int statut = hote::servir(paire[1], "essai", "", nullptr, local);
    fflush(stderr);
    dup2(erreurs, STDERR_FILENO);
    close(erreurs);
    std::string texte;
    std::rewind(capture);
    for (int c; (c = std::fgetc(capture)) != EOF;) texte += char(c);
    std::fclose(capture);
    close(paire[0]);
    close(paire[1]);
    return {statut, texte, appels};
}

Tour tourDeDepart(uint8_t essai, TempsDuTour pendule) {
    const Position p = plateau::POSITION_DEPART;
    return {p, getCoupsLegaux(p), essai, pendule};
}

constexpr int32_t MAX = PENDULE_MAX_MS;

} // namespace

extern "C" void choisirCoup(Position, ListeCoups) {
    ++appels;
    ecrireIndexCoup(0);
}

TEST(Hote, PenduleEtEssaiDuTourDansLeursBornes) {
    struct Cas {
        uint8_t essai;
        TempsDuTour pendule;
        std::string erreurs; // empty: the turn is served
    };
    const std::string pendule = "hôte : pendule invalide : ";
    const Cas cas[] = {
        {1, {-1, 0, -1}, ""},         // no clock, no limit
        {1, {-1, 0, 0}, ""},          // no clock, a limit
        {1, {-1, 0, MAX}, ""},        //
        {3, {0, 0, 0}, ""},           // a clock run out
        {16, {MAX, MAX, MAX}, ""},    // every field at its bound
        {1, {60000, 500, 60000}, ""}, // a limit of the whole time left
        {1, {INT_MAX, 0, -1}, pendule + "reste 2147483647 ms, incrément 0 ms, par coup -1 ms\n"},
        {1,
         {MAX + 1, 0, 1000},
         pendule + "reste 1000000001 ms, incrément 0 ms, par coup 1000 ms\n"},
        {1,
         {60000, MAX + 1, 1000},
         pendule + "reste 60000 ms, incrément 1000000001 ms, par coup "
                   "1000 ms\n"},
        {1, {-1, 0, MAX + 1}, pendule + "reste -1 ms, incrément 0 ms, par coup 1000000001 ms\n"},
        {1, {60000, 0, 60001}, pendule + "reste 60000 ms, incrément 0 ms, par coup 60001 ms\n"},
        {1, {60000, 0, -1}, pendule + "reste 60000 ms, incrément 0 ms, par coup -1 ms\n"},
        {1, {-1, 500, -1}, pendule + "reste -1 ms, incrément 500 ms, par coup -1 ms\n"},
        {1, {-2, 0, -1}, pendule + "reste -2 ms, incrément 0 ms, par coup -1 ms\n"},
        {1, {-1, 0, -2}, pendule + "reste -1 ms, incrément 0 ms, par coup -2 ms\n"},
        {1, {60000, -1, 1000}, pendule + "reste 60000 ms, incrément -1 ms, par coup 1000 ms\n"},
        {1,
         {INT_MIN, INT_MIN, INT_MIN},
         pendule + "reste -2147483648 ms, incrément -2147483648 "
                   "ms, par coup -2147483648 ms\n"},
        {0, {-1, 0, -1}, "hôte : numéro d'essai invalide : essai 0\n"},
        {17, {-1, 0, -1}, "hôte : numéro d'essai invalide : essai 17\n"},
        {255, {-1, 0, -1}, "hôte : numéro d'essai invalide : essai 255\n"},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(::testing::Message() << int(c.essai) << " " << c.pendule.resteMs << " "
                                          << c.pendule.incrementMs << " " << c.pendule.parCoupMs);
        const Issue issue = servir([&](int fd) {
            envoyerBienvenue(fd, JAUNE);
            envoyerTour(fd, tourDeDepart(c.essai, c.pendule));
            envoyerFin(fd, Fin{JAUNE, NORMALE, {}});
        });
        const bool sert = c.erreurs.empty();
        EXPECT_EQ(issue.erreurs, c.erreurs);
        EXPECT_EQ(issue.statut, sert ? 0 : 1);
        EXPECT_EQ(issue.appels, sert ? 1 : 0); // a faulty turn never reaches the player
    }
}

TEST(Hote, RefusDansSesBornes) {
    struct Cas {
        Refuse refus;
        std::string erreurs; // after the refusal, a FIN and the end: 0 when it was told
    };
    const std::string invalide = "hôte : refus invalide : ";
    const Cas cas[] = {
        {{INDICE_HORS_LISTE, 292, 1, 3},
         "Coup refusé (essai 1 sur 3) : l'indice 292 n'est pas dans la liste (0 à 291).\n"},
        {{AUCUN_COUP, -1, 3, 3}, "Coup refusé (essai 3 sur 3) : aucun coup choisi.\n"},
        {{INDICE_HORS_LISTE, INT_MIN, 16, 16},
         "Coup refusé (essai 16 sur 16) : l'indice -2147483648 n'est pas dans la liste (0 à "
         "291).\n"},
        {{INDICE_HORS_LISTE, 99, 255, 0}, invalide + "motif 2, essai 255 sur 0\n"},
        {{INDICE_HORS_LISTE, 99, 4, 3}, invalide + "motif 2, essai 4 sur 3\n"},
        {{INDICE_HORS_LISTE, 99, 0, 3}, invalide + "motif 2, essai 0 sur 3\n"},
        {{INDICE_HORS_LISTE, 99, 1, 17}, invalide + "motif 2, essai 1 sur 17\n"},
        {{0, 99, 1, 3}, invalide + "motif 0, essai 1 sur 3\n"},
        {{3, 99, 1, 3}, invalide + "motif 3, essai 1 sur 3\n"},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.erreurs);
        const Issue issue = servir([&](int fd) {
            envoyerBienvenue(fd, JAUNE);
            envoyerTour(fd, tourDeDepart(1, {-1, 0, -1}));
            envoyerRefus(fd, c.refus);
            envoyerFin(fd, Fin{JAUNE, NORMALE, {}});
        });
        const bool dit = c.erreurs.rfind("Coup refusé", 0) == 0;
        EXPECT_EQ(issue.erreurs, c.erreurs);
        EXPECT_EQ(issue.statut, dit ? 0 : 1);
        EXPECT_EQ(issue.appels, 1);
    }
}

// A game that ended before this player was greeted. The referee that started it closes without
// a word, having said why the game ended: the host leaves quietly. A FIN there is said plainly;
// a network referee that closes has refused the seat.
TEST(Hote, FinAvantLAccueil) {
    const std::string sansAccueil = "hôte : la partie a pris fin avant l'accueil du joueur\n";
    const auto fin = [](int fd) { envoyerFin(fd, Fin{ROUGE, FORFAIT, {}}); };
    const auto rien = [](int) {};
    const struct {
        std::function<void(int)> arbitre;
        bool local;
        std::string erreurs;
        int statut;
    } cas[] = {
        {fin, true, sansAccueil, 1},
        {fin, false, sansAccueil, 1},
        {rien, true, "", 0},
        {rien, false,
         "hôte : l'arbitre a refusé la connexion (nom ou jeton inattendu, ou place déjà prise)\n",
         1},
    };
    for (const auto &c : cas) {
        const Issue issue = servir(c.arbitre, c.local);
        EXPECT_EQ(issue.erreurs, c.erreurs);
        EXPECT_EQ(issue.statut, c.statut);
        EXPECT_EQ(issue.appels, 0);
    }
}

// In English, the host's own words and the protocol's faults it shows are English, with the
// same figures as the French above.
TEST(Hote, MessagesEnAnglais) {
    const Langage anglais("en");
    const struct {
        std::function<void(int)> arbitre;
        std::string erreurs;
    } cas[] = {
        {[](int fd) {
             envoyerBienvenue(fd, JAUNE);
             envoyerTour(fd, tourDeDepart(1, {-1, 0, -1}));
             envoyerRefus(fd, {INDICE_HORS_LISTE, 292, 1, 3});
             envoyerRefus(fd, {AUCUN_COUP, -1, 2, 3});
             envoyerRefus(fd, {0, 99, 1, 3});
         },
         "Move refused (try 1 of 3): index 292 is not in the list (0 to 291).\n"
         "Move refused (try 2 of 3): no move chosen.\n"
         "host: invalid refusal: reason 0, try 1 of 3\n"},
        {[](int fd) {
             envoyerBienvenue(fd, JAUNE);
             envoyerTour(fd, tourDeDepart(1, {-2, 0, -1}));
         },
         "host: invalid clock: time left -2 ms, increment 0 ms, per move -1 ms\n"},
        {[](int fd) {
             envoyerFin(fd, Fin{ROUGE, FORFAIT, {}});
         },
         "host: the game ended before the player was greeted\n"},
        {[](int fd) {
             envoyerTour(fd, tourDeDepart(1, {-1, 0, -1}));
         },
         "host: unexpected frame type: TOUR\n"},
    };
    for (const auto &c : cas) {
        const Issue issue = servir(c.arbitre);
        EXPECT_EQ(issue.erreurs, c.erreurs);
        EXPECT_EQ(issue.statut, 1);
    }
}
