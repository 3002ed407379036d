// eval and minimax on positions small enough to work out by hand.
#include "arbre.h"
#include "testhote.h"

#include <gtest/gtest.h>

using testhote::position;

namespace {

// Cells 0 - 1 - 2 - 3 in a row, each linked to the next both ways; the other 44 cells have no
// neighbour. Listed moves: 0->1, 1->0, 1->2, 2->1, 2->3, 3->2 (when both cells hold a stack).
class Rangee : public ::testing::Test {
  protected:
    void SetUp() override {
        testhote::viderTopologie();
        testhote::lier(0, 1);
        testhote::lier(1, 2);
        testhote::lier(2, 3);
    }
    void TearDown() override { testhote::plateauStandard(); }
};

void attendre(CoupEvalue r, int32_t indice, int32_t valeur) {
    EXPECT_EQ(r.indice, indice);
    EXPECT_EQ(r.valeur, valeur);
}

} // namespace

TEST(Eval, CompteLesPiles) {
    // 10 yellow stacks, 8 red ones of which 2 of height 5, 30 empty cells: 10 - 10 - 6 - 30.
    Position p{};
    p.tour = ROUGE; // not read
    for (int i = 0; i < 10; ++i) p.colonnes[i] = Colonne{uint8_t(1 + i % 4), JAUNE};
    for (int i = 10; i < 16; ++i) p.colonnes[i] = Colonne{uint8_t(1 + i % 4), ROUGE};
    p.colonnes[16] = Colonne{5, ROUGE};
    p.colonnes[17] = Colonne{5, ROUGE};
    EXPECT_EQ(eval(JAUNE, p), -36);
    // For red: 8 own stacks, 10 yellow ones of height 1 to 4, 30 empty cells.
    EXPECT_EQ(eval(ROUGE, p), 8 - 10 - 30);

    // A yellow stack of 5 counts +1 for yellow and -5 for red; the 47 empty cells -1 each.
    const Position cinq = position(JAUNE, {{20, 5, JAUNE}});
    EXPECT_EQ(eval(JAUNE, cinq), 1 - 47);
    EXPECT_EQ(eval(ROUGE, cinq), -5 - 47);
    // The bounds: every cell the searcher's, or every cell another colour's stack of 5.
    Position pleine{};
    for (Colonne &c : pleine.colonnes) c = Colonne{5, ROUGE};
    EXPECT_EQ(eval(ROUGE, pleine), 48);
    EXPECT_EQ(eval(JAUNE, pleine), -240);
}

TEST_F(Rangee, ProfondeurZeroEtNoeudSansCoup) {
    const Position p = position(JAUNE, {{0, 1, JAUNE}, {1, 1, ROUGE}});
    attendre(minimax(JAUNE, 0, p), -1, eval(JAUNE, p));
    attendre(minimax(ROUGE, 0, p), -1, eval(ROUGE, p));
    // 0 and 3 are not neighbours: no move. The searcher to move starts at -10000, the other side
    // at +10000, and that is what a node without a move is worth.
    const Position bloquee = position(JAUNE, {{0, 1, JAUNE}, {3, 1, ROUGE}});
    attendre(minimax(JAUNE, 1, bloquee), -1, -10000);
    attendre(minimax(JAUNE, 7, bloquee), -1, -10000);
    attendre(minimax(ROUGE, 1, bloquee), -1, 10000);
    attendre(minimax(ROUGE, 7, bloquee), -1, 10000);
}

TEST_F(Rangee, DeuxProfondeurs) {
    // Yellow 0, red 1 and 2, yellow 3; 44 empty cells at the start.
    const Position p =
        position(JAUNE, {{0, 1, JAUNE}, {1, 1, ROUGE}, {2, 1, ROUGE}, {3, 1, JAUNE}});
    // One move: 45 empty cells, and the three stacks left count +1 or -1 each.
    // 0->1: J2 R J = +1; 1->0: R2 R J = -1; 1->2: J R2 J = +1; 2->1: J R2 J = +1;
    // 2->3: J R R2 = -1; 3->2: J R J2 = +1. Best -44, first reached by move 0.
    attendre(minimax(JAUNE, 1, p), 0, -44);
    // Two moves: 46 empty cells; red answers with the worst for yellow.
    // 0->1 (J2 R J): red 2->1 leaves R3 J = 0 -> -46.   1->0 (R2 . R J): red 2->3 leaves R2 R2 ->
    // -48. 1->2 (J . R2 J): red 2->3 -> -46.                  2->1 (J R2 . J): red 1->0 -> -46.
    // 2->3 (J R . R2): red 1->0 -> -48.                   3->2 (J R J2 .): red 1->0 -> -46.
    // Best -46, first reached by move 0.
    attendre(minimax(JAUNE, 2, p), 0, -46);
}

TEST_F(Rangee, NoeudsSansCoupDansLaRecherche) {
    // Yellow 0, red 1, yellow 2. Moves: 0->1, 1->0, 1->2, 2->1.
    // 0->1 and 2->1 leave two neighbouring stacks: red joins them and yellow, left without a move,
    // is at -10000. 1->0 and 1->2 leave two stacks apart: red has no move, +10000 for yellow.
    // The first of the two, move 1, is kept.
    const Position p = position(JAUNE, {{0, 1, JAUNE}, {1, 1, ROUGE}, {2, 1, JAUNE}});
    attendre(minimax(JAUNE, 3, p), 1, 10000);
    attendre(minimax(JAUNE, 7, p), 1, 10000);
    // At depth 2 the replies of red after 0->1 are scored by eval: 1->2 and 2->1 both leave one
    // yellow stack of 3 and 47 empty cells, -46; after 1->0 red still has no move.
    attendre(minimax(JAUNE, 2, p), 1, 10000);
    // The same game searched for red, who is not to move: the root minimises. After 0->1 red
    // joins the stacks and yellow has no move, +10000 for red; after 1->0 red has no move, -10000.
    attendre(minimax(ROUGE, 3, p), 1, -10000);
}

TEST_F(Rangee, RacineQuiNeRetientAucunCoup) {
    // Four stacks of 1 in the row. Whatever the side to move plays, the other side can leave two
    // stacks apart (0->1 then 2->3, 1->0 then 2->3, 1->2 then 3->2, ...), and the side to move has
    // no move left: every move is worth -10000 for it, no move beats the starting value.
    const Position p =
        position(JAUNE, {{0, 1, JAUNE}, {1, 1, ROUGE}, {2, 1, JAUNE}, {3, 1, ROUGE}});
    attendre(minimax(JAUNE, 3, p), -1, -10000);
    attendre(minimax(JAUNE, 6, p), -1, -10000);
    // Searched for red, every move is worth +10000 and the minimising root keeps none either.
    attendre(minimax(ROUGE, 3, p), -1, 10000);
}
