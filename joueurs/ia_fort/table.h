// The transposition table: positions already searched, by hash, with their value, the kind of
// bound it is, the depth it was searched to and the best move found.
//
// It is a fixed-size record, not heap memory: the player keeps it on choisirCoup's stack. 2^17
// entries of 16 bytes are 2 MiB, a quarter of the default 8 MiB stack of the main thread (where
// the host calls choisirCoup), which leaves the recursion (at most 38 moves deep, a few KiB each)
// far from the limit. A game lasts at most 38 moves from a position of 48 stacks, and a turn
// visits some hundreds of thousands of nodes: more entries would rarely be reused.
#pragma once

#include "plateau_fort.h"

#include <cstdint>

#pragma GCC visibility push(hidden)
namespace fort {

enum Borne : uint8_t { AUCUNE = 0, EXACTE = 1, INFERIEURE = 2, SUPERIEURE = 3 };

struct Entree {
    uint64_t cle;
    int16_t valeur;
    uint8_t profondeur;
    uint8_t borne; // Borne; AUCUNE for an empty slot
    CoupFort coup; // origine == destination: no move
    uint8_t reserve[2];
};
static_assert(sizeof(Entree) == 16);

inline constexpr int BITS_TABLE = 17;
struct Table {
    Entree entrees[1 << BITS_TABLE];
};
static_assert(sizeof(Table) == 2 * 1024 * 1024);

inline Entree &place(Table &t, uint64_t cle) {
    return t.entrees[cle & ((uint64_t(1) << BITS_TABLE) - 1)];
}

} // namespace fort
#pragma GCC visibility pop
