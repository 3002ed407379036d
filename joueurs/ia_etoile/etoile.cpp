// ia_etoile: fixed openings for yellow, then a stack of five, isolation, the star technique (a
// merge beside the player's own pieces) and last a merge of two opponent stacks. Each rule is a
// full scan of the list; the first move that meets a rule is played at once and ends the turn. When
// no rule finds a move, no index is recorded.
#include "affichage.h"
#include "cascade.h"
#include "hote.h"
#include "tour.h"
#include "vaskor.h"

#include <cstdio>

namespace {

using commun::AUCUN;
using commun::Tour;

constexpr const char *CHOIX = "On choisit ce coup ! ";

// A rule names what it found, on its own line, before the move is played.
int32_t choisi(int32_t i, const char *etiquette) {
    puts(etiquette);
    return i;
}

// The three opening moves, by cell number and height; colours are not looked at.
struct Starter {
    uint8_t origine, destination;
    int hOrigine, hDestination;
    const char *etiquette;
};
constexpr Starter STARTERS[] = {
    {0, 4, 1, 1, "STARTER PART 1"},
    {7, 2, 1, 1, "STARTER PART 2"},
    {6, 2, 1, 2, "STARTER PART 3"},
};

// Yellow only. The list order wins over the order of the starters.
int32_t starters(const Tour &t) {
    if (t.position.tour != JAUNE) return AUCUN;
    for (int32_t i = 0; i < t.liste.nombre; ++i) {
        const Coup c = t.liste.coups[i];
        for (const Starter &s : STARTERS)
            if (c.origine == s.origine && c.destination == s.destination &&
                t.h(c.origine) == s.hOrigine && t.h(c.destination) == s.hDestination)
                return choisi(i, s.etiquette);
    }
    return AUCUN;
}

// An own stack completes five on an opponent stack.
int32_t pileDeCinq(const Tour &t) {
    for (int32_t i = 0; i < t.liste.nombre; ++i) {
        const uint8_t o = t.liste.coups[i].origine, d = t.liste.coups[i].destination;
        if (t.notre(o) && t.h(o) + t.h(d) == 5 && !t.notre(d)) return choisi(i, "COUP PILE DE 5");
    }
    return AUCUN;
}

// An own stack put on an opponent stack that has a single neighbour, or whose neighbours are,
// all but at most one, own stacks or too high to join the new stack (the count starts at 1).
int32_t isolement(const Tour &t) {
    for (int32_t i = 0; i < t.liste.nombre; ++i) {
        const uint8_t o = t.liste.coups[i].origine, d = t.liste.coups[i].destination;
        if (t.notre(d) || !t.notre(o)) continue;
        const Voisins v = getVoisins(d);
        if (v.nombre == 1) return choisi(i, "ISOLEMENT 1 !! ");
        if (v.nombre < 2) continue;
        int compteur = 1;
        for (int k = 0; k < v.nombre; ++k) {
            const uint8_t n = v.cases[k];
            if (t.notre(n) || t.h(o) + t.h(d) + t.h(n) > 5) {
                ++compteur;
                printf("COMPTEUR %d ----- %d\n", compteur, v.nombre);
            }
        }
        if (compteur >= v.nombre) return choisi(i, "ISOLEMENT 2 !! ");
    }
    return AUCUN;
}

// An own stack put on an opponent 2. Decided during the scan: the move is taken as soon as two
// own neighbours are counted, unless a neighbour that could complete five came before them.
int32_t techEtoile1(const Tour &t) {
    for (int32_t i = 0; i < t.liste.nombre; ++i) {
        const uint8_t o = t.liste.coups[i].origine, d = t.liste.coups[i].destination;
        if (!t.notre(o) || t.notre(d) || t.h(d) != 2) continue;
        const Voisins v = getVoisins(d);
        int compteur = 1, menace = 0;
        for (int k = 0; k < v.nombre; ++k) {
            const uint8_t n = v.cases[k];
            if (!t.notre(n) && t.h(n) + t.h(d) + t.h(o) == 5) menace = 1;
            if (t.notre(n)) ++compteur;
            if (compteur > 2 && menace == 0) return choisi(i, "TECH ETOILE PART1 !! ");
        }
    }
    return AUCUN;
}

// Two opponent stacks merged beside at least two own single pieces, with no neighbour of any
// colour (an empty one included) of the height that completes five on the merged stack.
int32_t techEtoile2(const Tour &t) {
    for (int32_t i = 0; i < t.liste.nombre; ++i) {
        const uint8_t o = t.liste.coups[i].origine, d = t.liste.coups[i].destination;
        int compteur = 1, menace = 0;
        if (!t.notre(o) && !t.notre(d)) {
            const Voisins v = getVoisins(d);
            for (int k = 0; k < v.nombre; ++k) {
                const uint8_t n = v.cases[k];
                if (t.notre(n) && t.h(n) == 1) ++compteur;
                if (t.h(n) + t.h(d) + t.h(o) == 5) menace = 1;
            }
        }
        if (compteur > 2 && menace == 0) return choisi(i, "TECH ETOILE PART 1 !!");
    }
    return AUCUN;
}

// Two opponent stacks merged where no neighbour of the destination can complete five on the new
// stack, neither stack has a neighbour too high to be put on it, and origin and destination do not
// both have a single neighbour.
int32_t coupDeBase(const Tour &t) {
    for (int32_t i = 0; i < t.liste.nombre; ++i) {
        const uint8_t o = t.liste.coups[i].origine, d = t.liste.coups[i].destination;
        const Voisins vd = getVoisins(d), vo = getVoisins(o);
        int compteur = 1;
        for (int k = 0; k < vd.nombre; ++k)
            if (t.h(o) + t.h(d) + t.h(vd.cases[k]) == 5 && !t.notre(o)) compteur = 2;
        if (!t.notre(o) && !t.notre(d)) {
            if (vo.nombre != 1)
                for (int k = 0; k < vo.nombre; ++k)
                    if (t.h(o) + t.h(vo.cases[k]) > 5) compteur = 2;
            if (vd.nombre != 1)
                for (int k = 0; k < vd.nombre; ++k)
                    if (t.h(d) + t.h(vd.cases[k]) > 5) compteur = 2;
            if (vo.nombre == 1 && vd.nombre == 1) compteur = 2;
        }
        if (compteur != 2 && !t.notre(o) && !t.notre(d)) return choisi(i, "COUP DE BASE !!");
    }
    return AUCUN;
}

constexpr commun::Regle<Tour> REGLES[] = {
    {starters, CHOIX},    {pileDeCinq, CHOIX},  {isolement, CHOIX},
    {techEtoile1, CHOIX}, {techEtoile2, CHOIX}, {coupDeBase, CHOIX},
};

} // namespace

void choisirCoup(Position position, ListeCoups liste) {
    afficherBanniere(&position);
    commun::jouerPremiere(Tour{position, liste}, REGLES);
}
