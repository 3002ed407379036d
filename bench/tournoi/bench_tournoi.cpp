// Games per second for ia_glouton against ia_discret: through the referee with one and two games
// at once, against the floor of the same openings played in one process by direct calls. Prints
// the rates and their ratios.
#include "hote.h"
#include "plateau.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <fcntl.h>
#include <random>
#include <string>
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

    double rythmes[3] = {};
    for (int jobs : {1, 2}) {
        char modele[] = "/tmp/bench_tournoi.XXXXXX";
        const std::string dossier = mkdtemp(modele);
        const std::string commande = std::string(ARBITRE) + " tournoi --parties " +
                                     std::to_string(ouvertures) + " --jobs " +
                                     std::to_string(jobs) + " --sortie " + dossier +
                                     "/t.jsonl ia_glouton ia_discret > /dev/null";
        const auto t = Horloge::now();
        if (system(commande.c_str()) != 0) {
            fprintf(stderr, "the tournament failed: %s\n", commande.c_str());
            return 1;
        }
        rythmes[jobs] = 2.0 * ouvertures / secondesDepuis(t);
        if (system(("rm -rf " + dossier).c_str()) != 0) return 1;
    }
    printf("%d games of ia_glouton against ia_discret, both colours of %d openings\n",
           2 * ouvertures, ouvertures);
    printf("  in one process (floor)   %9.1f games/s\n", plancher);
    printf("  referee, --jobs 1        %9.1f games/s   floor/referee %.1fx\n", rythmes[1],
           plancher / rythmes[1]);
    printf("  referee, --jobs 2        %9.1f games/s   floor/referee %.1fx\n", rythmes[2],
           plancher / rythmes[2]);
    return 0;
}
