// ia_glouton: three passes over the move list, each with its own test. A pass plays the first move
// that passes its test; a later pass runs only when the earlier ones found nothing, and when none
// does the turn is left without a move.
#include "hote.h"
#include "vaskor.h"

#include <cstdint>
#include <cstdio>

namespace {

constexpr int32_t AUCUN = -1;

// Our stack makes a five, or lands on a cell that has a single neighbour in the table, where the
// new stack can only ever meet that one cell. The five cases are tested together on each move, so
// the first move meeting any of them wins.
int32_t completerCinq(const Position &p, const ListeCoups &l) {
    for (int32_t i = 0; i < l.nombre; ++i) {
        const uint8_t d = l.coups[i].destination;
        const Colonne co = p.colonnes[l.coups[i].origine], cd = p.colonnes[d];
        const bool notre = co.sommet == p.tour;
        if ((co.hauteur == 4 && notre) || (co.hauteur == 1 && notre && cd.hauteur == 4) ||
            (co.hauteur == 2 && notre && cd.hauteur == 3) ||
            (co.hauteur == 3 && notre && cd.hauteur == 2) || (getVoisins(d).nombre == 1 && notre))
            return i;
    }
    return AUCUN;
}

// Two opponent stacks merged into one of height 2 or 3: the opponent loses a stack and gets no
// five out of it.
int32_t fusionnerAdverses(const Position &p, const ListeCoups &l) {
    for (int32_t i = 0; i < l.nombre; ++i) {
        const Colonne co = p.colonnes[l.coups[i].origine], cd = p.colonnes[l.coups[i].destination];
        if (co.sommet != p.tour && cd.sommet != p.tour && co.hauteur + cd.hauteur < 4) return i;
    }
    return AUCUN;
}

// Our stack put on an opponent stack, whatever the heights: the opponent loses a stack.
int32_t couvrirAdverse(const Position &p, const ListeCoups &l) {
    for (int32_t i = 0; i < l.nombre; ++i) {
        const Colonne co = p.colonnes[l.coups[i].origine], cd = p.colonnes[l.coups[i].destination];
        if (cd.sommet != p.tour && co.sommet == p.tour) return i;
    }
    return AUCUN;
}

// The move is recorded first, then announced on one line.
void jouer(const ListeCoups &l, int32_t i) {
    ecrireIndexCoup(i);
    printf("On choisit le coup %d : ", i);
    printf("%d -> %d \n", l.coups[i].origine, l.coups[i].destination);
}

} // namespace

extern "C" void choisirCoup(Position position, ListeCoups liste) {
    int32_t i = completerCinq(position, liste);
    if (i == AUCUN) i = fusionnerAdverses(position, liste);
    if (i == AUCUN) i = couvrirAdverse(position, liste);
    if (i != AUCUN) jouer(liste, i);
}
