/* ia_motifs: the pattern-scoring player. It asks libtarvel to score every cell under three
   patterns and plays the best pattern's move for one of its best cells. Usable from C and C++. */
#ifndef IA_MOTIFS_H
#define IA_MOTIFS_H

#include "tarvel.h"

#ifdef __cplusplus
extern "C" {
#endif

enum { NB_PATTERNS = 3 };

typedef ScoredMove (*ScoreMaker)(PatternContext *context, StackInfo info);

/* The score function of each pattern: 0 Random, 1 Castle, 2 Deadly. */
extern const ScoreMaker decisionPattern[NB_PATTERNS];

#ifdef __cplusplus
}
#endif

#endif
