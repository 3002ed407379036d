// The standard board: 48 cells on a 9x9 grid, their neighbours and the starting position.
// The host and the referee take the board from here and from nowhere else.
#pragma once

#include "vaskor.h"

#include <array>
#include <cstdio>

namespace plateau {

inline constexpr int COTE = 9; // the grid is COTE x COTE

// Playable columns of each grid row, as [first, last] ranges; row 4 has a hole in its middle.
struct Plage {
    int debut, fin;
};
inline constexpr Plage PLAGES[COTE][2] = {
    {{2, 3}, {1, 0}}, {{1, 4}, {1, 0}}, {{1, 6}, {1, 0}}, {{1, 8}, {1, 0}}, {{0, 3}, {5, 8}},
    {{0, 7}, {1, 0}}, {{2, 7}, {1, 0}}, {{4, 7}, {1, 0}}, {{5, 6}, {1, 0}},
};

struct Case {
    int ligne, colonne;
};

// Cell number -> grid place, numbered row by row, left to right.
constexpr std::array<Case, NB_COLONNES> construireCases() {
    std::array<Case, NB_COLONNES> cases{};
    int n = 0;
    for (int l = 0; l < COTE; ++l)
        for (const Plage &p : PLAGES[l])
            for (int c = p.debut; c <= p.fin; ++c) cases[n++] = Case{l, c};
    return cases;
}
inline constexpr std::array<Case, NB_COLONNES> CASES = construireCases();

// Grid place -> cell number, or -1 where the grid has no cell.
constexpr std::array<std::array<int, COTE>, COTE> construireGrille() {
    std::array<std::array<int, COTE>, COTE> g{};
    for (auto &ligne : g) ligne.fill(-1);
    for (int i = 0; i < NB_COLONNES; ++i) g[CASES[i].ligne][CASES[i].colonne] = i;
    return g;
}
inline constexpr auto GRILLE = construireGrille();

constexpr int celluleEn(int ligne, int colonne) {
    if (ligne < 0 || ligne >= COTE || colonne < 0 || colonne >= COTE) return -1;
    return GRILLE[ligne][colonne];
}

// Neighbours: the eight surrounding grid places that hold a cell, in ascending cell number.
constexpr std::array<Voisins, NB_COLONNES> construireTopologie() {
    std::array<Voisins, NB_COLONNES> t{};
    for (int i = 0; i < NB_COLONNES; ++i) {
        Voisins v{};
        for (int dl = -1; dl <= 1; ++dl)
            for (int dc = -1; dc <= 1; ++dc) {
                const int n = celluleEn(CASES[i].ligne + dl, CASES[i].colonne + dc);
                if ((dl != 0 || dc != 0) && n >= 0) v.cases[v.nombre++] = uint8_t(n);
            }
        t[i] = v; // rows scanned top to bottom, left to right: already ascending
    }
    return t;
}
inline constexpr std::array<Voisins, NB_COLONNES> TOPOLOGIE = construireTopologie();

// Every cell holds one piece, yellow where row + column is even; yellow moves first.
constexpr Position construirePositionDepart() {
    Position p{};
    p.tour = JAUNE;
    for (int i = 0; i < NB_COLONNES; ++i)
        p.colonnes[i] =
            Colonne{1, uint8_t((CASES[i].ligne + CASES[i].colonne) % 2 == 0 ? JAUNE : ROUGE)};
    return p;
}
inline constexpr Position POSITION_DEPART = construirePositionDepart();

constexpr int totalVoisins() {
    int n = 0;
    for (const Voisins &v : TOPOLOGIE) n += v.nombre;
    return n;
}
static_assert(CASES[47].ligne == 8 && CASES[47].colonne == 6);
static_assert(totalVoisins() == 292);

// How the game ended, from the final position: more stacks wins, then more stacks of five.
enum Issue { NULLE = 0, GAGNE_JAUNE = JAUNE, GAGNE_ROUGE = ROUGE };
Issue vainqueur(const Score &score);

// Draws the position as a picture of the grid: each cell's number above its stack, the stack as
// its top colour's letter and its height. With couleurs, ANSI colours for a terminal. The cells of
// the last move, when given (-1 otherwise), are marked.
void dessinerPosition(FILE *sortie, const Position &position, bool couleurs, int origine = -1,
                      int destination = -1);

} // namespace plateau
