// The exhaustive minimax, written plainly from the player's description: every move of every node
// is played with the library and searched, nothing is cut. The fast search must agree with it on
// every input; the benchmark times the two side by side.
#pragma once

#include "arbre.h"

#include <cstdint>

namespace reference {

struct Compte {
    uint64_t noeuds = 0;          // every position searched or scored, the root included
    uint64_t sansCoup = 0;        // nodes searched deeper that had no legal move
    uint64_t limite = UINT64_MAX; // past this many nodes the search gives up
    bool abandon() const { return noeuds > limite; }
};

// The stack count, cell by cell.
int32_t compterPiles(uint8_t couleur, const Position &position);

// The search; when it gives up (compte.abandon()), its result means nothing.
CoupEvalue minimax(uint8_t couleur, uint8_t profondeur, const Position &position, Compte &compte);

} // namespace reference
