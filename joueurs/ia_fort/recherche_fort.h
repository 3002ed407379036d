// The strong player's search: iterative deepening of a negamax alpha-beta with principal variation
// search, a transposition table, late move reductions, and moves ordered by the table's move,
// killer moves and a history of cut-offs. Values are those of analyse.h: hundredths of a stack, or
// a won or lost game as ANALYSE_GAGNE minus the moves to its end.
//
// Why the result can be proven. A position ends within bornePlis moves (plateau_fort.h), and
// every move lowers that bound by one at least. An iteration whose depth reaches the bound at the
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
// prove the result. Measured with bench_fort --finales: positions bound to 10 moves are proven in
// 70 ms on average, 12 moves in over a second.
inline constexpr int SEUIL_FINALE = 10;

// The bound under which issueSeule tries the proof, after the first SEUIL_ISSUE_PROFONDEUR
// iterations have ordered the moves. Measured with bench_fort --finales, this threshold raised
// for the purpose: the result alone is proven in 9 ms on average 10 moves from the end (the exact
// value in 70), in 13 ms 11 moves from the end (260), in 170 ms 12 moves from the end (1500): at
// 12 the proof would mostly not finish within half the default budget.
inline constexpr int SEUIL_ISSUE = 11;
inline constexpr int SEUIL_ISSUE_PROFONDEUR = 3;

struct Limites {
    int32_t profondeurMax;      // moves; 0 or less: up to the end of the game
    int64_t budgetNs;           // wall time from `debutNs`; 0 or less: none
    int64_t debutNs;            // when the turn started (horloge())
    bool pleineLargeur = false; // no reductions: the value is exactly the depth-limited minimax
    // Once the bound on the moves left is at most SEUIL_ISSUE, prove whether the game is won,
    // drawn or lost rather than by how many moves: a search with the narrowest window around a
    // draw, where a line ends once the stacks decide the result (issueAcquise), many times faster.
    // The value is then GAGNE minus the bound for a win or a loss (the game ends within that many
    // moves), and the move played wins or draws as the result says; in a lost game it is the
    // last iteration's. When the proof does not finish in half the budget, the rest of the time
    // goes on deepening, and the move is that search's.
    bool issueSeule = false;
    // The hand-written evaluation (evaluerManuelle) rather than the learned one.
    bool manuelle = false;
    // Positions visited at most, as a budget that gives the same result on every run (the
    // programs that gather games to learn from); 0 or less: none.
    int64_t noeudsMax = 0;
};

struct Resultat {
    bool aUnCoup;       // false only when the position has no legal move
    CoupFort coup;      // best move of the last iteration completed (or improved on since)
    int32_t indice;     // its index in the list of legal moves
    int32_t valeur;     // value of the last iteration completed
    int32_t profondeur; // its depth
    bool prouve;        // that iteration reached the end of every line
    bool auPlus;        // proven by issueSeule: the game ends within GAGNE - |valeur| moves
    int8_t resultat;    // when prouve: +1 win, 0 draw, -1 loss for the side to move
    uint64_t noeuds;    // positions visited
};

// Called after every iteration completed, with the result so far.
using Rappel = void (*)(const Resultat &resultat, void *donnees);

// Wall time in nanoseconds (CLOCK_MONOTONIC).
int64_t horloge();

// Searches p within the limits, with the table given (emptied first).
Resultat chercher(const Plateau &p, const Limites &limites, Table &table, Rappel rappel = nullptr,
                  void *donnees = nullptr);

} // namespace fort
#pragma GCC visibility pop
