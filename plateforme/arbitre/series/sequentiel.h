// A test of the first player against the second, played: pairs of games on one opening, a few at
// a time, until the ratio crosses a bound (or the most pairs allowed are played). The record file
// holds the test's settings and games like a tournament's, so that it resumes the same way.
#pragma once

#include "series/preparation.h"
#include "series/tournoi.h"

namespace arbitre {

// Plays the test on the prepared series, one line of its state after each round, and says its
// conclusion; an interruption is said with the way to resume.
Erreur testerSprt(const OptionsTournoi &o, Preparatifs &p);

} // namespace arbitre
