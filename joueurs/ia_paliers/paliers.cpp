// ia_paliers: eleven rules tried in order, each a scan of the move list in list order; the first
// move a rule accepts is played and ends the turn. The rules build stacks by tiers: five first,
// then isolation, then merges of opponent stacks into four, three and two, the same with an own
// stack on top, and last any own stack put on an opponent stack. When no rule accepts a move, no
// index is recorded.
#include "affichage.h"
#include "cascade.h"
#include "tour.h"
#include "vaskor.h"

#include <cstdio>

namespace {

using commun::AUCUN;
using commun::Tour;

// Neighbours of d at the height that would let them complete five on the new stack. Empty
// neighbours are scanned like the others.
bool aucunVoisinDeHauteur(const Tour &t, uint8_t d, int hauteur) {
    const Voisins v = getVoisins(d);
    for (int k = 0; k < v.nombre; ++k)
        if (t.h(v.cases[k]) == hauteur) return false;
    return true;
}

// Neighbours of c that are full (5) or empty: they can never be put on a stack at c.
int compterPleinsOuVides(const Tour &t, const Voisins &v) {
    int compte = 0;
    for (int k = 0; k < v.nombre; ++k) {
        if (t.h(v.cases[k]) == HAUTEUR_MAX) ++compte;
        if (t.h(v.cases[k]) == 0) ++compte;
    }
    return compte;
}

// Rule 1. The move list is printed while this rule walks it, up to the move it selects.
int32_t t5(const Tour &t) {
    for (int32_t i = 0; i < t.liste.nombre; ++i) {
        afficherLigneCoup(&t.position, &t.liste, i);
        const Coup c = t.liste.coups[i];
        if (t.notreSurAdverse(c) && t.somme(c) == HAUTEUR_MAX) return i;
    }
    return AUCUN;
}

// Rule 2: the new stack is left with nothing that can ever move onto it.
int32_t isoler(const Tour &t) {
    for (int32_t i = 0; i < t.liste.nombre; ++i) {
        const Coup c = t.liste.coups[i];
        if (!t.notreSurAdverse(c)) continue;
        const Voisins v = getVoisins(c.destination);
        if (compterPleinsOuVides(t, v) == v.nombre) return i;
    }
    return AUCUN;
}

// Rule 3: a stack of at least 3 among neighbours of at least 3, none of which completes five.
int32_t isoler2(const Tour &t) {
    for (int32_t i = 0; i < t.liste.nombre; ++i) {
        const Coup c = t.liste.coups[i];
        if (!t.notreSurAdverse(c)) continue;
        const Voisins v = getVoisins(c.destination);
        int compte = 0;
        for (int k = 0; k < v.nombre; ++k) {
            const int hn = t.h(v.cases[k]);
            if (t.somme(c) + hn != HAUTEUR_MAX && hn > 2 && t.somme(c) > 2) ++compte;
        }
        if (compte == v.nombre) return i;
    }
    return AUCUN;
}

// Rule 4, over the neighbours of the origin. The destination is itself one of them on a legal
// list, so this rule can only select a move that is not.
int32_t contrerIsolement(const Tour &t) {
    for (int32_t i = 0; i < t.liste.nombre; ++i) {
        const Coup c = t.liste.coups[i];
        if (!t.notreSurAdverse(c)) continue;
        const Voisins v = getVoisins(c.origine);
        printf("%d voisins\n", v.nombre);
        if (compterPleinsOuVides(t, v) == v.nombre) return i;
    }
    return AUCUN;
}

// Rules 5 to 10: a stack of the given height, built from an opponent stack (T) or from an own
// one (v2) on an opponent stack, with no neighbour of d that could then complete five.
int32_t palier(const Tour &t, int hauteur, bool originePropre) {
    for (int32_t i = 0; i < t.liste.nombre; ++i) {
        const Coup c = t.liste.coups[i];
        if (t.somme(c) == hauteur && t.notre(c.origine) == originePropre &&
            !t.notre(c.destination) &&
            aucunVoisinDeHauteur(t, c.destination, HAUTEUR_MAX - hauteur))
            return i;
    }
    return AUCUN;
}
int32_t t4(const Tour &t) {
    return palier(t, 4, false);
}
int32_t t3(const Tour &t) {
    return palier(t, 3, false);
}
int32_t t2(const Tour &t) {
    return palier(t, 2, false);
}
int32_t t4v2(const Tour &t) {
    return palier(t, 4, true);
}
int32_t t3v2(const Tour &t) {
    return palier(t, 3, true);
}
int32_t t2v2(const Tour &t) {
    return palier(t, 2, true);
}

// Rule 11: the first own stack put on an opponent stack, whatever the heights.
int32_t desespoir(const Tour &t) {
    for (int32_t i = 0; i < t.liste.nombre; ++i)
        if (t.notreSurAdverse(t.liste.coups[i])) return i;
    return AUCUN;
}

constexpr commun::Regle<Tour> REGLES[] = {
    {t5, "On choisit T5 ! "},
    {isoler, "On choisit d'isoler ! "},
    {isoler2, "On choisit d'isoler2 ! "},
    {contrerIsolement, "On choisit de contrer l'isolement ! "},
    {t4, "On choisit T4 ! "},
    {t3, "On choisit T3! "},
    {t2, "On choisit T2 ! "},
    {t4v2, "On choisit T4 v2 ! "},
    {t3v2, "On choisit T3 v2 ! "},
    {t2v2, "On choisit T2 v2 ! "},
    {desespoir, "On choisit le coup de désespoir ! "},
};

} // namespace

extern "C" void choisirCoup(Position position, ListeCoups liste) {
    afficherBanniere(&position);
    // When no rule finds a move, the turn ends with no index recorded.
    commun::jouerPremiere(Tour{position, liste}, REGLES);
}
