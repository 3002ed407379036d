// ia_etoile: fixed openings for yellow, then a stack of five, isolation, the star technique (a
// merge beside the player's own pieces) and last a merge of two opponent stacks. Each rule is a
// full scan of the list; the first move that meets a rule is played at once and ends the turn. When
// no rule finds a move, no index is recorded.
#include "affichage.h"
#include "hote.h"
#include "vaskor.h"

#include <cstdio>

namespace {

// The move a rule picks and the label printed for it; index -1 when the rule finds nothing.
struct Choix {
    int32_t index;
    const char *etiquette;
};
constexpr Choix AUCUN{-1, nullptr};

int h(const Position &p, uint8_t c) {
    return p.colonnes[c].hauteur;
}
// Empty cells have sommet VIDE, so they are never the player's own.
bool mien(const Position &p, uint8_t c) {
    return p.colonnes[c].sommet == p.tour;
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
Choix starters(const Position &p, const ListeCoups &l) {
    if (p.tour != JAUNE) return AUCUN;
    for (int32_t i = 0; i < l.nombre; ++i) {
        const Coup c = l.coups[i];
        for (const Starter &s : STARTERS)
            if (c.origine == s.origine && c.destination == s.destination &&
                h(p, c.origine) == s.hOrigine && h(p, c.destination) == s.hDestination)
                return {i, s.etiquette};
    }
    return AUCUN;
}

// An own stack completes five on an opponent stack.
Choix pileDeCinq(const Position &p, const ListeCoups &l) {
    for (int32_t i = 0; i < l.nombre; ++i) {
        const uint8_t o = l.coups[i].origine, d = l.coups[i].destination;
        if (mien(p, o) && h(p, o) + h(p, d) == 5 && !mien(p, d)) return {i, "COUP PILE DE 5"};
    }
    return AUCUN;
}

// An own stack put on an opponent stack that has a single neighbour, or whose neighbours are,
// all but at most one, own stacks or too high to join the new stack (the count starts at 1).
Choix isolement(const Position &p, const ListeCoups &l) {
    for (int32_t i = 0; i < l.nombre; ++i) {
        const uint8_t o = l.coups[i].origine, d = l.coups[i].destination;
        if (mien(p, d) || !mien(p, o)) continue;
        const Voisins v = getVoisins(d);
        if (v.nombre == 1) return {i, "ISOLEMENT 1 !! "};
        if (v.nombre < 2) continue;
        int compteur = 1;
        for (int k = 0; k < v.nombre; ++k) {
            const uint8_t n = v.cases[k];
            if (mien(p, n) || h(p, o) + h(p, d) + h(p, n) > 5) {
                ++compteur;
                printf("COMPTEUR %d ----- %d\n", compteur, v.nombre);
            }
        }
        if (compteur >= v.nombre) return {i, "ISOLEMENT 2 !! "};
    }
    return AUCUN;
}

// An own stack put on an opponent 2. Decided during the scan: the move is taken as soon as two
// own neighbours are counted, unless a neighbour that could complete five came before them.
Choix techEtoile1(const Position &p, const ListeCoups &l) {
    for (int32_t i = 0; i < l.nombre; ++i) {
        const uint8_t o = l.coups[i].origine, d = l.coups[i].destination;
        if (!mien(p, o) || mien(p, d) || h(p, d) != 2) continue;
        const Voisins v = getVoisins(d);
        int compteur = 1, menace = 0;
        for (int k = 0; k < v.nombre; ++k) {
            const uint8_t n = v.cases[k];
            if (!mien(p, n) && h(p, n) + h(p, d) + h(p, o) == 5) menace = 1;
            if (mien(p, n)) ++compteur;
            if (compteur > 2 && menace == 0) return {i, "TECH ETOILE PART1 !! "};
        }
    }
    return AUCUN;
}

// Two opponent stacks merged beside at least two own single pieces, with no neighbour of any
// colour (an empty one included) of the height that completes five on the merged stack.
Choix techEtoile2(const Position &p, const ListeCoups &l) {
    for (int32_t i = 0; i < l.nombre; ++i) {
        const uint8_t o = l.coups[i].origine, d = l.coups[i].destination;
        int compteur = 1, menace = 0;
        if (!mien(p, o) && !mien(p, d)) {
            const Voisins v = getVoisins(d);
            for (int k = 0; k < v.nombre; ++k) {
                const uint8_t n = v.cases[k];
                if (mien(p, n) && h(p, n) == 1) ++compteur;
                if (h(p, n) + h(p, d) + h(p, o) == 5) menace = 1;
            }
        }
        if (compteur > 2 && menace == 0) return {i, "TECH ETOILE PART 1 !!"};
    }
    return AUCUN;
}

// Two opponent stacks merged where no neighbour of the destination can complete five on the new
// stack, neither stack has a neighbour too high to be put on it, and origin and destination do not
// both have a single neighbour.
Choix coupDeBase(const Position &p, const ListeCoups &l) {
    for (int32_t i = 0; i < l.nombre; ++i) {
        const uint8_t o = l.coups[i].origine, d = l.coups[i].destination;
        const Voisins vd = getVoisins(d), vo = getVoisins(o);
        int compteur = 1;
        for (int k = 0; k < vd.nombre; ++k)
            if (h(p, o) + h(p, d) + h(p, vd.cases[k]) == 5 && !mien(p, o)) compteur = 2;
        if (!mien(p, o) && !mien(p, d)) {
            if (vo.nombre != 1)
                for (int k = 0; k < vo.nombre; ++k)
                    if (h(p, o) + h(p, vo.cases[k]) > 5) compteur = 2;
            if (vd.nombre != 1)
                for (int k = 0; k < vd.nombre; ++k)
                    if (h(p, d) + h(p, vd.cases[k]) > 5) compteur = 2;
            if (vo.nombre == 1 && vd.nombre == 1) compteur = 2;
        }
        if (compteur != 2 && !mien(p, o) && !mien(p, d)) return {i, "COUP DE BASE !!"};
    }
    return AUCUN;
}

using Regle = Choix (*)(const Position &, const ListeCoups &);
constexpr Regle REGLES[] = {starters, pileDeCinq, isolement, techEtoile1, techEtoile2, coupDeBase};

} // namespace

void choisirCoup(Position position, ListeCoups liste) {
    afficherBanniere(&position);
    for (Regle regle : REGLES) {
        const Choix choix = regle(position, liste);
        if (choix.index < 0) continue;
        puts(choix.etiquette);
        puts("On choisit ce coup ! ");
        ecrireIndexCoup(choix.index);
        return;
    }
}
