// The search behind minimax, with what the tests and the benchmark look at: the move generator
// and the count of nodes visited.
#pragma once

#include "ia_arbre.h"

#include <cstdint>

namespace [[gnu::visibility("hidden")]] arbre {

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

// minimax, counting what it visits.
CoupEvalue rechercher(uint8_t couleur, uint8_t profondeur, const Position &position,
                      Compteurs &compteurs);

} // namespace gnu::visibility("hidden")]]arbre
