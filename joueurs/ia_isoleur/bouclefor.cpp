#include "hote.h"
#include "isoleur.h"

// Provisional choices: each call replaces the previous one, and the turn's last call counts.
// The whole list is scanned; a list of legal moves holds each move once.
void bouclefor(int destination, int origine, ListeCoups coups) {
    for (int32_t m = 0; m < coups.nombre; ++m)
        if (coups.coups[m].origine == origine && coups.coups[m].destination == destination)
            ecrireIndexCoup(m);
}
