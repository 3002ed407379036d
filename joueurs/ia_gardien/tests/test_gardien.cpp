/*
 * Runs the exported checks, then whole turns, on hand-made neighbour tables and positions small
 * enough to work out on paper. The table is shared state that the checks read, so a test sets it
 * up before it calls them. Direct calls compare the return value and, where output is captured,
 * both streams; whole turns go through jouer, which takes the table, stacks, moves, expected text
 * and expected indices as one case. Where a turn ends in a random draw, the case either leaves one
 * acceptable move or first pins the remainders that seed 1 gives.
 */
#include "cas.h"
#include "gardien.h"
#include "hote.h"
#include "testhote.h"
#include "vaskor.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

constexpr uint8_t J = JAUNE, R = ROUGE;

using testhote::construireTable;
using testhote::Entree;
using Tour = testhote::CasTour;
using testhote::jouer;

class Gardien : public testhote::SurTable {};

// Cell 2 is empty while 1, 3 and 9 are occupied, so each record below holds an occupied cell that
// its nombre leaves out.
TEST_F(Gardien, CompterVoisinsLitLesPremieresEntreesSeulement) {
    const Position p = testhote::position(J, {{1, 1, J}, {3, 2, R}, {9, 1, R}});
    // Cells 1 and 3 count and 2 does not; 9 is occupied but stands fourth in a record of three, so
    // reading too far would give 3.
    EXPECT_EQ(CompterVoisins(Voisins{3, {1, 2, 3, 9}}, p), 2);
    EXPECT_EQ(CompterVoisins(Voisins{1, {2, 1}}, p), 0);
    EXPECT_EQ(CompterVoisins(Voisins{0, {1}}, p), 0);
}

// o = 10 onto d = 20; the neighbours of 20 change from case to case.
TEST_F(Gardien, ControlVoisin) {
    // A case is judged by the new stack's height plus a neighbour's. With 1 onto 1 the new stack
    // is 2, so a 3 beside it completes five and a 1 does not. The origin is counted at its old
    // height although it is the stack that moves: 2 onto 1 makes 3, and the 2 still listed at cell
    // 10 brings it to five.
    struct Cas {
        const char *nom;
        std::vector<testhote::Pile> piles;
        // Neighbours of cell 20 in table order. Two cases swap 21 and 22 to show that a veto holds
        // whether the harmless neighbour comes before or after it.
        std::vector<uint8_t> voisinsDest;
        int attendu;
    } cas[] = {
        {"no occupied neighbour", {{10, 1, J}, {20, 1, R}}, {21, 22}, 0},
        {"a neighbour of no concern", {{10, 1, J}, {20, 1, R}, {21, 1, R}}, {21}, 1},
        {"a red neighbour completing five after a harmless one",
         {{10, 1, J}, {20, 1, R}, {21, 1, R}, {22, 3, R}},
         {21, 22},
         0},
        {"a red neighbour completing five stops the scan",
         {{10, 1, J}, {20, 1, R}, {21, 1, R}, {22, 3, R}},
         {22, 21},
         0},
        {"a yellow neighbour completing five leaves the answer at 0",
         {{10, 1, J}, {20, 1, R}, {22, 3, J}},
         {22},
         0},
        {"a yellow neighbour completing five, then a harmless one",
         {{10, 1, J}, {20, 1, R}, {22, 3, J}, {21, 1, R}},
         {22, 21},
         1},
        {"an opponent origin: every occupied neighbour counts as harmless",
         {{10, 1, R}, {20, 1, R}, {22, 3, R}},
         {22},
         1},
        {"the origin counts as a neighbour of d: same colour, five",
         {{10, 2, J}, {20, 1, R}},
         {10},
         0},
        {"the origin counts as a neighbour of d: four", {{10, 1, J}, {20, 2, R}}, {10}, 1},
        // A top value other than ROUGE reads "jaune": no veto although the values differ.
        {"colours compared through their words",
         {{10, 1, J}, {20, 1, R}, {22, 3, 3}, {21, 1, R}},
         {22, 21},
         1},
    };
    for (const Cas &c : cas) {
        construireTable({{20, c.voisinsDest}});
        const Position p = testhote::position(J, c.piles);
        // Starts outside the two possible answers, so a call that never assigned it could not pass
        // as 0 or 1.
        int r = -1;
        const auto s = testhote::capturer([&] { r = ControlVoisin(10, 20, p); });
        EXPECT_EQ(r, c.attendu) << c.nom;
        EXPECT_EQ(s.out, "") << c.nom;
        EXPECT_EQ(s.err, "") << c.nom;
    }
}

// o = 10; only the occupied neighbours of 10 and the size of their own records matter.
TEST_F(Gardien, ControlIsolement) {
    // The answer turns on the length of a neighbour's own record, not on what those cells hold: 11
    // listing 10 and 12 gives 1 even with 12 empty, while 11 listing only 10 gives 0.
    struct Cas {
        const char *nom;
        std::vector<Entree> table;
        std::vector<testhote::Pile> piles;
        int attendu;
    } cas[] = {
        {"no occupied neighbour", {{10, {11, 12}}, {11, {10, 12}}}, {{10, 1, J}}, 0},
        {"an occupied neighbour with one table cell",
         {{10, {11}}, {11, {10}}},
         {{10, 1, J}, {11, 1, R}},
         0},
        {"an occupied neighbour with two table cells, empty or not",
         {{10, {11}}, {11, {10, 12}}},
         {{10, 1, J}, {11, 1, R}},
         1},
        {"a later neighbour decides",
         {{10, {11, 12}}, {11, {10}}, {12, {10, 13}}},
         {{10, 1, J}, {11, 1, R}, {12, 1, R}},
         1},
        {"an empty neighbour is skipped",
         {{10, {12, 11}}, {11, {10}}, {12, {10, 13}}},
         {{10, 1, J}, {11, 1, R}},
         0},
    };
    for (const Cas &c : cas) {
        construireTable(c.table);
        const Position p = testhote::position(J, c.piles);
        // The destination is not looked at.
        for (uint8_t d : {uint8_t(11), uint8_t(47)})
            EXPECT_EQ(ControlIsolement(10, d, p), c.attendu) << c.nom;
    }
}

// Each isolated opponent stack prints its own line, but only one pair is looked up. With 30 and 31
// both red and next to each other, two lines appear and the pair kept is 31 onto 30, entry 1 of
// the list.
TEST_F(Gardien, ContrerIsolement) {
    struct Cas {
        const char *nom;
        uint8_t tour;
        std::vector<Entree> table;
        std::vector<testhote::Pile> piles;
        std::vector<Coup> coups;
        std::string sortie;
        // An answer of -1 goes with three different outputs: nothing isolated, a pair of one cell
        // reported as no isolation after the find, and a pair absent from the list, which leaves
        // its line without a number or a newline.
        int attendu;
    } cas[] = {
        {"nothing isolated",
         J,
         {{30, {31}}},
         {{30, 1, J}, {31, 1, R}},
         {{30, 31}},
         "pas d'isolement\n",
         -1},
        {"an own first neighbour covers the opponent stack",
         J,
         {{30, {31, 32}}, {31, {30}}},
         {{30, 1, R}, {31, 1, J}},
         {{0, 1}, {31, 30}},
         "isolement trouvé\nON CONTRE L'ISOLEMENT AVEC 1\n",
         1},
        {"an opponent first neighbour: the isolated stack goes onto it",
         J,
         {{30, {31, 32}}, {31, {30, 33}}},
         {{30, 1, R}, {31, 1, R}, {33, 1, J}},
         {{31, 30}, {30, 31}},
         "isolement trouvé\nON CONTRE L'ISOLEMENT AVEC 1\n",
         1},
        {"the last isolated stack in cell order decides",
         J,
         {{30, {31}}, {31, {30}}},
         {{30, 1, R}, {31, 1, R}},
         {{30, 31}, {31, 30}},
         "isolement trouvé\nisolement trouvé\nON CONTRE L'ISOLEMENT AVEC 1\n",
         1},
        {"the occupied neighbour is not the first entry: a pair with an empty cell",
         J,
         {{30, {32, 31}}},
         {{30, 1, R}, {31, 1, J}},
         {{31, 30}, {30, 31}},
         "isolement trouvé\nON CONTRE L'ISOLEMENT",
         -1},
        {"a pair of one cell is no pair",
         J,
         {{30, {30}}},
         {{30, 1, R}},
         {{30, 30}},
         "isolement trouvé\npas d'isolement\n",
         -1},
        {"red counters too",
         R,
         {{30, {31}}},
         {{30, 1, J}, {31, 2, R}},
         {{31, 30}},
         "isolement trouvé\nON CONTRE L'ISOLEMENT AVEC 0\n",
         0},
    };
    for (const Cas &c : cas) {
        construireTable(c.table);
        const Position p = testhote::position(c.tour, c.piles);
        const ListeCoups l = testhote::liste(c.coups);
        // Starts at -2 because -1 is a real answer here.
        int r = -2;
        const auto s = testhote::capturer([&] { r = ContrerIsolement(p, l); });
        EXPECT_EQ(r, c.attendu) << c.nom;
        EXPECT_EQ(s.out, c.sortie) << c.nom;
        EXPECT_EQ(s.err, "") << c.nom;
    }
}

// The expected text shows how far a turn got: the counter move, red's fixed moves, the moves that
// pass both controls, then the draw. Each case puts its move where an earlier step would have
// taken another one or stopped. Between red's two fixed moves the list order decides, as the cases
// starting with 18 -> 19 and with 29 -> 28 both expect index 0.
TEST_F(Gardien, EtapesDansLOrdre) {
    // 10 - 11 - 12, and 12 also lists the empty 13. Where 12 is red it gets no record, so that it
    // is not an isolated opponent stack itself.
    const std::vector<Entree> ligne = {{10, {11}}, {11, {10, 12}}, {12, {11, 13}}};
    // With 12 red and of height 2, moving 10 onto 11 makes 1 + 2 = 3 and 12 would complete five,
    // so that move fails the neighbour control and is left to the draw.
    const std::vector<Entree> ligneCourte = {{10, {11}}, {11, {10, 12}}};
    const Tour cas[] = {
        {"the counter move comes before red's opening",
         R,
         {{30, {31, 32}}, {31, {30}}},
         {{30, 1, J}, {31, 1, R}, {18, 1, R}, {19, 1, R}},
         {{18, 19}, {31, 30}},
         "isolement trouvé\nON CONTRE L'ISOLEMENT AVEC 1\n",
         {1}},
        {"red plays 18 onto 19 whatever the stacks",
         R,
         {},
         {{18, 2, R}, {19, 3, R}, {29, 1, R}, {28, 1, J}},
         {{18, 19}, {29, 28}},
         "pas d'isolement\n",
         {0}},
        {"red plays 29 onto 28 only onto yellow",
         R,
         {},
         {{29, 1, R}, {28, 1, R}, {18, 1, R}, {19, 1, J}},
         {{29, 28}, {18, 19}},
         "pas d'isolement\n",
         {1}},
        {"red plays 29 onto yellow 28",
         R,
         {},
         {{29, 1, R}, {28, 1, J}, {18, 1, R}, {19, 1, J}},
         {{29, 28}, {18, 19}},
         "pas d'isolement\n",
         {0}},
        // The first two moves go onto a 4: only 20 onto 21 can be drawn.
        {"yellow never plays the fixed moves",
         J,
         {},
         {{18, 1, J}, {19, 4, R}, {29, 1, J}, {28, 4, R}, {20, 1, J}, {21, 1, R}},
         {{18, 19}, {29, 28}, {20, 21}},
         "pas d'isolement\nj'ai trouvé un bon coup de ouf ( 20 -> 21)\n",
         {2}},
        // 11 -> 10 passes both controls but moves an opponent stack; 10 -> 11 builds only a 3,
        // yet 11 and its neighbour 12 make five.
        {"a safe move onto a stack that a neighbour completes to five",
         J,
         ligne,
         {{10, 1, J}, {11, 2, R}, {12, 3, J}},
         {{11, 10}, {10, 11}},
         "pas d'isolement\nLe coup n'est pas risque\nLe coup n'est pas risque\n",
         {1}},
        {"a safe own five",
         J,
         ligneCourte,
         {{10, 2, J}, {11, 3, R}, {12, 1, R}},
         {{10, 11}},
         "pas d'isolement\nLe coup n'est pas risque\n",
         {0}},
        {"a red neighbour that would complete five vetoes the safe move",
         J,
         ligneCourte,
         {{10, 1, J}, {11, 2, R}, {12, 2, R}},
         {{10, 11}},
         "pas d'isolement\nj'ai trouvé un bon coup de ouf ( 10 -> 11)\n",
         {0}},
        // The pair (30, 32) names an empty cell: the next message continues the line.
        {"a counter pair naming an empty cell",
         J,
         {{30, {32, 31}}, {10, {11}}, {11, {10, 12}}},
         {{30, 1, R}, {31, 1, J}, {10, 2, J}, {11, 3, R}, {12, 1, R}},
         {{31, 30}, {10, 11}},
         "isolement trouvé\nON CONTRE L'ISOLEMENTLe coup n'est pas risque\n",
         {1}},
    };
    for (const Tour &c : cas) jouer(c);
}

TEST_F(Gardien, TirageAuHasard) {
    // The modulus is the length of the move list, so adding or removing a move below changes which
    // entries are drawn. The assertion ends the test before the turn if the sequence differs.
    ASSERT_EQ(testhote::restes(1, 3, 5), (std::vector<int>{3, 1, 2}));
    // No neighbours anywhere: no isolation, and no move passes the neighbour control.
    // Draw 3 is a red origin, draw 1 goes onto a 4, draw 2 is kept.
    jouer({"three draws",
           J,
           {},
           {{0, 1, R}, {1, 1, J}, {2, 1, J}, {3, 4, R}, {4, 1, R}, {5, 2, J}, {6, 1, R}},
           {{0, 1}, {2, 3}, {2, 4}, {6, 1}, {5, 0}},
           "pas d'isolement\nj'ai trouvé un bon coup de ouf ( 2 -> 4)\n",
           {2},
           3});
}

// The origin is compared with the player's colour through their words: a top value of 3 reads
// "jaune" and is kept for yellow. Seed 1 draws 1, 1, 0, 1, 2 modulo 3.
TEST_F(Gardien, TirageCompareLesMotsDeCouleur) {
    // Draws 1, 1, 0 and 1 name 2 -> 3 and 0 -> 1, both with red origins, and are refused; the
    // fifth names 4 -> 5 and is kept.
    ASSERT_EQ(testhote::restes(1, 5, 3), (std::vector<int>{1, 1, 0, 1, 2}));
    jouer({"five draws",
           J,
           {},
           {{0, 1, R}, {1, 1, R}, {2, 1, R}, {3, 1, R}, {4, 1, 3}, {5, 1, R}},
           {{0, 1}, {2, 3}, {4, 5}},
           "pas d'isolement\nj'ai trouvé un bon coup de ouf ( 4 -> 5)\n",
           {2},
           5});
}

// No entry here could be accepted, so drawing until one fits would never end. The turn must settle
// for its first draw, even though that moves a red stack.
TEST_F(Gardien, TirageQuiNePourraitJamaisAccepter) {
    const int premier = testhote::restes(1, 1, 5)[0];
    // Own stacks go only onto 4s, the others are red: one draw over the whole list.
    jouer({"one draw",
           J,
           {},
           {{0, 1, R}, {1, 1, J}, {2, 4, R}, {3, 4, J}, {4, 1, R}},
           {{0, 1}, {1, 2}, {1, 3}, {4, 0}, {4, 1}},
           "pas d'isolement\nj'ai trouvé un bon coup de ouf ( 4 -> 0)\n",
           {premier},
           1});
    // The expected text above spells out 4 -> 0, which is entry 3 of the list, so it only matches
    // when the first remainder is 3.
    EXPECT_EQ(premier, 3);
}

// Cell 30 is a red stack whose one neighbour is occupied, which would print an isolation line for
// yellow. The empty expected text therefore shows that an empty list ends the turn before that
// search, with no index recorded and no draw made.
TEST_F(Gardien, ListeVide) {
    jouer({"empty list", J, {{30, {31}}}, {{30, 1, R}, {31, 1, R}}, {}, "", {}, 0});
}

} // namespace
