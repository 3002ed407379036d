// Elo of a player relative to the opponents it met, from its results alone, with a 95% margin,
// and the likelihood of superiority. Header only: the standings and the SPRT use it, and the
// tests check its figures directly.
#pragma once

#include <cmath>

namespace arbitre {

// The Elo difference that makes p the expected score: -400 log10(1/p - 1). A score of 0 or 1
// has no finite difference and gives -infinity or +infinity.
inline double eloDepuisScore(double p) {
    if (p <= 0) return -INFINITY;
    if (p >= 1) return INFINITY;
    return -400.0 * std::log10(1.0 / p - 1.0);
}

struct Elo {
    double valeur = 0;        // -infinity when every game was lost, +infinity when all were won
    bool margeConnue = false; // false with fewer than two games, or with every game lost or won
    double marge = 0;         // infinity when the 95% interval reaches a score of 0 or 1
};

// Each game scores 1, 1/2 or 0. The score fraction p is their mean; the margin maps
// p - 1.96 se and p + 1.96 se through eloDepuisScore and keeps half the width, se being the
// standard deviation of the per-game results (taken over these games) divided by the square root
// of their number.
//
// Where the figures stop meaning anything:
// - a single game, or a player that won or lost them all: no spread to measure, so no margin
//   (margeConnue false; shown as "-"), the Elo itself being infinite when all were won or lost;
// - an interval that reaches 0 or 1: the upper or lower Elo is infinite, and so is the margin
//   (shown as "∞"): these games do not bound the strength on that side;
// - games that all ended the same way (all draws): the spread is 0 and so is the margin, which
//   is what these games say, however few they are.
inline Elo estimerElo(int gains, int nulles, int pertes) {
    Elo elo;
    const int n = gains + nulles + pertes;
    if (n == 0) return elo;
    const double p = (gains + 0.5 * nulles) / n;
    elo.valeur = eloDepuisScore(p);
    if (n < 2 || p <= 0 || p >= 1) return elo;
    const double carres = (gains + 0.25 * nulles) / n; // mean of the squared results
    const double ecartType = std::sqrt(std::fmax(0.0, carres - p * p));
    const double demiLargeur = 1.96 * ecartType / std::sqrt(double(n));
    elo.margeConnue = true;
    if (p - demiLargeur <= 0 || p + demiLargeur >= 1)
        elo.marge = INFINITY;
    else
        elo.marge = (eloDepuisScore(p + demiLargeur) - eloDepuisScore(p - demiLargeur)) / 2;
    return elo;
}

// The probability that a quantity estimated as `ecart`, with that standard error, is above zero
// under the normal law: Phi(ecart / erreurType). With no spread, the sign of the estimate decides
// (and an estimate of zero gives one half).
inline double probabilitePositive(double ecart, double erreurType) {
    if (!(erreurType > 0)) return ecart > 0 ? 1 : ecart < 0 ? 0 : 0.5;
    return 0.5 * std::erfc(-ecart / (erreurType * std::sqrt(2.0)));
}

// The likelihood of superiority (LOS) from wins and losses: the probability that the player is the
// stronger, LOS = Phi((W - L) / sqrt(W + L)) = 1/2 (1 + erf((W - L) / sqrt(2 (W + L)))).
// It is the normal law of the score's mean, p - 1/2 = (W - L) / 2n, with the spread it has when
// both are equal (sqrt(W + L) / 2n): draws move neither side and drop out. No decisive game: 1/2.
inline double losDesResultats(int gains, int pertes) {
    return probabilitePositive(double(gains - pertes), std::sqrt(double(gains + pertes)));
}

} // namespace arbitre
