// What the referee costs, against floors measured beside it:
// - the time per game of ia_glouton against ia_discret through the referee (one and two games at
//   once, with and without the players' sandbox, players kept between games or started for each),
//   against the same openings played in one process by direct calls;
// - the referee's time per move between two players that answer at once, with and without the
//   sandbox, against the round trip of one turn's frames (a TOUR out, a COUP back) between two
//   processes over a socketpair, the least any referee that talks to its players this way can
//   spend on a move.
// On a shared machine one run of each, one after the other, gives ratios that move with whatever
// else runs. So the configurations are measured in rounds, each round running every one of them
// once (in an order that turns from round to round), each ratio is taken within a round, and what
// is printed is the median over the rounds with its spread (half the interquartile range, against
// the median). Each is measured twice: in elapsed time, what a user waits, and in processor time
// (user and system, of this program and of every process it started, the players' included),
// what the work costs, which other people's load on the machine moves far less. Asserts nothing.
#include "hote.h"
#include "plateau.h"
#include "protocole.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <random>
#include <sched.h>
#include <string>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using Horloge = std::chrono::steady_clock;
using Choisir = void (*)(Position, ListeCoups);

int32_t choix = -1;

// The referee's openings: plis random legal moves drawn from the seed and the opening number.
Position ouverture(uint64_t graine, int numero, int plis) {
    std::mt19937_64 hasard(graine * 1000003u + uint64_t(numero));
    Position p = plateau::POSITION_DEPART;
    for (int i = 0; i < plis; ++i) {
        const ListeCoups l = getCoupsLegaux(p);
        if (l.nombre == 0) break;
        const Coup c = l.coups[hasard() % uint64_t(l.nombre)];
        p = jouerCoup(p, c.origine, c.destination);
    }
    return p;
}

Choisir charger(const char *nom) {
    const std::string chemin = std::string(MODULES) + "/libmodule_" + nom + ".so";
    void *m = dlopen(chemin.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!m) {
        fprintf(stderr, "%s\n", dlerror());
        exit(1);
    }
    return reinterpret_cast<Choisir>(dlsym(m, "choisirCoup"));
}

// One game by direct calls; a turn without a valid answer ends it.
void partieDirecte(Choisir joueurs[3], Position p) {
    for (;;) {
        const ListeCoups l = getCoupsLegaux(p);
        if (l.nombre == 0) return;
        choix = -1;
        joueurs[p.tour](p, l);
        if (choix < 0 || choix >= l.nombre) return;
        p = jouerCoup(p, l.coups[choix].origine, l.coups[choix].destination);
    }
}

// Elapsed and processor time, in seconds.
struct Temps {
    double mur = 0, processeur = 0;
    Temps operator-(const Temps &t) const { return {mur - t.mur, processeur - t.processeur}; }
    Temps operator/(double n) const { return {mur / n, processeur / n}; }
};

double enSecondes(const timeval &t) {
    return double(t.tv_sec) + double(t.tv_usec) * 1e-6;
}

// Now: the steady clock, and the processor time of this program and of its children reaped.
Temps maintenant() {
    rusage moi, enfants;
    getrusage(RUSAGE_SELF, &moi);
    getrusage(RUSAGE_CHILDREN, &enfants);
    return {std::chrono::duration<double>(Horloge::now().time_since_epoch()).count(),
            enSecondes(moi.ru_utime) + enSecondes(moi.ru_stime) + enSecondes(enfants.ru_utime) +
                enSecondes(enfants.ru_stime)};
}

// A tournament through the real referee.
struct Mesure {
    Temps temps;
    long parties = 0, coups = 0; // as recorded
};

// Without journaux, the referee keeps each player's program from game to game; with them, it
// starts both players afresh for every game (each game's output in its own log).
Mesure tournoi(const std::string &joueurs, int ouvertures, int jobs, bool bacASable,
               bool journaux = false) {
    char modele[] = "/tmp/bench_tournoi.XXXXXX";
    const std::string dossier = mkdtemp(modele);
    const std::string sortie = dossier + "/t.jsonl";
    const std::string commande = std::string(ARBITRE) + " tournoi --parties " +
                                 std::to_string(ouvertures) + " --jobs " + std::to_string(jobs) +
                                 (bacASable ? "" : " --sans-bac-a-sable") +
                                 (journaux ? " --journaux " + dossier + "/journaux" : "") +
                                 " --sortie " + sortie + " " + joueurs + " > /dev/null";
    Mesure m;
    const Temps debut = maintenant();
    if (system(commande.c_str()) != 0) {
        fprintf(stderr, "the tournament failed: %s\n", commande.c_str());
        exit(1);
    }
    m.temps = maintenant() - debut;
    std::ifstream f(sortie);
    for (std::string ligne; std::getline(f, ligne);) {
        const nlohmann::json j = nlohmann::json::parse(ligne);
        if (j.contains("tournoi")) continue; // the file's settings, not a game
        ++m.parties;
        m.coups += long(j.at("coups").size());
    }
    if (system(("rm -rf " + dossier).c_str()) != 0) exit(1);
    return m;
}

bool lireTout(int fd, char *tampon, size_t taille) {
    while (taille > 0) {
        const ssize_t n = read(fd, tampon, taille);
        if (n <= 0) return false;
        tampon += n;
        taille -= size_t(n);
    }
    return true;
}

// Time per round trip of one turn's frames between two processes over a socketpair: a TOUR-size
// frame out and a COUP-size frame back, each written in one call and read to its end. Measured
// as the difference between a long run and a short one, so that starting the other process
// and warming both sides does not count.
Temps allerRetour(int fois) {
    constexpr size_t TOUR = 5 + protocole::TAILLE_TOUR, COUP = 5 + protocole::TAILLE_COUP;
    const auto echanges = [](int n) {
        int paire[2];
        if (socketpair(AF_UNIX, SOCK_STREAM, 0, paire) != 0) exit(1);
        const Temps debut = maintenant();
        const pid_t pid = fork();
        if (pid == 0) {
            close(paire[0]);
            char tour[TOUR], coup[COUP] = {};
            for (int i = 0; i < n; ++i)
                if (!lireTout(paire[1], tour, TOUR) || write(paire[1], coup, COUP) != ssize_t(COUP))
                    _exit(1);
            _exit(0);
        }
        close(paire[1]);
        char tour[TOUR] = {}, coup[COUP];
        for (int i = 0; i < n; ++i)
            if (write(paire[0], tour, TOUR) != ssize_t(TOUR) || !lireTout(paire[0], coup, COUP))
                exit(1);
        close(paire[0]);
        waitpid(pid, nullptr, 0);
        return maintenant() - debut;
    };
    const Temps court = echanges(1000);
    return (echanges(1000 + fois) - court) / fois;
}

// Runs mesurer with this program, and every process it starts meanwhile, on the processor it is
// on: a game through the referee, one at a time, is a chain of wake-ups between processes, whose
// cost depends on whether they sit on one processor or two, and on which the other people's work
// sits; on one processor that cost, and so the time per move or per game, holds still.
template <class F> Temps surUnProcesseur(F mesurer) {
    cpu_set_t avant, un;
    sched_getaffinity(0, sizeof avant, &avant);
    CPU_ZERO(&un);
    CPU_SET(sched_getcpu(), &un);
    sched_setaffinity(0, sizeof un, &un);
    const Temps t = mesurer();
    sched_setaffinity(0, sizeof avant, &avant);
    return t;
}

// A median and its spread over the rounds.
struct Mediane {
    double valeur = 0, ecart = 0; // ecart: half the interquartile range, as a share of valeur
};

Mediane mediane(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    auto quantile = [&](double q) {
        const double x = q * double(v.size() - 1);
        const size_t i = size_t(x);
        const double f = x - double(i);
        return i + 1 < v.size() ? v[i] * (1 - f) + v[i + 1] * f : v[i];
    };
    Mediane m{quantile(0.5), 0};
    if (m.valeur > 0) m.ecart = (quantile(0.75) - quantile(0.25)) / 2 / m.valeur;
    return m;
}

// One configuration: what it measures, per game or per move.
struct Configuration {
    const char *nom;
    bool parCoup; // per move, else per game
    std::function<Temps()> mesurer;
    std::vector<Temps> temps = {}; // one per round
};

// A ratio of two configurations' times, measured one right after the other in each round.
struct Rapport {
    const char *nom;
    size_t numerateur, denominateur;
    std::vector<Temps> valeurs = {}; // one per round
};

// The median of one time of a configuration over the rounds.
Mediane medianeDe(const Configuration &c, double Temps::*quoi) {
    std::vector<double> v;
    for (const Temps &t : c.temps) v.push_back(t.*quoi);
    return mediane(v);
}

Mediane medianeDe(const Rapport &r, double Temps::*quoi) {
    std::vector<double> v;
    for (const Temps &t : r.valeurs) v.push_back(t.*quoi);
    return mediane(v);
}

} // namespace

extern "C" void ecrireIndexCoup(int32_t index) {
    choix = index;
}

int main(int argc, char **argv) {
    const int ouvertures = argc > 1 ? atoi(argv[1]) : 20; // per colour order: 2x games
    const int tours = argc > 2 ? atoi(argv[2]) : 7;
    if (ouvertures < 1 || tours < 1) {
        fprintf(stderr, "usage : bench_tournoi [OUVERTURES [TOURS]]\n");
        return 2;
    }
    Choisir joueurs[3] = {nullptr, charger("ia_glouton"), charger("ia_discret")};
    Choisir inverses[3] = {nullptr, joueurs[2], joueurs[1]};

    // The floor: the players' commentary goes where the referee would send it, nowhere. The
    // openings again and again for a fifth of a second at least, so that a measure is never a
    // matter of a few milliseconds.
    const auto plancher = [&] {
        fflush(stdout);
        const int sortie = dup(1);
        const int nulle = open("/dev/null", O_WRONLY);
        dup2(nulle, 1);
        close(nulle);
        const Temps debut = maintenant();
        long parties = 0;
        do {
            for (int k = 0; k < ouvertures; ++k) {
                const Position p = ouverture(1, k, 4);
                partieDirecte(joueurs, p);
                partieDirecte(inverses, p);
            }
            parties += 2 * ouvertures;
        } while ((maintenant() - debut).mur < 0.2);
        const Temps t = (maintenant() - debut) / double(parties);
        fflush(stdout);
        dup2(sortie, 1);
        close(sortie);
        return t;
    };
    const std::string ia = "ia_glouton ia_discret";
    const std::string premiers = std::string(PREMIERS) + "/premier_a " + PREMIERS + "/premier_b";
    // A game's time without what a tournament costs once (the referee's start, and the players'
    // when they are kept): the difference between a tournament and one of a single opening,
    // per game more.
    const auto parPartie = [&](int n, int jobs, bool bacASable, bool journaux = false) {
        const Mesure petit = tournoi(ia, 1, jobs, bacASable, journaux);
        const Mesure grand = tournoi(ia, n, jobs, bacASable, journaux);
        return (grand.temps - petit.temps) / double(std::max(1L, grand.parties - petit.parties));
    };
    // A move's time without what a tournament costs once (the referee's start, the players'):
    // the difference between a long tournament and one of a single opening, per move more.
    const auto parCoup = [&](bool bacASable) {
        const Mesure petit = tournoi(premiers, 1, 1, bacASable);
        const Mesure grand = tournoi(premiers, 4 * ouvertures, 1, bacASable);
        return (grand.temps - petit.temps) / double(std::max(1L, grand.coups - petit.coups));
    };
    std::vector<Configuration> configurations = {
        {"in one process (floor)", false, plancher},
        {"referee, --jobs 1", false,
         [&] { return surUnProcesseur([&] { return parPartie(4 * ouvertures, 1, true); }); }},
        // Two workers start their own players, as many as the games they happen to draw: a
        // shorter tournament does not start as many, and the whole one counts.
        {"referee, --jobs 2, whole tournament", false,
         [&] {
             const Mesure m = tournoi(ia, ouvertures, 2, true);
             return m.temps / double(m.parties);
         }},
        {"referee, --jobs 1, no sandbox", false,
         [&] { return surUnProcesseur([&] { return parPartie(4 * ouvertures, 1, false); }); }},
        // A quarter of the openings: each game costs the start of both players.
        {"referee, --jobs 1, players started each game", false,
         [&] {
             return surUnProcesseur(
                 [&] { return parPartie(std::max(2, ouvertures / 4), 1, true, true); });
         }},
        {"socketpair round trip (floor)", true,
         [] { return surUnProcesseur([] { return allerRetour(20000); }); }},
        {"referee", true, [&] { return surUnProcesseur([&] { return parCoup(true); }); }},
        {"referee, no sandbox", true,
         [&] { return surUnProcesseur([&] { return parCoup(false); }); }},
    };
    Rapport rapports[] = {
        {"referee, --jobs 1 / floor", 1, 0},
        {"referee, --jobs 2, whole tournament / floor", 2, 0},
        {"referee, no sandbox / floor", 3, 0},
        {"sandbox / no sandbox", 1, 3},
        {"players started each game / kept", 4, 1},
        {"referee per move / round trip (goal 2x)", 6, 5},
        {"referee, no sandbox, per move / round trip", 7, 5},
        {"sandbox / no sandbox, per move", 6, 7},
    };

    // Each ratio's two times are measured one right after the other, so that both meet the same
    // load; in every other round the other one first, so that neither always follows the other.
    // Each round turns the order of the ratios by one.
    const size_t n = std::size(rapports);
    for (int tour = 0; tour < tours; ++tour) {
        for (size_t k = 0; k < n; ++k) {
            Rapport &r = rapports[(k + size_t(tour)) % n];
            Configuration &a = configurations[r.numerateur], &b = configurations[r.denominateur];
            Temps ta, tb;
            if (tour % 2) {
                ta = a.mesurer();
                tb = b.mesurer();
            } else {
                tb = b.mesurer();
                ta = a.mesurer();
            }
            a.temps.push_back(ta);
            b.temps.push_back(tb);
            r.valeurs.push_back({ta.mur / tb.mur, ta.processeur / tb.processeur});
        }
        fprintf(stderr, "\rround %d/%d", tour + 1, tours);
    }
    fprintf(stderr, "\n");

    printf("Medians over %d rounds, each with its spread (half the interquartile range); a "
           "configuration measured once for each ratio it is in\n",
           tours);
    printf("%-48s %21s %21s\n", "", "elapsed", "processor");
    printf("a game of ia_glouton against ia_discret (both colours of %d openings, less those of "
           "one; with --jobs 2, of %d openings), --jobs 1 on one processor\n",
           4 * ouvertures, ouvertures);
    const auto ligne = [](const char *nom, double echelle, const char *unite, Mediane mur,
                          Mediane processeur) {
        printf("  %-46s %9.2f %-5s ±%4.1f%% %9.2f %-5s ±%4.1f%%\n", nom, echelle * mur.valeur,
               unite, 100 * mur.ecart, echelle * processeur.valeur, unite, 100 * processeur.ecart);
    };
    for (const Configuration &c : configurations)
        if (!c.parCoup)
            ligne(c.nom, 1e3, "ms", medianeDe(c, &Temps::mur), medianeDe(c, &Temps::processeur));
    printf("moves between two players that play their first move at once, --jobs 1, all on one "
           "processor (both colours of %d openings, less those of one)\n",
           4 * ouvertures);
    for (const Configuration &c : configurations)
        if (c.parCoup)
            ligne(c.nom, 1e6, "us", medianeDe(c, &Temps::mur), medianeDe(c, &Temps::processeur));
    printf("ratios of times, the two measured one after the other in each round\n");
    for (const Rapport &r : rapports)
        ligne(r.nom, 1, "x", medianeDe(r, &Temps::mur), medianeDe(r, &Temps::processeur));
    return 0;
}
