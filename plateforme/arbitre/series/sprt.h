// The sequential probability ratio test of one player against another, on pairs of games: both
// colours of one opening make a pair, and the pair's score (0, ½, 1, 1½ or 2 points for the first
// player) is the unit of the pentanomial model. Elo is the logistic Elo of the score:
// E = -400 log10(1/s - 1).
#pragma once

#include "rapports/paires.h"

#include <string>
#include <vector>

namespace arbitre {

struct Hypotheses {
    double elo0 = 0, elo1 = 5;        // H0: the first player is elo0 stronger; H1: elo1
    double alpha = 0.05, beta = 0.05; // the errors allowed: H1 taken when H0 holds, and back
};

struct EtatSprt {
    double llr = 0, bas = 0, haut = 0;       // the ratio and its bounds
    double elo = 0, eloBas = 0, eloHaut = 0; // estimate and 95% interval
    double los = 0.5;                        // likelihood of superiority
    int decision = 0;                        // -1: H0 accepted, +1: H1 accepted, 0: go on
};

// The test's state after these pairs.
EtatSprt evaluerSprt(const Pentanomial &p, const Hypotheses &h);

// One line: LLR, bounds, Elo with its interval, LOS, the pentanomial counts.
std::string decrireSprt(const Pentanomial &p, const EtatSprt &b);

// The hypotheses in words, as the record file's settings and the test's first line say them.
std::string hypothesesEnMots(const Hypotheses &h);

} // namespace arbitre
