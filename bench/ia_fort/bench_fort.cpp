// The strong player's bench (processor time): a fixed set of positions (the start, then positions
// after random moves from a fixed seed), each searched to a fixed depth. Prints the nodes and nodes
// per second of each and in total, after the speed of its board's move generation against the
// library's on the same positions. The total node count is the search's signature: a change that
// should not alter the search must leave it as it is. Its last line is "signature : N".
//
// The node rate is also compared with the hand-written evaluation's, in the same run.
//
//   bench_fort [--finales]     --finales: also the time to prove endgames, by moves left
#include "plateau_fort.h"
#include "positions.h"
#include "recherche_fort.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace {

double secondes() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

struct Cas {
    const char *nom;
    uint64_t graine;
    int plis;
    int profondeur;
};
constexpr Cas CAS[] = {
    {"depart", 0, 0, 4},   {"6 plis", 1, 6, 4},   {"12 plis", 2, 12, 5}, {"16 plis", 3, 16, 5},
    {"20 plis", 4, 20, 6}, {"24 plis", 5, 24, 7}, {"28 plis", 6, 28, 9}, {"30 plis", 7, 30, 12},
};

Position positionDu(const Cas &c) {
    return fort_essais::apresPlis(c.graine, c.plis);
}

// Move generation: the library's getCoupsLegaux and the board's generer, each repeated until it
// adds up to a measurable time, on every position of the bench.
void generation() {
    printf("Génération des coups : bibliothèque contre plateau_fort\n");
    printf("%-10s %6s %14s %14s %8s\n", "position", "coups", "bibli. ns", "fort ns", "rapport");
    double totalB = 0, totalF = 0;
    for (const Cas &c : CAS) {
        const Position p = positionDu(c);
        const fort::Plateau plateau = fort::depuisPosition(p);
        volatile int32_t garde = 0;
        int fois = 0;
        double debut = secondes(), fin = debut;
        do {
            for (int k = 0; k < 1000; ++k) garde = garde + getCoupsLegaux(p).nombre;
            fois += 1000;
            fin = secondes();
        } while (fin - debut < 0.1);
        const double bibli = (fin - debut) / fois;
        fort::ListeFort l;
        fois = 0;
        debut = secondes();
        do {
            for (int k = 0; k < 1000; ++k) {
                fort::generer(plateau, l); // in another file: not hoisted out of the loop
                garde = garde + l.nombre;
            }
            fois += 1000;
            fin = secondes();
        } while (fin - debut < 0.1);
        const double rapide = (fin - debut) / fois;
        printf("%-10s %6d %14.1f %14.1f %8.1f\n", c.nom, l.nombre, bibli * 1e9, rapide * 1e9,
               bibli / rapide);
        totalB += bibli;
        totalF += rapide;
    }
    printf("%-10s %6s %14.1f %14.1f %8.1f\n\n", "total", "", totalB * 1e9, totalF * 1e9,
           totalB / totalF);
}

struct Mesure {
    uint64_t noeuds = 0;
    double temps = 0;
};

// Every position searched to its depth, with the learned evaluation (the player's) or the
// hand-written one, printed case by case or not.
Mesure recherche(bool manuelle, bool afficher) {
    if (afficher) {
        printf("Recherche à profondeur fixe\n");
        printf("%-10s %6s %5s %7s %12s %10s %12s\n", "position", "coups", "prof", "valeur",
               "noeuds", "ms", "noeuds/s");
    }
    static fort::Table table; // 2 MiB: a program of its own, not a player's turn
    Mesure m;
    for (const Cas &c : CAS) {
        const fort::Plateau p = fort::depuisPosition(positionDu(c));
        fort::Limites limites{c.profondeur, 0, 0};
        limites.manuelle = manuelle;
        const double debut = secondes();
        const fort::Resultat r = fort::chercher(p, limites, table);
        const double duree = secondes() - debut;
        if (afficher)
            printf("%-10s %6d %5d %7d %12" PRIu64 " %10.1f %12.0f\n", c.nom, fort::compterCoups(p),
                   r.profondeur, r.valeur, r.noeuds, duree * 1e3, double(r.noeuds) / duree);
        m.noeuds += r.noeuds;
        m.temps += duree;
    }
    if (afficher)
        printf("%-10s %6s %5s %7s %12" PRIu64 " %10.1f %12.0f\n\n", "total", "", "", "", m.noeuds,
               m.temps * 1e3, double(m.noeuds) / m.temps);
    return m;
}

// The node rate of the learned evaluation against the hand-written one's, measured in the same
// run, each the better of three rounds.
void vitesses(const Mesure &apprise) {
    Mesure meilleureA = apprise, meilleureM = recherche(true, false);
    for (int k = 0; k < 2; ++k) {
        const Mesure a = recherche(false, false), m = recherche(true, false);
        if (a.temps < meilleureA.temps) meilleureA = a;
        if (m.temps < meilleureM.temps) meilleureM = m;
    }
    const double va = double(meilleureA.noeuds) / meilleureA.temps;
    const double vm = double(meilleureM.noeuds) / meilleureM.temps;
    printf("Évaluation manuelle : %" PRIu64 " noeuds, %.0f noeuds/s ; l'apprise : %.0f noeuds/s, "
           "rapport %.2f\n\n",
           meilleureM.noeuds, vm, va, va / vm);
}

// How long proving the result takes, by the bound on the moves left: what SEUIL_FINALE and
// SEUIL_ISSUE rest on. The exact value (the shortest win) against the result alone (issueSeule),
// 10 s at most each; the exact search is only timed up to bound 12.
void finales() {
    printf("Finales : temps pour prouver le résultat, selon la borne des coups restants\n");
    printf("%5s %9s %14s %14s %14s %14s\n", "borne", "positions", "exact moyen", "exact max",
           "issue moyen", "issue max");
    static fort::Table table;
    for (int borne = 8; borne <= 14; borne += 2) {
        double total[2] = {0, 0}, pire[2] = {0, 0};
        int n = 0;
        for (uint64_t graine = 1; n < 10 && graine < 5000; ++graine) {
            // The first position of a random game whose bound is at most `borne`.
            Position p = fort_essais::apresPlis(graine, 0);
            for (int plis = 1; plis < 40; ++plis) {
                p = fort_essais::apresPlis(graine, plis);
                if (fort::bornePlis(fort::depuisPosition(p)) <= borne) break;
            }
            const fort::Plateau q = fort::depuisPosition(p);
            if (fort::bornePlis(q) != borne) continue;
            int8_t resultats[2] = {0, 0};
            for (int issue = borne > 12 ? 1 : 0; issue <= 1; ++issue) {
                fort::Limites limites{0, 10000000000, fort::horloge()};
                limites.issueSeule = issue == 1;
                const double debut = secondes();
                const fort::Resultat r = fort::chercher(q, limites, table);
                const double duree = secondes() - debut;
                if (!r.prouve)
                    printf("borne %d, graine %" PRIu64 " : non prouvé en 10 s\n", borne, graine);
                resultats[issue] = r.resultat;
                total[issue] += duree;
                if (duree > pire[issue]) pire[issue] = duree;
            }
            if (borne <= 12 && resultats[0] != resultats[1])
                printf("borne %d, graine %" PRIu64 " : résultats différents\n", borne, graine);
            ++n;
        }
        if (n == 0) continue;
        if (borne <= 12)
            printf("%5d %9d %14.1f %14.1f", borne, n, total[0] / n * 1e3, pire[0] * 1e3);
        else
            printf("%5d %9d %14s %14s", borne, n, "-", "-");
        printf(" %14.1f %14.1f\n", total[1] / n * 1e3, pire[1] * 1e3);
        fflush(stdout);
    }
    printf("\n");
}

} // namespace

int main(int argc, char **argv) {
    generation();
    if (argc > 1 && std::strcmp(argv[1], "--finales") == 0) finales();
    const Mesure apprise = recherche(false, true);
    vitesses(apprise);
    printf("signature : %" PRIu64 "\n", apprise.noeuds);
    return 0;
}
