// The strong player's evaluation: a guess at the final stack difference, in hundredths of a stack,
// from the side to move's point of view.
//
// A stack that can no longer combine with any neighbour is settled: its owner keeps it to the end.
// A live stack may still change hands, so it counts for less. Stacks of five break ties at the end.
#pragma once

#include "plateau_fort.h"

#include <cstdint>

#pragma GCC visibility push(hidden)
namespace fort {

struct Poids {
    int32_t reglee;  // a settled stack
    int32_t vivante; // a live stack
    int32_t cinq;    // a stack of five (settled by nature), on top of its worth as a stack
    int32_t trait;   // having the move
};
inline constexpr Poids POIDS = {100, 45, 4, 0};

int32_t evaluer(const Plateau &p, const Poids &poids = POIDS);

} // namespace fort
#pragma GCC visibility pop
