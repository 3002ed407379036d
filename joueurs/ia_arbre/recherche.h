// The search behind minimax, with what the tests and the benchmark look at: the move generator
// and the count of nodes visited.
#pragma once

#include "arbre.h"

#include <cstdint>

// Hidden: the search is the player's own business, not part of what its program exports.
#pragma GCC visibility push(hidden)
namespace arbre {

// Starting values: a maximising node begins at PIRE_MAX, a minimising one at PIRE_MIN, and a
// node without a legal move keeps its starting value.
inline constexpr int32_t PIRE_MAX = -10000;
inline constexpr int32_t PIRE_MIN = 10000;

// The legal moves of a node, without the zeroed tail of a ListeCoups.
struct Coups {
    int32_t nombre;
    Coup coups[MAX_COUPS];
};

// The neighbour table, copied once per search.
struct Voisinage {
    Voisins cases[NB_COLONNES];
};
Voisinage lireVoisinage();

// The moves of getCoupsLegaux, in its order.
void genererCoups(const Voisinage &voisinage, const Position &position, Coups &coups);

struct Compteurs {
    uint64_t noeuds = 0; // every position searched or scored, the root included
};

// The search depth for a node with that many legal moves: the more moves, the shallower. These
// bounds are what keep a turn short.
constexpr uint8_t profondeurPour(int32_t nombre) {
    if (nombre > 60) return 3;
    if (nombre > 25) return 5;
    return 7;
}

// minimax, counting what it visits.
CoupEvalue rechercher(uint8_t couleur, uint8_t profondeur, const Position &position,
                      Compteurs &compteurs);

} // namespace arbre
#pragma GCC visibility pop
