/*
 * Plays single turns of the star player on small hand-made boards and checks the text it prints
 * and the index it records. The tables fix the priority of its rules: starters, a stack of five,
 * isolation, the star technique in its first then its second form, and last the base move. A case
 * usually puts a move for a weaker rule next to the one expected, so changing the order of the
 * rules shows up as a wrong index or a wrong line. The last two tests use the standard starting
 * position and the real list of legal moves.
 */
#include "cas.h"
#include "hote.h"
#include "plateau.h"
#include "testhote.h"
#include "vaskor.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// One-letter colours keep each stack readable as {cell, height, colour of its top}.
constexpr uint8_t J = JAUNE, R = ROUGE;
// Follows the line of the rule that selected a move. The space before the newline is part of the
// expected text.
const std::string CHOISI = "On choisit ce coup ! \n";

using Cas = testhote::CasTour;

// The banner is handed over separately for the side to move, so the texts in the cases leave it
// out: an empty text means that no rule printed anything.
class Etoile : public testhote::SurTable {
  protected:
    // Every turn starts with the banner.
    static void verifier(const Cas &c) { testhote::jouer(c, testhote::banniere(c.tour)); }
};

// A starter is a fixed move with fixed heights: 0 to 4 and 7 to 2 with single pieces, 6 to 2 with
// one piece onto two. Only yellow plays them. In the refused cases the stacks all have the colour
// of the side to move, so no later rule fires and hides the refusal.
TEST_F(Etoile, Starters) {
    // Each row gives the name, the side to move, the neighbours of some cells, the stacks, the
    // legal moves, the text after the banner and the indexes recorded. In the first row, 1 to 3
    // would make 4 + 1 = 5 at index 0, yet the starter at index 1 is expected.
    const Cas cas[] = {
        {"starter 1 whatever the colours, before a stack of five",
         J,
         {},
         {{0, 1, R}, {4, 1, R}, {1, 4, J}, {3, 1, R}},
         {{1, 3}, {0, 4}},
         "STARTER PART 1\n" + CHOISI,
         {1}},
        {"list order wins over the order of the starters",
         J,
         {},
         {{7, 1, J}, {2, 1, J}, {0, 1, J}, {4, 1, J}},
         {{7, 2}, {0, 4}},
         "STARTER PART 2\n" + CHOISI,
         {0}},
        {"starter 3", J, {}, {{6, 1, J}, {2, 2, R}}, {{6, 2}}, "STARTER PART 3\n" + CHOISI, {0}},
        {"starter 3 needs 2 pieces on cell 2", J, {}, {{6, 1, J}, {2, 1, J}}, {{6, 2}}, "", {}},
        {"starter 3 needs 1 piece on cell 6", J, {}, {{6, 2, J}, {2, 2, J}}, {{6, 2}}, "", {}},
        {"starter 1 needs single pieces", J, {}, {{0, 2, J}, {4, 1, J}}, {{0, 4}}, "", {}},
        {"red never plays a starter",
         R,
         {},
         {{0, 1, R}, {4, 1, R}, {7, 1, R}, {2, 1, R}},
         {{0, 4}, {7, 2}},
         "",
         {}},
        {"red never plays starter 3", R, {}, {{6, 1, R}, {2, 2, R}}, {{6, 2}}, "", {}},
    };
    for (const Cas &c : cas) verifier(c);
}

// Isolation moves an own stack onto an opponent's so that the result can hardly be joined. The
// first form wants a destination with a single neighbour. The second starts a counter at 1, adds
// one for each neighbour that is own or too high to join, and wants it to equal the number of
// neighbours; starting at 1 forgives one neighbour that could still join.
TEST_F(Etoile, PileDeCinqEtIsolement) {
    // Counter lines read "counter ----- number of neighbours", one line for each increase. For 20
    // onto 21 with 22, 23 and 24 around, the merged height is 4: 22 gives 6 and 23 gives 7, so
    // both count, while 24 gives exactly 5 and does not. The counter goes 1, 2, 3 and equals the 3
    // neighbours.
    const Cas cas[] = {
        {"a five on an opponent stack comes before isolation",
         J,
         {{11, {12}}},
         {{10, 1, J}, {11, 1, R}, {20, 2, J}, {21, 3, R}},
         {{10, 11}, {20, 21}},
         "COUP PILE DE 5\n" + CHOISI,
         {1}},
        {"no five on an own stack", J, {}, {{20, 2, J}, {21, 3, J}}, {{20, 21}}, "", {}},
        {"first form: a single neighbour, no counter line",
         J,
         {{11, {12}}},
         {{10, 1, J}, {11, 1, R}},
         {{10, 11}},
         "ISOLEMENT 1 !! \n" + CHOISI,
         {0}},
        // 11 has the own 10 and two free neighbours; 21 has the own 20 and a neighbour that
        // makes exactly five, which is not too high: the count starting at 1 still reaches 2.
        {"second form prints its counter for moves it does not select",
         J,
         {{11, {10, 12, 13}}, {21, {20, 22}}},
         {{10, 1, J}, {11, 1, R}, {13, 1, R}, {20, 2, J}, {21, 2, R}, {22, 1, R}},
         {{10, 11}, {20, 21}},
         "COMPTEUR 2 ----- 3\nCOMPTEUR 2 ----- 2\nISOLEMENT 2 !! \n" + CHOISI,
         {1}},
        {"second form counts neighbours too high to join, not those making five",
         J,
         {{21, {22, 23, 24}}},
         {{20, 2, J}, {21, 2, R}, {22, 2, R}, {23, 3, R}, {24, 1, R}},
         {{20, 21}},
         "COMPTEUR 2 ----- 3\nCOMPTEUR 3 ----- 3\nISOLEMENT 2 !! \n" + CHOISI,
         {0}},
        {"two free neighbours are one too many",
         J,
         {{21, {22, 23, 24}}},
         {{20, 2, J}, {21, 2, R}, {22, 2, R}, {24, 1, R}},
         {{20, 21}},
         "COMPTEUR 2 ----- 3\n",
         {}},
        {"list order between the two forms",
         J,
         {{11, {10, 12}}, {21, {22}}},
         {{10, 1, J}, {11, 1, R}, {20, 1, J}, {21, 1, R}},
         {{10, 11}, {20, 21}},
         "COMPTEUR 2 ----- 2\nISOLEMENT 2 !! \n" + CHOISI,
         {0}},
        {"isolation before the star technique",
         J,
         {{31, {35, 36, 32, 34}}, {11, {12}}},
         {{30, 1, J}, {31, 2, R}, {32, 1, J}, {34, 1, J}, {10, 1, J}, {11, 1, R}},
         {{30, 31}, {10, 11}},
         "COMPTEUR 2 ----- 4\nCOMPTEUR 3 ----- 4\nISOLEMENT 1 !! \n" + CHOISI,
         {1}},
    };
    for (const Cas &c : cas) verifier(c);
}

// The two empty neighbours 35 and 36 keep the second isolation form from taking these moves.
TEST_F(Etoile, TechniqueEtoilePremiereForme) {
    // Moving 30 onto 31 makes a stack of 3. The threat is 33, an opponent 2 that would complete
    // five on it; 32 and 34 are the two own neighbours the technique looks for.
    const std::vector<testhote::Pile> piles = {
        {30, 1, J}, {31, 2, R}, {32, 1, J}, {33, 2, R}, {34, 1, J}};
    // Own neighbours 32 and 34 raise the counter from 1 to 2, then 3, short of the 5 neighbours
    // listed. These lines come out even when no move is selected, since isolation is tried first.
    const std::string compteurs = "COMPTEUR 2 ----- 5\nCOMPTEUR 3 ----- 5\n";
    // The order inside a neighbour list matters here: the scan ends at the second own neighbour.
    // The same five neighbours therefore refuse the move with 33 before 34 and accept it with 33
    // after.
    const Cas cas[] = {
        {"a threat before the second own neighbour prevents it",
         J,
         {{31, {35, 36, 32, 33, 34}}},
         piles,
         {{30, 31}},
         compteurs,
         {}},
        {"a threat before the first own neighbour prevents it",
         J,
         {{31, {35, 33, 36, 32, 34}}},
         piles,
         {{30, 31}},
         compteurs,
         {}},
        {"a threat after the second own neighbour is not looked at",
         J,
         {{31, {35, 36, 32, 34, 33}}},
         piles,
         {{30, 31}},
         compteurs + "TECH ETOILE PART1 !! \n" + CHOISI,
         {0}},
        {"only onto an opponent 2",
         J,
         {{31, {35, 36, 32, 34, 33}}},
         {{30, 1, J}, {31, 1, R}, {32, 1, J}, {33, 2, R}, {34, 1, J}},
         {{30, 31}},
         compteurs,
         {}},
        {"an own neighbour that would make five is no threat",
         J,
         {{31, {35, 36, 32, 34}}},
         {{30, 1, J}, {31, 2, R}, {32, 2, J}, {34, 1, J}},
         {{30, 31}},
         "COMPTEUR 2 ----- 4\nCOMPTEUR 3 ----- 4\nTECH ETOILE PART1 !! \n" + CHOISI,
         {0}},
        {"first form before the second form",
         J,
         {{31, {35, 36, 32, 34}}, {41, {42, 43}}},
         {{30, 1, J},
          {31, 2, R},
          {32, 1, J},
          {34, 1, J},
          {40, 1, R},
          {41, 1, R},
          {42, 1, J},
          {43, 1, J}},
         {{40, 41}, {30, 31}},
         "COMPTEUR 2 ----- 4\nCOMPTEUR 3 ----- 4\nTECH ETOILE PART1 !! \n" + CHOISI,
         {1}},
    };
    for (const Cas &c : cas) verifier(c);
}

// Here the move merges two opponent stacks. The text has "PART 1 !!" with a space and no space
// before the newline, unlike "PART1 !! " in the first form, so the two lines tell which form was
// used.
TEST_F(Etoile, TechniqueEtoileSecondeForme) {
    // With 40 onto 41 making 2, a neighbour of height 3 completes five and blocks the move, even
    // when it is yellow's own. A merge that is already 2 + 3 = 5 is refused beside the empty cell
    // 45. Neither board falls through to the base move.
    const Cas cas[] = {
        {"two own single pieces beside an opponent merge",
         J,
         {{41, {42, 43, 44}}},
         {{40, 1, R}, {41, 1, R}, {42, 1, J}, {43, 1, J}, {44, 1, R}},
         {{40, 41}},
         "TECH ETOILE PART 1 !!\n" + CHOISI,
         {0}},
        {"an own 2 does not count; the base move takes it",
         J,
         {{41, {42, 43, 44}}},
         {{40, 1, R}, {41, 1, R}, {42, 1, J}, {43, 2, J}, {44, 1, R}},
         {{40, 41}},
         "COUP DE BASE !!\n" + CHOISI,
         {0}},
        {"never a merge of five beside an empty cell",
         J,
         {{41, {42, 43, 45}}},
         {{40, 2, R}, {41, 3, R}, {42, 1, J}, {43, 1, J}},
         {{40, 41}},
         "",
         {}},
        {"a neighbour of any colour that completes five blocks it",
         J,
         {{41, {42, 43, 44}}},
         {{40, 1, R}, {41, 1, R}, {42, 1, J}, {43, 1, J}, {44, 3, J}},
         {{40, 41}},
         "",
         {}},
    };
    for (const Cas &c : cas) verifier(c);
}

// The base move puts one opponent stack on another when no better rule applies. Neighbours are
// measured against the origin or the destination as they stand, not against the merged stack:
// beside an origin of 2, a 4 refuses the move (6) but a 3 allows it (5), though the merged 3 and
// that 3 would make 6.
TEST_F(Etoile, CoupDeBase) {
    const Cas cas[] = {
        {"origin and destination each with one neighbour",
         J,
         {{10, {11}}, {11, {10}}},
         {{10, 1, R}, {11, 1, R}},
         {{10, 11}},
         "",
         {}},
        {"an origin with two neighbours",
         J,
         {{10, {11, 12}}, {11, {10}}},
         {{10, 1, R}, {11, 1, R}},
         {{10, 11}},
         "COUP DE BASE !!\n" + CHOISI,
         {0}},
        {"a neighbour of the origin too high to join it",
         J,
         {{10, {11, 13}}},
         {{10, 2, R}, {11, 1, R}, {13, 4, R}},
         {{10, 11}},
         "",
         {}},
        {"a neighbour of the origin that makes exactly five",
         J,
         {{10, {11, 13}}},
         {{10, 2, R}, {11, 1, R}, {13, 3, R}},
         {{10, 11}},
         "COUP DE BASE !!\n" + CHOISI,
         {0}},
        {"a neighbour of the destination too high to join it",
         J,
         {{11, {10, 14}}},
         {{10, 1, R}, {11, 2, R}, {14, 4, J}},
         {{10, 11}},
         "",
         {}},
        {"an own stack is never moved by it", J, {}, {{10, 1, J}, {11, 1, R}}, {{10, 11}}, "", {}},
        {"nor put on an own stack", J, {}, {{10, 1, R}, {11, 1, J}}, {{10, 11}}, "", {}},
        {"first qualifying move in list order",
         R,
         {},
         {{10, 1, J}, {11, 1, J}, {12, 1, J}, {13, 1, J}},
         {{10, 11}, {12, 13}},
         "COUP DE BASE !!\n" + CHOISI,
         {0}},
        {"empty list: the banner alone", J, {}, {}, {}, "", {}},
    };
    for (const Cas &c : cas) verifier(c);
}

TEST_F(Etoile, DepartStandardPourJaune) {
    // Moves from cell 0 come first, in the order 1, 2, 3, 4.
    const ListeCoups l = getCoupsLegaux(plateau::POSITION_DEPART);
    // The expected index 3 below means something only if the fourth legal move is 0 to 4, so the
    // test stops here if the library's order changes.
    ASSERT_EQ(l.coups[3].origine, 0);
    ASSERT_EQ(l.coups[3].destination, 4);
    const testhote::Tour t = testhote::jouerTour(plateau::POSITION_DEPART, l);
    EXPECT_EQ(t.sorties.out, "Ma couleur : jaune\nSTARTER PART 1\n" + CHOISI);
    EXPECT_EQ(t.sorties.err, "");
    // Comparing the whole list also checks that the index is recorded once.
    EXPECT_EQ(t.appels, std::vector<int32_t>{3});
}

TEST_F(Etoile, SeulementDesPilesPropresSurDesPilesPropres) {
    Position p = plateau::POSITION_DEPART;
    p.tour = ROUGE;
    // With all tops red and red to move, each legal move joins two own stacks, which none of the
    // rules wants.
    for (Colonne &c : p.colonnes) c.sommet = ROUGE;
    const testhote::Tour t = testhote::jouerTour(p, getCoupsLegaux(p));
    EXPECT_EQ(t.sorties.out, "Ma couleur : rouge\n");
    EXPECT_EQ(t.sorties.err, "");
    // The player then records no index at all, rather than a default one.
    EXPECT_TRUE(t.appels.empty());
}

} // namespace
