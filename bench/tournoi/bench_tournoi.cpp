// What the referee costs, in one run, against floors measured beside it:
// - games per second for ia_glouton against ia_discret, through the referee with one and two
//   games at once, against the same openings played in one process by direct calls;
// - the same tournament with and without the players' sandbox (players are kept between games,
//   so the sandbox should cost little);
// - the referee's time per move between two players that answer at once, against the round trip
//   of one turn's frames (a TOUR out, a COUP back) between two processes over a socketpair, the
//   least any referee that talks to its players this way can spend on a move.
// Prints the figures and their ratios; asserts nothing.
#include "hote.h"
#include "plateau.h"
#include "protocole.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <fcntl.h>
#include <fstream>
#include <random>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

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

double secondesDepuis(Horloge::time_point t) {
    return std::chrono::duration<double>(Horloge::now() - t).count();
}

// A tournament through the real referee.
struct Mesure {
    double secondes = 0;
    long parties = 0, coups = 0; // as recorded
};

Mesure tournoi(const std::string &joueurs, int ouvertures, int jobs, bool bacASable) {
    char modele[] = "/tmp/bench_tournoi.XXXXXX";
    const std::string dossier = mkdtemp(modele);
    const std::string sortie = dossier + "/t.jsonl";
    const std::string commande = std::string(ARBITRE) + " tournoi --parties " +
                                 std::to_string(ouvertures) + " --jobs " + std::to_string(jobs) +
                                 (bacASable ? "" : " --sans-bac-a-sable") + " --sortie " + sortie +
                                 " " + joueurs + " > /dev/null";
    Mesure m;
    const auto t = Horloge::now();
    if (system(commande.c_str()) != 0) {
        fprintf(stderr, "the tournament failed: %s\n", commande.c_str());
        exit(1);
    }
    m.secondes = secondesDepuis(t);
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

// Seconds per round trip of one turn's frames between two processes over a socketpair: a
// TOUR-size frame out and a COUP-size frame back, each written in one call and read to its end.
double allerRetour(int fois) {
    constexpr size_t TOUR = 5 + protocole::TAILLE_TOUR, COUP = 5 + protocole::TAILLE_COUP;
    int paire[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, paire) != 0) exit(1);
    const int essais = 1000; // first round trips warm the caches and wake both sides
    const pid_t pid = fork();
    if (pid == 0) {
        close(paire[0]);
        char tour[TOUR], coup[COUP] = {};
        for (int i = 0; i < essais + fois; ++i)
            if (!lireTout(paire[1], tour, TOUR) || write(paire[1], coup, COUP) != ssize_t(COUP))
                _exit(1);
        _exit(0);
    }
    close(paire[1]);
    char tour[TOUR] = {}, coup[COUP];
    Horloge::time_point debut;
    for (int i = 0; i < essais + fois; ++i) {
        if (i == essais) debut = Horloge::now();
        if (write(paire[0], tour, TOUR) != ssize_t(TOUR) || !lireTout(paire[0], coup, COUP))
            exit(1);
    }
    const double s = secondesDepuis(debut) / fois;
    close(paire[0]);
    waitpid(pid, nullptr, 0);
    return s;
}

} // namespace

extern "C" void ecrireIndexCoup(int32_t index) {
    choix = index;
}

int main(int argc, char **argv) {
    const int ouvertures = argc > 1 ? atoi(argv[1]) : 100; // per colour order: 2x games
    Choisir joueurs[3] = {nullptr, charger("ia_glouton"), charger("ia_discret")};
    Choisir inverses[3] = {nullptr, joueurs[2], joueurs[1]};

    // The floor: the players' commentary goes where the referee would send it, nowhere.
    fflush(stdout);
    const int sortie = dup(1);
    const int nulle = open("/dev/null", O_WRONLY);
    dup2(nulle, 1);
    const auto debut = Horloge::now();
    for (int k = 0; k < ouvertures; ++k) {
        const Position p = ouverture(1, k, 4);
        partieDirecte(joueurs, p);
        partieDirecte(inverses, p);
    }
    const double plancher = 2.0 * ouvertures / secondesDepuis(debut);
    fflush(stdout);
    dup2(sortie, 1);

    const std::string ia = "ia_glouton ia_discret";
    const Mesure un = tournoi(ia, ouvertures, 1, true), deux = tournoi(ia, ouvertures, 2, true),
                 nu = tournoi(ia, ouvertures, 1, false);
    auto rythme = [](const Mesure &m) { return double(m.parties) / m.secondes; };

    // Players that answer at once: what remains of a move's time is the referee's (and the
    // host's relaying). The round trip is measured right after, on the same machine state.
    const std::string premiers = std::string(PREMIERS) + "/premier_a " + PREMIERS + "/premier_b";
    const Mesure vif = tournoi(premiers, ouvertures, 1, true);
    const Mesure vifNu = tournoi(premiers, ouvertures, 1, false);
    const double trajet = allerRetour(20000);
    const double parCoup = vif.secondes / double(vif.coups),
                 parCoupNu = vifNu.secondes / double(vifNu.coups);

    printf("%d games of ia_glouton against ia_discret, both colours of %d openings\n",
           2 * ouvertures, ouvertures);
    printf("  in one process (floor)             %9.1f games/s\n", plancher);
    printf("  referee, --jobs 1                  %9.1f games/s   floor/referee %.1fx\n", rythme(un),
           plancher / rythme(un));
    printf("  referee, --jobs 2                  %9.1f games/s   floor/referee %.1fx\n",
           rythme(deux), plancher / rythme(deux));
    printf("  referee, --jobs 1, no sandbox      %9.1f games/s   without/with sandbox %.2fx\n",
           rythme(nu), rythme(nu) / rythme(un));
    printf("%ld moves between two players that play their first move at once, --jobs 1\n",
           vif.coups);
    printf("  socketpair round trip (floor)      %9.2f us/move\n", trajet * 1e6);
    printf("  referee                            %9.2f us/move   referee/floor %.1fx (goal 2x)\n",
           parCoup * 1e6, parCoup / trajet);
    printf("  referee, no sandbox                %9.2f us/move   referee/floor %.1fx\n",
           parCoupNu * 1e6, parCoupNu / trajet);
    return 0;
}
