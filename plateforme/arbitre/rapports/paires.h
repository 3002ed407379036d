// Pairs of games: both colours of one opening between the same two players. A pair's score (0,
// ½, 1, 1½ or 2 points for the first player) is what the standings show pair by pair and what
// the sequential test weighs, since it cancels most of what the opening gives one colour.
#pragma once

#include "partie/modele.h"

#include <string>
#include <vector>

namespace arbitre {

// Pairs by the first player's points in them: 0, ½, 1, 1½, 2.
struct Pentanomial {
    long n[5] = {};
    long paires() const { return n[0] + n[1] + n[2] + n[3] + n[4]; }
};

// The pairs of these games of `premier` against `second`: two games on one opening with the
// colours swapped. An opening played several times (few openings to draw from, or none) makes as
// many pairs as it has games in each colour, in the order of the games. A game whose pair is not
// (yet) played counts nowhere.
Pentanomial compterPaires(const std::vector<Partie> &parties, const std::string &premier,
                          const std::string &second);

} // namespace arbitre
