// The arena beyond one machine: its games handed to Slurm in batches. The arena chooses a batch
// of pairings as it would choose them for its own workers, writes their orders in
// lots/lot-K.jsonl (K counts the batches), and submits one job array that plays them in shares:
// task I of S plays every S-th order into lots/lot-K-I-sur-S.jsonl, as tournoi --tranche plays
// a share. The arena's folder must be seen by every node at the same path (a shared folder): the
// orders, the uploaded players and the records live there; the built-in players are the
// installation's own, on each node. A task run again (requeued) skips the games already in its
// file. The arena imports each share's records as they grow, with the marks that import every
// game exactly once, and keeps two batches under way.
#pragma once

#include "arene/arene.h"
#include "arene/base.h"
#include "arene/guide.h"

#include <string>

namespace arbitre {

// Plays share o.jeu.tranche of o.jeu.tranches of batch o.lot (a task of the job array).
Erreur jouerLot(const OptionsArene &o);

// The arena's loop when Slurm plays its games: until interrupted (or o.partiesMax games
// recorded, and the batches under way then ended), submits batches, imports what they record,
// checks new versions here, and fits the ratings again. Games a stop leaves under way are
// imported at the next start.
Erreur jouerSurSlurm(const OptionsArene &o, Base &base, Guide &guide);

} // namespace arbitre
