// What the learned evaluation sees of a position: counts of stacks by kind, from the side to
// move's point of view (mine less the other side's, unless said otherwise), and how far the game
// has gone. The same function serves the player and the program that fits the weights
// (outils/apprentissage), so the weights mean the same thing in both.
#pragma once

#include "plateau_fort.h"

#include <cstdint>

#pragma GCC visibility push(hidden)
namespace fort {

enum Caracteristique : int {
    REGLEES,   // settled stacks, stacks of five apart
    CINQ,      // stacks of five (settled by nature)
    PAIRES,    // pairs of stacks of one side's own (each leaves that side one stack)
    MIXTES,    // pairs of one stack of each side (not a difference: the first there keeps its own)
    HAUTEUR_1, // the other live stacks, by height
    HAUTEUR_2, //
    HAUTEUR_3, //
    HAUTEUR_4, //
    SEULES,    // live stacks (pairs apart) that can combine with one stack only
    VERS_CINQ, // live stacks (pairs apart) that one move can make a stack of five
    TRAIT,     // having the move (always 1)
    NB_CARACTERISTIQUES
};

// The phase runs from PHASE_MAX, when every stack is live, down to 0, when none is: the learned
// weights are a blend of those of the open game and those of the end, in that proportion.
inline constexpr int32_t PHASE_MAX = NB_COLONNES;

struct Caracteristiques {
    int32_t valeur[NB_CARACTERISTIQUES];
    int32_t phase; // the live stacks
};

Caracteristiques caracteriser(const Plateau &p);

} // namespace fort
#pragma GCC visibility pop
