// The strong player's search: iterative deepening of a negamax alpha-beta with principal variation
// search, a transposition table, late move reductions, and moves ordered by the table's move,
// killer moves and a history of cut-offs. Values are those of analyse.h: hundredths of a stack, or
// a won or lost game as ANALYSE_GAGNE minus the moves to its end.
//
// Why the result can be proven. Every move merges two live stacks (plateau_fort.h), so a position
// with v live stacks ends within v-1 moves. An iteration whose depth reaches that bound at the
// root sees the end of every line, and its value is the game's: a table entry is only used at a
// depth at least the one asked, which is then also at least that node's own bound, so it too was
// searched to the end. Late quiet moves are searched shallower first (late move reductions) only
// at nodes searched short of their own bound, so a node searched to its end has every move
// searched to its end. There is no null move: a side may be forced to spoil its own position, and
// passing is not a move here.
#pragma once

#include "analyse.h"
#include "plateau_fort.h"
#include "table.h"

#include <cstdint>

#pragma GCC visibility push(hidden)
namespace fort {

inline constexpr int32_t GAGNE = ANALYSE_GAGNE;
inline constexpr int32_t SEUIL_GAGNE = ANALYSE_GAGNE_SEUIL;
inline constexpr int32_t INFINI = GAGNE + 1;
inline constexpr int PLIS_MAX = NB_COLONNES; // a game never lasts that long from any position

// When the root's bound on the moves left is at most this, the search goes on deepening until its
// time is up, rather than stopping when the next iteration looks too long to finish: that one may
// prove the result. Measured with bench_fort --finales: positions 14 moves from the end are proven
// in 40 ms on average, 16 moves in half a second.
inline constexpr int SEUIL_FINALE = 14;

struct Limites {
    int32_t profondeurMax;      // moves; 0 or less: up to the end of the game
    int64_t budgetNs;           // wall time from `debutNs`; 0 or less: none
    int64_t debutNs;            // when the turn started (horloge())
    bool pleineLargeur = false; // no reductions: the value is exactly the depth-limited minimax
};

struct Resultat {
    bool aUnCoup;       // false only when the position has no legal move
    CoupFort coup;      // best move of the last iteration completed (or improved on since)
    int32_t indice;     // its index in the list of legal moves
    int32_t valeur;     // value of the last iteration completed
    int32_t profondeur; // its depth
    bool prouve;        // that iteration reached the end of every line
    int8_t resultat;    // when prouve: +1 win, 0 draw, -1 loss for the side to move
    uint64_t noeuds;    // positions visited
};

// Called after every iteration completed, with the result so far.
using Rappel = void (*)(const Resultat &resultat, void *donnees);

// Wall time in nanoseconds (CLOCK_MONOTONIC).
int64_t horloge();

// The moves left at most: live stacks minus one, or 0.
int bornePlis(const Plateau &p);

// Searches p within the limits, with the table given (emptied first).
Resultat chercher(const Plateau &p, const Limites &limites, Table &table, Rappel rappel = nullptr,
                  void *donnees = nullptr);

} // namespace fort
#pragma GCC visibility pop
