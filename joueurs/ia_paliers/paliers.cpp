// ia_paliers: eleven rules tried in order, each a scan of the move list in list order; the first
// move a rule accepts is played and ends the turn. The rules build stacks by tiers: five first,
// then isolation, then merges of opponent stacks into four, three and two, the same with an own
// stack on top, and last any own stack put on an opponent stack. When no rule accepts a move, no
// index is recorded.
#include "affichage.h"
#include "hote.h"
#include "vaskor.h"

#include <cstdio>

namespace {

// The turn as received: heights and colours are read from the position before any move.
struct Tour {
    const Position &position;
    const ListeCoups &liste;
    uint8_t couleur; // the player's own colour

    uint8_t h(uint8_t c) const { return position.colonnes[c].hauteur; }
    bool propre(uint8_t c) const { return position.colonnes[c].sommet == couleur; }
    // An own stack put on an opponent stack.
    bool propreSurAdverse(Coup c) const { return propre(c.origine) && !propre(c.destination); }
    int somme(Coup c) const { return h(c.origine) + h(c.destination); }
};

constexpr int32_t AUCUN = -1;

// Prints the rule's line and records the move; false when the rule found nothing.
bool jouer(int32_t i, const char *message) {
    if (i == AUCUN) return false;
    puts(message);
    ecrireIndexCoup(i);
    return true;
}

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
        if (t.propreSurAdverse(c) && t.somme(c) == HAUTEUR_MAX) return i;
    }
    return AUCUN;
}

// Rule 2: the new stack is left with nothing that can ever move onto it.
int32_t isoler(const Tour &t) {
    for (int32_t i = 0; i < t.liste.nombre; ++i) {
        const Coup c = t.liste.coups[i];
        if (!t.propreSurAdverse(c)) continue;
        const Voisins v = getVoisins(c.destination);
        if (compterPleinsOuVides(t, v) == v.nombre) return i;
    }
    return AUCUN;
}

// Rule 3: a stack of at least 3 among neighbours of at least 3, none of which completes five.
int32_t isoler2(const Tour &t) {
    for (int32_t i = 0; i < t.liste.nombre; ++i) {
        const Coup c = t.liste.coups[i];
        if (!t.propreSurAdverse(c)) continue;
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
        if (!t.propreSurAdverse(c)) continue;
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
        if (t.somme(c) == hauteur && t.propre(c.origine) == originePropre &&
            !t.propre(c.destination) &&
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
        if (t.propreSurAdverse(t.liste.coups[i])) return i;
    return AUCUN;
}

} // namespace

extern "C" void choisirCoup(Position position, ListeCoups liste) {
    afficherBanniere(&position);
    const Tour t{position, liste, position.tour};
    if (jouer(t5(t), "On choisit T5 ! ")) return;
    if (jouer(isoler(t), "On choisit d'isoler ! ")) return;
    if (jouer(isoler2(t), "On choisit d'isoler2 ! ")) return;
    if (jouer(contrerIsolement(t), "On choisit de contrer l'isolement ! ")) return;
    if (jouer(t4(t), "On choisit T4 ! ")) return;
    if (jouer(t3(t), "On choisit T3! ")) return;
    if (jouer(t2(t), "On choisit T2 ! ")) return;
    if (jouer(t4v2(t), "On choisit T4 v2 ! ")) return;
    if (jouer(t3v2(t), "On choisit T3 v2 ! ")) return;
    if (jouer(t2v2(t), "On choisit T2 v2 ! ")) return;
    // When rule 11 finds nothing either, the turn ends with no index recorded.
    jouer(desespoir(t), "On choisit le coup de désespoir ! ");
}
