// The arena's ratings: one Bradley-Terry model fitted on every game played, each rating with its
// standard error.
//
// The model. Version i has a strength r_i on the Elo scale; it scores against version j, on
// average, P(r_i - r_j) = 1 / (1 + 10^(-(r_i - r_j) / 400)). A draw counts as half a win for each
// side: the model then has one parameter per version and no draw rate, and a pair's games reduce
// to the points each side took. The games are first summed into one count per pair of versions,
// so that a fit costs a pass over the pairs (at most n(n-1)/2) whatever the number of games.
//
// The prior. Each strength is given a Gaussian prior N(0, ECART_A_PRIORI^2) (1000 Elo: its
// curvature is an eighth of one even game's). It is what keeps a version that won or lost every
// game at a finite rating, and it gives every version, even one with no game or a group of versions
// that never met the others, an invertible information matrix. A Gaussian rather than virtual draws
// against the mean: its gradient sums to -sum(r) / s^2 while the games' gradients cancel in
// pairs, so at the fit's optimum the ratings' mean is 0 by itself, and its curvature is a
// constant that does not depend on where the rating lies.
//
// The fit. The log-posterior is strictly concave: Newton's method from all ratings 0, each step
// halved until the posterior rises, until a step moves no rating by more than some 2e-5 Elo;
// Newton's convergence being quadratic, the last step leaves an error far below 1e-9 Elo. Only
// the versions that played are fitted (a dense information matrix, m^3 / 6 per step for m of
// them): 100 versions and 100 000 games take a few milliseconds.
//
// The standard errors. The inverse of the observed information (minus the log-posterior's
// Hessian) at the optimum is the ratings' covariance S. A rating is shown against the field: the
// reported elo is r_i minus the mean of the versions that played (the mean of all is then 0 as
// well, since a version with no game is shown at 0), and its ecart is the standard deviation
// of that difference, sqrt(S_ii - 2 (S u)_i + u'Su) with u the averaging weights. The common
// level, which the games do not measure, thus drops out; a version with no game adds nothing to
// the field's mean and keeps the prior's ecart (with the mean's own uncertainty, s^2 / m for m
// versions that played, all connected). A version that has played, however little, is in the
// mean, and while its rating is uncertain every other ecart is a little larger (by its variance
// / m^2, in quadrature).
//
// Determinism. The pairs are summed in a fixed order (sorted by versions, then by counts) before
// the fit, so the same games in any order and in any grouping give the same figures.
//
// The arguments are the caller's: a version out of 0..n-1, or a count negative or not finite,
// is a fault in the caller and throws std::invalid_argument saying which, before any work.
#pragma once

#include <cstddef>
#include <vector>

namespace arbitre {

// The prior's standard deviation, in Elo: the ecart of a version with no game.
inline constexpr double ECART_A_PRIORI = 1000;

// The games between two versions, a < b (an entry with a > b is read with its sides swapped;
// a version against itself measures nothing and counts nowhere).
struct ResultatPaire {
    int a, b;
    double gainsA, nulles, gainsB;
};

struct Note {
    double elo = 0;    // against the field's mean
    double ecart = 0;  // its standard error, in Elo
    int parties = 0;   // games played (against other versions)
    double points = 0; // its score in them: wins + draws / 2
};

// The ratings of versions 0..n-1 from these games.
std::vector<Note> ajusterNotes(size_t n, const std::vector<ResultatPaire> &paires);

// Adds one game to the pairs' counts: yellow against red, scoreJaune 1, 0.5 or 0. Pairs built by
// this function alone stay sorted by (a, b), one entry per pair of versions, whatever the order
// the games come in. A game of a version against itself is left out; a negative version or
// another score throws std::invalid_argument and changes nothing.
void ajouterResultat(std::vector<ResultatPaire> &paires, int jaune, int rouge, double scoreJaune);

// Half the width of the 95% interval.
inline double intervalle95(const Note &n) {
    return 1.96 * n.ecart;
}

} // namespace arbitre
