// The arena's matchmaking: which two versions play the next pairing (both colours of one opening,
// two games), so that games go where they tell the most.
//
// In the league, from the current ratings (rapports/notation.h):
// - A new version plays first: while some version's ecart is above the bound, the one with the
//   largest plays, against an opponent of close rating, drawn among the `plusProches` nearest
//   in rating, taken from the established versions (ecart within the bound) when there are any.
//   Its rating moves with each pairing and its opponents follow it, so it finds its level in a
//   few pairings. A version that wins or loses everything has an ecart that no number of games
//   brings under the bound (the games against weaker or stronger versions tell ever less): it
//   stops being new after `partiesNouveau` games, so that it does not take every game.
// - Otherwise a pair of versions is drawn, with the weight
//       (ecart_a^2 + ecart_b^2) * exp(-(elo_a - elo_b)^2 / (2 voisinage^2)).
//   The first factor is the variance of their difference, which their games shrink; the second
//   makes a pair of distant ratings rare, since its games are foregone (a 400 Elo gap already
//   gives a game less than 40% of the information of a game between equals) and say nothing
//   about the order of the leaderboard, which the close pairs decide.
//
// In a gauntlet, one candidate plays a fixed set of opponents in turn, and today's sequential
// test (series/sprt.h) on its pairs against the whole set says when to stop.
//
// The draws take raw numbers from the generator the caller seeds (no std:: distribution, whose
// numbers differ between standard libraries): one seed, one sequence of pairings, everywhere.
// Arguments outside the contracts below are faults in the caller: std::invalid_argument.
#pragma once

#include "partie/modele.h"
#include "rapports/notation.h"
#include "rapports/paires.h"
#include "series/sprt.h"

#include <optional>
#include <random>
#include <string>
#include <vector>

namespace arbitre {

// A version that can be scheduled, with its rating.
struct Candidat {
    int id;
    Note note;
};

// The two versions of a pairing: `a` is the new version, or the gauntlet's candidate, or the
// first of the two in the candidates' order.
struct Paire {
    int a, b;
};

struct ReglesAppariement {
    double borneEcart = 50;   // Elo: a version above it is still new
    double voisinage = 200;   // Elo: how close "close ratings" are
    int plusProches = 3;      // a new version's opponent is drawn among this many nearest
    int partiesNouveau = 200; // games after which a version is no longer new, whatever its ecart
};

// Whether this version plays first.
bool estNouveau(const Note &note, const ReglesAppariement &regles);

// The next pairing; nullopt with fewer than two candidates. Ids are distinct; the rules have
// borneEcart >= 0, voisinage > 0, plusProches >= 1.
std::optional<Paire> choisirPaire(const std::vector<Candidat> &candidats,
                                  const ReglesAppariement &regles, std::mt19937_64 &alea);

// One candidate against a fixed set: the opponent with the fewest games against it (ties: the
// first). partiesContre is in the same order as adversaires; the set holds at least one version
// other than the candidate (the candidate itself, if listed, is passed over).
Paire paireDeGauntlet(int candidat, const std::vector<int> &adversaires,
                      const std::vector<int> &partiesContre);

enum class Conclusion { continuer, h1Acceptee, h0Acceptee };

struct VerdictGauntlet {
    Conclusion conclusion = Conclusion::continuer;
    EtatSprt etat; // the ratio, its bounds, the Elo with its interval, the LOS
};

// The sequential test of the candidate against the set, on its pairs against all of them: H1 is
// "the candidate is elo1 stronger than the set's average opponent". The figures are evaluerSprt's.
VerdictGauntlet verdictGauntlet(const Hypotheses &h, const Pentanomial &paires);

// The candidate's pairs against each version of the set, from the records, summed.
Pentanomial pairesContre(const std::vector<Partie> &parties, const std::string &candidat,
                         const std::vector<std::string> &adversaires);

// Adds one pair where the candidate took `points` (0, 0.5, 1, 1.5 or 2).
void ajouterPaire(Pentanomial &paires, double points);

} // namespace arbitre
