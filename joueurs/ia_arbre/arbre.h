/* The minimax player: a search of the game tree to a depth set by the number of legal moves, the
   leaves scored by counting stacks. Usable from C and from C++. */
#ifndef VASKOR_IA_ARBRE_H
#define VASKOR_IA_ARBRE_H

#include "vaskor.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The result of a search: the index of the chosen move in the node's legal-move list (-1 when no
   move was kept) and the minimax value of the node. */
typedef struct CoupEvalue {
    int32_t indice;
    int32_t valeur;
} CoupEvalue;

/* The minimax value of `position` searched `profondeur` moves deep for `couleur`, and the first
   move in list order that reaches it. */
CoupEvalue minimax(uint8_t couleur, uint8_t profondeur, Position position);

/* Stack count for `couleur`: +1 per cell it tops, -5 per other stack of 5, -1 per other cell
   (empty ones included). Always between -240 and 48. */
int32_t eval(uint8_t couleur, Position position);

#ifdef __cplusplus
}
#endif

#ifdef __cplusplus
#include <cstddef>
static_assert(sizeof(CoupEvalue) == 8 && offsetof(CoupEvalue, valeur) == 4);
#else
_Static_assert(sizeof(CoupEvalue) == 8, "CoupEvalue layout");
#endif

#endif
