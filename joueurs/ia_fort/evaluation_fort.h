// The strong player's evaluation: a guess at the final stack difference, in hundredths of a stack,
// from the side to move's point of view.
//
// A stack that can no longer combine with any neighbour is settled: its owner keeps it to the end.
// A pair of stacks that can combine only with each other leaves one stack: if both are one side's,
// that side keeps one, as good as settled; if they are one of each, the first side to play there
// keeps its own. Other live stacks may still change hands, so they count for less. Stacks of five
// break ties at the end.
#pragma once

#include "caracteristiques.h"
#include "plateau_fort.h"

#include <cstdint>

#pragma GCC visibility push(hidden)
namespace fort {

struct Poids {
    int32_t reglee;  // a settled stack
    int32_t vivante; // a live stack
    int32_t cinq;    // a stack of five (settled by nature), on top of its worth as a stack
    int32_t trait;   // having the move
    int32_t mixte;   // a pair of one stack of each side, for the side to move
};
// Tuned by self-play, each change kept only when an SPRT of the new build against the old one
// accepted it: a live stack at 0.65 rather than 0.45 was accepted (+53 Elo); a bonus of 0.60
// stack for the side to move, a weight of 0.25 for a stack of five and a live stack at 0.85 were
// rejected, and a live stack at 0.30 lost some 180 Elo. Games between two builds of this player
// are mostly decided by colour, so later weights were measured against ia_paliers, which builds
// stacks of five and wins on them when the stacks are even: over 500 games, a stack of five at
// 0.04 scored 88.8%, at 0.15 88.8%, at 0.30 89.7%, at 0.50 89.5%, at 0.80 89.7%.
inline constexpr Poids POIDS = {100, 65, 50, 0, 30};

// The hand-written evaluation (ia_fort --evaluation manuelle).
int32_t evaluerManuelle(const Plateau &p, const Poids &poids = POIDS);

// The learned evaluation: a weight per feature (caracteristiques.h) for the open game and one for
// the end, blended by the phase. The weights were fitted to the results of games (outils/
// apprentissage: `make apprentissage` writes poids_appris.inc again).
struct PoidsAppris {
    int32_t debut[NB_CARACTERISTIQUES]; // every stack live
    int32_t fin[NB_CARACTERISTIQUES];   // none live
};
inline constexpr PoidsAppris POIDS_APPRIS =
#include "poids_appris.inc"
    ;

// The learned evaluation, the one the player uses.
int32_t evaluer(const Plateau &p, const PoidsAppris &poids = POIDS_APPRIS);

} // namespace fort
#pragma GCC visibility pop
