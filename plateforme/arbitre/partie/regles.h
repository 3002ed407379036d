// The rules as the referee asks them of moves it did not choose: whether a move is legal, and
// where moves played from a position lead. Openings read from a suite, recorded games and the
// game being refereed all ask them here.
#pragma once

#include "vaskor.h"

#include <vector>

namespace arbitre {

// Whether the move (origin and destination) is among the legal moves of the position.
bool estLegal(const Position &position, const Coup &coup);

// The position after the opening's moves, played in order from depart: where the players take
// over. The moves are not checked: they were when the opening was read or drawn.
Position apresOuverture(const Position &depart, const std::vector<Coup> &coups);

} // namespace arbitre
