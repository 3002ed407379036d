/* ia_isoleur's own helpers, callable from C. Positions and lists are taken by value, as the host
   hands them over. */
#ifndef IA_ISOLEUR_H
#define IA_ISOLEUR_H

#include "vaskor.h"

#ifdef __cplusplus
extern "C" {
#endif

/* 1 when the move at that index gives the opponent a five, after writing "Coup cadeaux";
   else 0, silently. */
VASKOR_API int VerifCoup(int index, Position position, ListeCoups coups);

/* Records, through ecrireIndexCoup, every listed move from origine to destination. */
VASKOR_API void bouclefor(int destination, int origine, ListeCoups coups);

#ifdef __cplusplus
}
#endif

#endif
