// The strong player's own board: the 48 cells as bits of 64-bit masks, one mask per stack height
// and one for the stacks topped yellow, with the heights kept beside them for direct reads.
// It is the standard board only (plateforme/plateau): the player checks at each turn that the
// host's neighbour table is that one before it uses this board.
//
// Why it agrees with the library. Cell i is bit i. A stack of height h may go onto a neighbour of
// height 1 to 5-h, so its destinations are its neighbour mask ANDed with the cells of height at
// most 5-h. getCoupsLegaux lists moves by origin, then in the order of the neighbour table, which
// on the standard board is ascending: taking origins in ascending bit order and destinations in
// ascending bit order gives exactly its list.
#pragma once

#include "plateau.h"
#include "vaskor.h"

#include <array>
#include <cstdint>

#pragma GCC visibility push(hidden)
namespace fort {

inline constexpr uint64_t TOUTES = (uint64_t(1) << NB_COLONNES) - 1;

// Each cell's neighbours as a mask, from the standard board's table.
constexpr std::array<uint64_t, NB_COLONNES> construireVoisins() {
    std::array<uint64_t, NB_COLONNES> m{};
    for (int i = 0; i < NB_COLONNES; ++i)
        for (int k = 0; k < plateau::TOPOLOGIE[size_t(i)].nombre; ++k)
            m[size_t(i)] |= uint64_t(1) << plateau::TOPOLOGIE[size_t(i)].cases[k];
    return m;
}
inline constexpr std::array<uint64_t, NB_COLONNES> VOISINS = construireVoisins();

// Hash keys, one per (cell, height, top colour), and one for red to move: a fixed sequence of
// splitmix64, so that the keys are the same in every build.
constexpr uint64_t melanger(uint64_t &etat) {
    uint64_t z = (etat += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}
struct Cles {
    uint64_t pile[NB_COLONNES][HAUTEUR_MAX + 1][2]; // [cell][height][top is red]
    uint64_t rougeJoue;
};
constexpr Cles construireCles() {
    Cles c{};
    uint64_t etat = 0x5641534B4F52ULL;
    for (auto &cellule : c.pile)
        for (auto &hauteur : cellule)
            for (auto &cle : hauteur) cle = melanger(etat);
    c.rougeJoue = melanger(etat);
    return c;
}
inline constexpr Cles CLES = construireCles();

struct Plateau {
    uint64_t parHauteur[HAUTEUR_MAX + 1]; // [h]: the cells holding h pieces ([0]: empty cells)
    uint64_t jaunes;                      // cells whose top piece is yellow
    uint64_t cle;                         // hash of the stacks and of the side to move
    uint8_t hauteur[NB_COLONNES];
    uint8_t tour; // JAUNE or ROUGE
};

// A move as the board plays it: origin and destination cells.
struct CoupFort {
    uint8_t origine, destination;
};

// The moves of a position, in getCoupsLegaux's order.
struct ListeFort {
    int32_t nombre;
    CoupFort coups[MAX_COUPS];
};

constexpr uint64_t bit(int c) {
    return uint64_t(1) << c;
}
inline uint64_t occupees(const Plateau &p) {
    return ~p.parHauteur[0] & TOUTES;
}
// Cells holding 1 to k pieces.
inline uint64_t auPlus(const Plateau &p, int k) {
    uint64_t m = 0;
    for (int h = 1; h <= k; ++h) m |= p.parHauteur[h];
    return m;
}

Plateau depuisPosition(const Position &position);
Position versPosition(const Plateau &p);

// The legal moves, in the library's order.
void generer(const Plateau &p, ListeFort &liste);
// The number of legal moves, without listing them.
int32_t compterCoups(const Plateau &p);
// Whether any legal move remains: the game goes on.
bool aDesCoups(const Plateau &p);

// Plays a legal move (unchecked): the origin's stack goes onto the destination, the turn passes.
void jouer(Plateau &p, CoupFort c);

// The stacks that can still move or be moved onto. A stack that cannot combine with any neighbour
// never will again (neighbours only grow or empty), so every move merges two live stacks.
uint64_t vivantes(const Plateau &p);

// The live stacks, and among them those in a pair: two stacks that can combine with each other
// and with nothing else. Exactly one more move is played in a pair (neither stack can ever combine
// with a third), and the stack it leaves is topped by the one moved.
struct Vie {
    uint64_t vivantes;
    uint64_t paires;   // both stacks of every pair
    uint64_t mixtes;   // both stacks of every pair of one yellow and one red stack
    uint64_t seules;   // the live stacks that can combine with one stack only
    uint64_t versCinq; // the live stacks that one move can make a stack of five
};
Vie vie(const Plateau &p);

// The moves left at most. Live stacks that can combine form groups, and a move merges two stacks
// of one group: the merged stack is taller, so it can combine with no stack it could not combine
// with before, and an emptied cell joins nothing. A group of k stacks holding n pieces therefore
// ends with at least ceil(n/5) stacks, after at most k - ceil(n/5) moves, and that is at least 1
// while the group can merge at all. 0 exactly when the game is over.
int bornePlis(const Plateau &p);

// Whether the result is already decided by the stacks, whatever is played: +1 the side to move
// wins, -1 it loses, 0 not decided. No move ever gives a side a stack (the stack moved onto
// changes hands or is its mover's own), a settled stack stays as it is, and of a side's own pair
// exactly one stack remains: a side ends with at least its settled stacks and one a pair of its
// own, at most its stacks less one a pair of its own. A side whose least is above the other's
// most has won.
int issueAcquise(const Plateau &p);

// The score of the library (evaluerScore) and the end-of-game winner of the standard board.
Score score(const Plateau &p);
// JAUNE, ROUGE, or VIDE for a draw, as plateau::vainqueur of the score.
uint8_t gagnant(const Plateau &p);

} // namespace fort
#pragma GCC visibility pop
