// The minimax player's search against the exhaustive one, on the standard board: a fixed set of
// positions, then a whole game of the player against itself. For each search: the processor time
// of both, their ratio, the nodes each visits, and whether they give the same index and value.
//
//   bench_arbre [--sans-partie]
#include "plateau.h"
#include "recherche.h"
#include "reference.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace {

double secondes() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

using arbre::profondeurPour;

struct Mesure {
    CoupEvalue resultat;
    double temps;
    uint64_t noeuds;
};

Mesure exhaustive(uint8_t couleur, uint8_t profondeur, const Position &p) {
    reference::Compte compte;
    const double debut = secondes();
    const CoupEvalue r = reference::minimax(couleur, profondeur, p, compte);
    return Mesure{r, secondes() - debut, compte.noeuds};
}

// Short searches are repeated until they add up to a measurable time.
Mesure rapide(uint8_t couleur, uint8_t profondeur, const Position &p) {
    arbre::Compteurs compteurs;
    const CoupEvalue r = arbre::rechercher(couleur, profondeur, p, compteurs);
    int fois = 0;
    const double debut = secondes();
    double fin = debut;
    do {
        volatile int32_t garde = minimax(couleur, profondeur, p).indice;
        (void)garde;
        ++fois;
        fin = secondes();
    } while (fin - debut < 0.05);
    return Mesure{r, (fin - debut) / fois, compteurs.noeuds};
}

bool memes(const CoupEvalue &a, const CoupEvalue &b) {
    return a.indice == b.indice && a.valeur == b.valeur;
}

// xorshift64*: the same positions on every machine.
struct Alea {
    uint64_t etat;
    uint32_t tirer(uint32_t n) {
        etat ^= etat >> 12;
        etat ^= etat << 25;
        etat ^= etat >> 27;
        return uint32_t((etat * 2685821657736338717ULL) >> 32) % n;
    }
};

// The first position with exactly `cible` legal moves met in random games from the start. On the
// standard board every move can be played back, so counts are always even.
Position positionAvec(int32_t cible) {
    for (uint64_t graine = 1;; ++graine) {
        Alea alea{graine * 0x9E3779B97F4A7C15ULL};
        Position p = plateau::POSITION_DEPART;
        for (;;) {
            const ListeCoups l = getCoupsLegaux(p);
            if (l.nombre == cible) return p;
            if (l.nombre == 0) break;
            const Coup c = l.coups[alea.tirer(uint32_t(l.nombre))];
            p = jouerCoup(p, c.origine, c.destination);
        }
    }
}

void entete() {
    printf("%-10s %5s %4s %12s %12s %9s %14s %12s %6s\n", "position", "coups", "prof",
           "exhaustif ms", "rapide ms", "rapport", "noeuds exh.", "noeuds rap.", "egaux");
}

// A depth of 0 stands for a whole game.
void ligne(const char *nom, int32_t nombre, uint8_t profondeur, const Mesure &e, const Mesure &r) {
    char prof[8] = "-";
    if (profondeur > 0) snprintf(prof, sizeof prof, "%d", profondeur);
    printf("%-10s %5d %4s %12.3f %12.4f %9.0f %14llu %12llu %6s\n", nom, nombre, prof,
           e.temps * 1e3, r.temps * 1e3, e.temps / r.temps, (unsigned long long)e.noeuds,
           (unsigned long long)r.noeuds, memes(e.resultat, r.resultat) ? "oui" : "NON");
    fflush(stdout);
}

bool positions() {
    struct Cas {
        const char *nom;
        Position p;
    } cas[] = {
        {"depart", plateau::POSITION_DEPART}, {"76 coups", positionAvec(76)},
        {"60 coups", positionAvec(60)},       {"56 coups", positionAvec(56)},
        {"40 coups", positionAvec(40)},       {"26 coups", positionAvec(26)},
        {"24 coups", positionAvec(24)},       {"finale", positionAvec(10)},
    };
    bool egaux = true;
    printf("Positions fixes (profondeur selon le nombre de coups)\n");
    entete();
    for (const Cas &c : cas) {
        const int32_t n = getCoupsLegaux(c.p).nombre;
        const uint8_t prof = profondeurPour(n);
        const Mesure e = exhaustive(c.p.tour, prof, c.p);
        const Mesure r = rapide(c.p.tour, prof, c.p);
        ligne(c.nom, n, prof, e, r);
        egaux = egaux && memes(e.resultat, r.resultat);
    }
    return egaux;
}

// The player against itself from the start, each ply searched both ways; the game follows the
// exhaustive search's choice, with the player's rule for a root that keeps no move.
bool partie() {
    printf("\nPartie de ia_arbre contre lui-meme\n");
    entete();
    Position p = plateau::POSITION_DEPART;
    Mesure totalE{}, totalR{};
    int coups = 0, differents = 0;
    for (;;) {
        const ListeCoups l = getCoupsLegaux(p);
        if (l.nombre == 0) break;
        const uint8_t prof = profondeurPour(l.nombre);
        const Mesure e = exhaustive(p.tour, prof, p);
        const Mesure r = rapide(p.tour, prof, p);
        char nom[16];
        snprintf(nom, sizeof nom, "coup %d", ++coups);
        ligne(nom, l.nombre, prof, e, r);
        totalE.temps += e.temps;
        totalE.noeuds += e.noeuds;
        totalR.temps += r.temps;
        totalR.noeuds += r.noeuds;
        if (!memes(e.resultat, r.resultat)) ++differents;
        const int32_t i = e.resultat.indice < 0 ? 0 : e.resultat.indice;
        p = jouerCoup(p, l.coups[i].origine, l.coups[i].destination);
    }
    ligne("partie", coups, 0, totalE, totalR);
    const Score s = evaluerScore(p);
    printf("%d coups, %d differents ; score final : ", coups, differents);
    afficherScore(s);
    return differents == 0;
}

} // namespace

int main(int argc, char **argv) {
    bool egaux = positions();
    if (!(argc > 1 && strcmp(argv[1], "--sans-partie") == 0)) egaux = partie() && egaux;
    if (!egaux) printf("\nDES RESULTATS DIFFERENT\n");
    return egaux ? 0 : 1;
}
