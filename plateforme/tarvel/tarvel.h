/* libtarvel: the pattern scores that ia_motifs asks for. For one cell of a position, tarvel_Ui
   describes the stack, and each score function proposes one legal move from or onto that cell with
   a score, higher being better. A cell with no legal move from or onto it scores TARVEL_HORS_JEU,
   below -2, so that the player can never take it as a target. The library keeps no state,
   allocates nothing and prints nothing. Usable from C and from C++. */
#ifndef TARVEL_H
#define TARVEL_H

#include "vaskor.h"

#include <stdint.h>

#if defined(__GNUC__)
#define TARVEL_API __attribute__((visibility("default")))
#else
#define TARVEL_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* What a turn hands to every score function: the position received and the player's colour. */
typedef struct PatternContext {
    Position position; /* bytes 0 to 96 */
    uint8_t color;     /* byte 97: the colour of the player who asks */
} PatternContext;

/* One cell as tarvel_Ui sees it. The player reads only color; it hands the record back to the
   score functions unchanged, and they take the cell from it. */
typedef struct StackInfo {
    uint8_t cell;       /* 0: the cell described */
    uint8_t height;     /* 1 */
    uint8_t occupied;   /* 2: neighbours holding a stack */
    uint8_t live;       /* 3: neighbours it could be stacked with */
    uint8_t unused[4];  /* 4 to 7 */
    uint8_t color;      /* 8: top colour, as the position has it */
    Voisins neighbours; /* 9 to 17: the cell's entry of the neighbour table */
    uint8_t unused2[2]; /* 18, 19 */
} StackInfo;

/* The move a pattern proposes for a cell, and what it is worth to that pattern. */
typedef struct ScoredMove {
    Coup move;         /* bytes 0, 1 */
    uint8_t unused[2]; /* bytes 2, 3 */
    int32_t score;     /* bytes 4 to 7 */
} ScoredMove;

/* The score of a cell with no legal move from or onto it. */
enum { TARVEL_HORS_JEU = -3 };

TARVEL_API StackInfo tarvel_Ui(Position position, uint8_t cell);

TARVEL_API ScoredMove scoreMakerRandom(PatternContext *context, StackInfo info);
TARVEL_API ScoredMove scoreMakerCastle(PatternContext *context, StackInfo info);
TARVEL_API ScoredMove scoreMakerDeadlyLoneliness(PatternContext *context, StackInfo info);

#ifdef __cplusplus
}
#endif

#ifdef __cplusplus
#include <cstddef>
static_assert(sizeof(PatternContext) == 98 && offsetof(PatternContext, color) == 97);
static_assert(sizeof(StackInfo) == 20 && offsetof(StackInfo, color) == 8 &&
              offsetof(StackInfo, neighbours) == 9);
static_assert(sizeof(ScoredMove) == 8 && offsetof(ScoredMove, score) == 4);
#else
_Static_assert(sizeof(PatternContext) == 98, "PatternContext layout");
_Static_assert(sizeof(StackInfo) == 20, "StackInfo layout");
_Static_assert(sizeof(ScoredMove) == 8, "ScoredMove layout");
#endif

#endif
