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

#ifdef __cplusplus
}
#endif

#endif
