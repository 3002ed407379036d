// Checking a tournament's players before it plays: on a machine about to run a share, a missing
// program or one that cannot start there is said at once, not after hours of other games.
#pragma once

#include "series/tournoi.h"

namespace arbitre {

// Starts each player of the tournament once, as a game would (same sandbox, same limits), waits
// for its greeting, then stops it. One line per player on standard output; plays nothing and
// writes no record. An error names the players that are not ready (a usage error when the
// tournament has too few players; an interruption when interrupted).
Erreur verifierJoueurs(OptionsTournoi options);

// Starts one player as a game would (its sandbox, its limits), waits delaiMs at most for its
// greeting, then stops it: what is wrong ("ne démarre pas : ...", "ne salue pas : ..." with the
// last line of its error output when it ended by itself), or nothing. Its output goes nowhere.
Erreur verifierJoueur(Joueur &joueur, bool bacASable, const Limites &limites, int delaiMs,
                      int interruption);

} // namespace arbitre
