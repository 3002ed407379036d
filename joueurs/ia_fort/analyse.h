/* The strong player's analysis of a position, for whoever wants more than a move: the referee's
   analysis, tools, tests. The search is the one the player runs in a game, on the standard board.
   Usable from C and from C++. */
#ifndef VASKOR_IA_FORT_ANALYSE_H
#define VASKOR_IA_FORT_ANALYSE_H

#include "vaskor.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Values are in hundredths of a stack, from the point of view of the side to move: +100 is about
   one stack more than the other side at the end. A value beyond +-ANALYSE_GAGNE_SEUIL is a game won
   (positive) or lost (negative): ANALYSE_GAGNE minus the number of moves to the end of the game. */
enum { ANALYSE_GAGNE = 30000, ANALYSE_GAGNE_SEUIL = 29000 };

typedef struct AnalyseFort {
    int32_t valeur;     /* the position's value, in the units above */
    int32_t indice;     /* the best move, an index into getCoupsLegaux(position); -1: no move */
    uint8_t prouve;     /* 1 when the search reached the end of every line: resultat is certain */
    int8_t resultat;    /* when prouve: +1 the side to move wins, 0 draw, -1 it loses */
    int32_t profondeur; /* the depth of the last search completed, in moves */
} AnalyseFort;

/* Searches `position` (on the standard board) by iterative deepening, up to `profondeur` moves
   (0 or less: as deep as the time allows, to the end of the game at most) and for `budgetMs`
   milliseconds of wall time (0 or less: no time limit when a depth is given, one second when
   neither is). Stops early when the result is proven. Prints nothing. A position without a legal
   move answers indice -1, prouve 1 and its result. Uses 2 MiB of the caller's stack. */
VASKOR_API AnalyseFort analyserFort(Position position, int32_t profondeur, int32_t budgetMs);

#ifdef __cplusplus
}
#endif

#ifdef __cplusplus
#include <cstddef>
static_assert(sizeof(AnalyseFort) == 16 && offsetof(AnalyseFort, indice) == 4 &&
              offsetof(AnalyseFort, prouve) == 8 && offsetof(AnalyseFort, resultat) == 9 &&
              offsetof(AnalyseFort, profondeur) == 12);
#else
_Static_assert(sizeof(AnalyseFort) == 16, "AnalyseFort layout");
#endif

#endif
