// What one cell adds to the stack count of eval, shared by eval and by the search, which keeps the
// count up to date move by move instead of recounting the 48 cells at every leaf.
#pragma once

#include "vaskor.h"

#include <cstdint>

// Hidden: the search is the player's own business, not part of what its program exports.
#pragma GCC visibility push(hidden)
namespace arbre {

constexpr int32_t apport(uint8_t couleur, Colonne c) {
    if (c.sommet == couleur) return 1;
    if (c.hauteur == HAUTEUR_MAX) return -5;
    return -1; // a lone stack of the other colour, or an empty cell
}

} // namespace arbre
#pragma GCC visibility pop
