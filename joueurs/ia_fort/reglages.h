// The strong player's settings, from its own arguments (argumentJoueur), and the time it gives a
// move from them and from the clock the referee sends.
#pragma once

#include "hote.h"

#include <cstddef>
#include <cstdint>

#pragma GCC visibility push(hidden)
namespace fort {

inline constexpr double BUDGET_DEFAUT = 0.1; // seconds a move, when the game has no clock
inline constexpr double BUDGET_MAX = 3600.0;
inline constexpr int NIVEAU_MIN = 1, NIVEAU_MAX = 8; // NIVEAU_MAX: the full player (niveaux.h)

struct Reglages {
    double budgetSecondes = BUDGET_DEFAUT;
    int niveau = NIVEAU_MAX;
    bool evaluationManuelle = false; // the hand-written evaluation rather than the learned one
};

// Reads, from arguments[0..nombre), `--budget SECONDES` (a number above 0 and at most an hour),
// `--niveau N` (an integer from 1 to 8) and `--evaluation manuelle|apprise`, each also written
// --option=VALEUR; the last one given counts. Anything else is refused: false, with the reason
// in French in `message`, and `reglages` untouched.
bool lireReglages(int nombre, const char *const *arguments, Reglages &reglages, char *message,
                  size_t taille);

// Safety margin under the limit of a move: the answer still has to reach the referee.
inline constexpr int64_t MARGE_MS = 25;

// The share of its usual time a move gets, in hundredths, by the bound on the moves left
// (bornePlis): less in the open game, where searching deeper sees little, more where the games
// are decided (from BORNE_MILIEU moves left down to BORNE_FIN), as much near the end, where the
// proof mostly ends early. Over a game the shares come to about the usual time a move.
inline constexpr int BORNE_MILIEU = 24, BORNE_FIN = 12;
inline constexpr int PART_OUVERTURE = 30, PART_MILIEU = 200, PART_FIN = 100;
int partSelonLaPhase(int borne);

// Milliseconds to spend on a move, at `part` hundredths of the usual time. The usual time: with a
// game clock, a twentieth of what is left plus most of the increment; without, the budget. Never
// more than the limit of the move (parCoupMs) less a margin of 25 ms or a tenth of it, whichever
// is more; at least 1.
int64_t tempsPourCoup(const Pendule &pendule, const Reglages &reglages, int part = 100);

} // namespace fort
#pragma GCC visibility pop
