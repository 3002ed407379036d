// The strong player on a board other than the standard one (a test host's own table, say): its
// fast board does not apply there, so it falls back to the library, one move deep.
#pragma once

#include "vaskor.h"

#include <cstdint>

#pragma GCC visibility push(hidden)
namespace fort {

// Whether the host's neighbour table (topologie) is the standard board's.
bool tableStandard();

// The move of the list that leaves the mover the most stacks more than the other side, the first
// such in list order; -1 for an empty list.
int32_t coupDeRepli(const Position &position, const ListeCoups &liste);

} // namespace fort
#pragma GCC visibility pop
