// Placeholder host, replaced by the real one.
#include "hote.h"
#include "plateau.h"
#include <cstdio>
Voisins topologie[NB_COLONNES] = {};
Position positionInitiale = plateau::POSITION_DEPART;
void ecrireIndexCoup(int32_t) {}
int main() {
    fputs("usage\n", stderr);
    return 2;
}
