// Countering an isolation: an opponent stack with a single occupied neighbour is about to be
// safe for good, so it is covered, or put on that neighbour, before that happens.
#include "gardien.h"

#include <cstdio>

int ContrerIsolement(Position position, ListeCoups coups) {
    uint8_t a = 0, b = 0;
    for (int i = 0; i < NB_COLONNES; ++i) {
        const Colonne c = position.colonnes[i];
        if (c.hauteur == 0 || c.sommet == position.tour) continue;
        const Voisins v = getVoisins(uint8_t(i));
        if (CompterVoisins(v, position) != 1) continue;
        puts("isolement trouvé");
        // The first entry of the record is taken, occupied or not; the last cell found decides.
        const uint8_t x = v.cases[0];
        if (position.colonnes[x].sommet == position.tour) {
            a = x;
            b = uint8_t(i);
        } else {
            a = uint8_t(i);
            b = x;
        }
    }
    if (a == b) {
        puts("pas d'isolement");
        return -1;
    }
    // No line end: when the pair is not in the list, the next message of the turn follows on.
    fputs("ON CONTRE L'ISOLEMENT", stdout);
    for (int32_t k = 0; k < coups.nombre; ++k) {
        if (coups.coups[k].origine == a && coups.coups[k].destination == b) {
            printf(" AVEC %d\n", k);
            return k;
        }
    }
    return -1;
}
