// Neighbour queries and the starting position: both read from outside the library.
#include "vaskor.h"

// All zero from load to unload; a host that defines its own takes its place.
Position positionInitiale = {};

namespace {
// A cell number of 48 or more comes from outside; it has no neighbours rather than reading past
// the table.
bool surLePlateau(uint8_t cellule) {
    return cellule < NB_COLONNES;
}
} // namespace

uint8_t nbVoisins(uint8_t cellule) {
    return surLePlateau(cellule) ? topologie[cellule].nombre : 0;
}

Voisins getVoisins(uint8_t cellule) {
    if (!surLePlateau(cellule)) return Voisins{};
    return topologie[cellule];
}

// Read through the symbol, not a local alias, so that an interposed definition is the one copied.
Position getPositionInitiale(void) {
    return positionInitiale;
}
