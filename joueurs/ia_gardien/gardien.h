/* ia_gardien's own checks, callable from C. Positions and lists are taken by value, as the host
   hands them over. */
#ifndef IA_GARDIEN_H
#define IA_GARDIEN_H

#include "vaskor.h"

#ifdef __cplusplus
extern "C" {
#endif

/* How many of the record's first nombre cells are occupied in the position. */
VASKOR_API int CompterVoisins(Voisins voisins, Position position);

/* The index of the move that counters the isolation of an opponent stack with a single occupied
   neighbour, or -1. Prints what it finds. */
VASKOR_API int ContrerIsolement(Position position, ListeCoups coups);

/* 1 when no occupied neighbour of the destination of the other colour could complete the new
   stack to exactly five and at least one neighbour raises no concern; else 0. */
VASKOR_API int ControlVoisin(uint8_t origine, uint8_t destination, Position position);

/* 1 when the origin has an occupied neighbour with at least two cells in the neighbour table. */
VASKOR_API int ControlIsolement(uint8_t origine, uint8_t destination, Position position);

#ifdef __cplusplus
}
#endif

#endif
