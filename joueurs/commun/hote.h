/* What passes between a player program and its host. The host owns main, calls choisirCoup when the
   player is to move and takes the index of the chosen move through ecrireIndexCoup (the last call
   of a turn counts; no call means no move). Usable from C and from C++. */
#ifndef VASKOR_HOTE_H
#define VASKOR_HOTE_H

#include "vaskor.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Provided by the player program, exported by name. */
VASKOR_API void choisirCoup(Position position, ListeCoups liste);

/* Provided by the host: records the index, into the list given, of the move the player wants. */
VASKOR_API void ecrireIndexCoup(int32_t index);

/* The clock of the player to move, as the referee counted it when this turn was sent, in
   milliseconds: resteMs is the time left on its game clock (-1 when the game has no clock),
   incrementMs what the clock gains after each move, parCoupMs the most this answer may take,
   whichever of the clock and a fixed limit per move is shorter (-1: no limit). An answer that
   arrives later loses the game on time. Meaningful during choisirCoup; outside it, all -1 and 0. */
typedef struct Pendule {
    int32_t resteMs;
    int32_t incrementMs;
    int32_t parCoupMs;
} Pendule;
VASKOR_API Pendule lirePendule(void);

/* The arguments the player program was started with that are not the host's own, in order:
   argumentJoueur(0) is the first, NULL past the last. The host's options come first on the
   command line (--arbitre-fd FD, --connecter HOTE:PORT, --jeton JETON); everything from the first
   other argument on, or after "--", belongs to the player: "ia_x --arbitre-fd 3 --budget 0.5". */
VASKOR_API const char *argumentJoueur(int32_t i);

#ifdef __cplusplus
}
#endif

#endif
