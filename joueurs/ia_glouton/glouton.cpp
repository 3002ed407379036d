// ia_glouton: three passes over the move list, each with its own test. A pass plays the first move
// that passes its test; a later pass runs only when the earlier ones found nothing, and when none
// does the turn is left without a move.
#include "cascade.h"
#include "tour.h"
#include "vaskor.h"

#include <cstdint>
#include <cstdio>

namespace {

using commun::AUCUN;
using commun::Tour;

// Our stack makes a five, or lands on a cell that has a single neighbour in the table, where the
// new stack can only ever meet that one cell. The five cases are tested together on each move, so
// the first move meeting any of them wins.
int32_t completerCinq(const Tour &t) {
    for (int32_t i = 0; i < t.liste.nombre; ++i) {
        const uint8_t o = t.liste.coups[i].origine, d = t.liste.coups[i].destination;
        const Colonne co = t.position.colonnes[o], cd = t.position.colonnes[d];
        const bool notre = t.notre(o);
        if ((co.hauteur == 4 && notre) || (co.hauteur == 1 && notre && cd.hauteur == 4) ||
            (co.hauteur == 2 && notre && cd.hauteur == 3) ||
            (co.hauteur == 3 && notre && cd.hauteur == 2) || (getVoisins(d).nombre == 1 && notre))
            return i;
    }
    return AUCUN;
}

// Two opponent stacks merged into one of height 2 or 3: the opponent loses a stack and gets no
// five out of it.
int32_t fusionnerAdverses(const Tour &t) {
    for (int32_t i = 0; i < t.liste.nombre; ++i) {
        const Coup c = t.liste.coups[i];
        if (!t.notre(c.origine) && !t.notre(c.destination) && t.somme(c) < 4) return i;
    }
    return AUCUN;
}

// Our stack put on an opponent stack, whatever the heights: the opponent loses a stack.
int32_t couvrirAdverse(const Tour &t) {
    for (int32_t i = 0; i < t.liste.nombre; ++i) {
        if (t.notreSurAdverse(t.liste.coups[i])) return i;
    }
    return AUCUN;
}

constexpr commun::Regle<Tour> REGLES[] = {{completerCinq}, {fusionnerAdverses}, {couvrirAdverse}};

} // namespace

extern "C" void choisirCoup(Position position, ListeCoups liste) {
    const int32_t i = commun::jouerPremiere(Tour{position, liste}, REGLES);
    // The move played is announced once recorded, with its cells.
    if (i != AUCUN)
        printf("On choisit le coup %d : %d -> %d \n", i, liste.coups[i].origine,
               liste.coups[i].destination);
}
