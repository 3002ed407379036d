// libtarvel: every proposed move is legal and touches its cell, a cell without a move scores below
// -2, Random is a pure function of the position and the cell, and each pattern plays to its rule.
#include "tarvel.h"

#include "plateau.h"
#include "testhote.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <set>
#include <vector>

namespace {

using ScoreMaker = ScoredMove (*)(PatternContext *, StackInfo);
// Rules common to all patterns are checked over this table, so a score maker added here is held to
// legality, to the -2 floor and to leaving the context unwritten.
constexpr ScoreMaker MOTIFS[] = {scoreMakerRandom, scoreMakerCastle, scoreMakerDeadlyLoneliness};

// Every position met in random games on the standard board, from the start to the end.
std::vector<Position> positionsDeParties(unsigned graine, int parties) {
    // Reseeds and draws from the process's generator, so a caller that needs its own seed must
    // call srand after this returns, not before.
    srand(graine);
    std::vector<Position> positions;
    for (int i = 0; i < parties; ++i) {
        Position p = plateau::POSITION_DEPART;
        for (;;) {
            // Stored before the move list is looked at, so the final position of each game, where
            // no cell has a move, is kept too. That break also protects the modulo below from a
            // zero count.
            positions.push_back(p);
            const ListeCoups legaux = getCoupsLegaux(p);
            if (legaux.nombre == 0) break;
            const Coup c = legaux.coups[rand() % legaux.nombre];
            p = jouerCoup(p, c.origine, c.destination);
        }
    }
    return positions;
}

bool memeCoup(Coup a, Coup b) {
    return a.origine == b.origine && a.destination == b.destination;
}

ScoredMove noter(ScoreMaker motif, const Position &p, uint8_t cellule) {
    // The player who asks is the one to move in the position, so a case chooses the colour through
    // the position alone.
    PatternContext contexte{p, p.tour};
    return motif(&contexte, tarvel_Ui(p, cellule));
}

TEST(Tarvel, CoupsProposesLegauxSurDesPartiesReelles) {
    const std::vector<Position> positions = positionsDeParties(2024, 8);
    int casesSansCoup = 0;
    // Everything the library does here runs inside the capture, so that the last two checks can
    // show it wrote nothing. A failing ASSERT leaves only this lambda, and the checks after it
    // still run.
    const auto sorties = testhote::capturer([&] {
        for (const Position &p : positions) {
            const ListeCoups legaux = getCoupsLegaux(p);
            for (uint8_t c = 0; c < NB_COLONNES; ++c) {
                bool aUnCoup = false;
                for (int32_t k = 0; k < legaux.nombre; ++k)
                    aUnCoup =
                        aUnCoup || legaux.coups[k].origine == c || legaux.coups[k].destination == c;
                casesSansCoup += !aUnCoup;

                const StackInfo info = tarvel_Ui(p, c);
                ASSERT_EQ(info.cell, c);
                ASSERT_EQ(info.height, p.colonnes[c].hauteur);
                ASSERT_EQ(info.color, p.colonnes[c].sommet);

                for (ScoreMaker motif : MOTIFS) {
                    // A fresh context for each pattern: the comparison with p below then tells
                    // which pattern wrote to it.
                    PatternContext contexte{p, p.tour};
                    const ScoredMove r = motif(&contexte, info);
                    if (!aUnCoup) {
                        // With no legal move the answer carries the cell onto itself as its move,
                        // which is not in the list, so the legality checks are skipped.
                        ASSERT_LT(r.score, -2) << "cell " << int(c);
                        continue;
                    }
                    ASSERT_GE(r.score, -2) << "cell " << int(c);
                    ASSERT_TRUE(r.move.origine == c || r.move.destination == c);
                    bool legal = false;
                    for (int32_t k = 0; k < legaux.nombre; ++k)
                        legal = legal || memeCoup(legaux.coups[k], r.move);
                    ASSERT_TRUE(legal) << int(r.move.origine) << " -> " << int(r.move.destination);
                    // The context is only read.
                    ASSERT_EQ(std::memcmp(&contexte.position, &p, sizeof p), 0);
                }
            }
        }
    });
    EXPECT_GT(positions.size(), 60u);
    EXPECT_GT(casesSansCoup, 1000); // games empty cells and settle stacks: both sides are seen
    EXPECT_EQ(sorties.out, "");
    EXPECT_EQ(sorties.err, "");
}

// The same position and cell give the same answer, whatever else the caller holds, and the
// process's random generator is left alone; over real positions the scores spread over 0 to 3.
TEST(Tarvel, RandomPurFonctionDeLaPositionEtDeLaCase) {
    const std::vector<Position> positions = positionsDeParties(7, 1);
    // The value noted here is the first draw after this seed. Seeding again and drawing only after
    // the loop gives the same value only if no call in between took one. The games above draw
    // values, so they have to be played before this point.
    srand(99);
    const int attendu = rand();
    srand(99);
    std::set<int32_t> vus;
    int differentes = 0;
    for (const Position &p : positions) {
        for (uint8_t c = 0; c < NB_COLONNES; ++c) {
            const ScoredMove a = noter(scoreMakerRandom, p, c);
            // Only the colour asked for changes; the position, its own turn included, stays the
            // same, because the hash covers its bytes. The spare byte set below must not count
            // either, as only the cell is read from the record.
            PatternContext autre{p, uint8_t(p.tour == JAUNE ? ROUGE : JAUNE)};
            StackInfo info = tarvel_Ui(p, c);
            info.unused[0] = 0x5A;
            const ScoredMove b = scoreMakerRandom(&autre, info);
            ASSERT_EQ(a.score, b.score);
            ASSERT_TRUE(memeCoup(a.move, b.move));
            // A cell out of play scores -3 and is left out, so that the set can be compared with
            // exactly 0 to 3.
            if (a.score >= 0) vus.insert(a.score);
            // The same cell one move later scores differently now and then.
            if (&p != &positions.back()) {
                // p refers to an element of the vector, so index 1 from its address is the next
                // position; the test above keeps this off the last one.
                const ScoredMove suivant = noter(scoreMakerRandom, (&p)[1], c);
                // Both scores must be real ones, otherwise a cell that has just lost its last move
                // would count as a difference.
                differentes += suivant.score != a.score && suivant.score >= 0 && a.score >= 0;
            }
        }
    }
    EXPECT_EQ(rand(), attendu);
    EXPECT_EQ(vus, (std::set<int32_t>{0, 1, 2, 3}));
    EXPECT_GT(differentes, 100);
}

// Small boards in a line, so that each case reads at a glance.
class MotifsEnLigne : public ::testing::Test {
  protected:
    void SetUp() override {
        testhote::viderTopologie();
        // Links 0-1, 1-2, 2-3 and 3-4; the cells beyond 4 have no neighbours, so the cases place
        // their stacks on 0 to 4.
        for (uint8_t c = 0; c + 1 < 5; ++c) testhote::lier(c, uint8_t(c + 1));
    }
    // The neighbour table outlives the test, and the tests that play whole games expect the
    // standard one.
    void TearDown() override { testhote::plateauStandard(); }
};

// What one cell should propose: the expected move and its score. For a cell with no move, that is
// the cell onto itself with TARVEL_HORS_JEU.
struct Cas {
    const char *quoi;
    Position position;
    uint8_t cellule;
    Coup coup;
    int32_t score;
};

void verifier(ScoreMaker motif, const Cas &c) {
    SCOPED_TRACE(c.quoi);
    const ScoredMove r = noter(motif, c.position, c.cellule);
    // Score and move are both compared even if one differs, and the cells are cast to int so that
    // a failure prints numbers rather than characters.
    EXPECT_EQ(r.score, c.score);
    EXPECT_EQ(int(r.move.origine), int(c.coup.origine));
    EXPECT_EQ(int(r.move.destination), int(c.coup.destination));
}

TEST_F(MotifsEnLigne, CastleMonteSesPilesSansOffrirDeCinq) {
    using testhote::position;
    // In the first case 3 + 2 makes five and scores 30, ahead of the 8 for 2 onto 1. In the third,
    // the cover makes a yellow 3 that the red 2 could bring to five, hence -1, which still beats
    // the -2 of letting red climb onto cell 2.
    const Cas cas[] = {
        {"a five in the player's colour comes first",
         position(JAUNE, {{0, 3, JAUNE}, {1, 2, ROUGE}, {2, 1, JAUNE}, {3, 1, JAUNE}}),
         1,
         {0, 1},
         30},
        {"covering an opponent's stack beats piling on one's own",
         position(JAUNE, {{0, 3, JAUNE}, {1, 2, ROUGE}, {2, 1, JAUNE}, {3, 1, JAUNE}}),
         2,
         {2, 1},
         3 + 5},
        {"the cover that would let red complete a five from cell 0 is worth -1",
         position(JAUNE, {{0, 2, ROUGE}, {1, 1, ROUGE}, {2, 2, JAUNE}}),
         2,
         {2, 1},
         -1},
        {"the same cover with no red stack of 2 beside it",
         position(JAUNE, {{1, 1, ROUGE}, {2, 2, JAUNE}}),
         2,
         {2, 1},
         3 + 5},
        {"for red, red 1 onto yellow 2 is the castle, with no yellow 2 left beside it",
         position(ROUGE, {{0, 2, ROUGE}, {1, 1, ROUGE}, {2, 2, JAUNE}}),
         2,
         {1, 2},
         3 + 5},
        {"a cell with no move",
         position(JAUNE, {{0, 3, JAUNE}, {1, 3, ROUGE}}),
         0,
         {0, 0},
         TARVEL_HORS_JEU},
    };
    // The case after the loop scores -2 in both directions, so the move it expects also depends on
    // the list giving 1 onto 2 before 2 onto 1.
    for (const Cas &c : cas) verifier(scoreMakerCastle, c);
    // Yellow's only moves at cell 1 top the stack with red.
    verifier(scoreMakerCastle,
             {"only red on top", position(JAUNE, {{1, 1, ROUGE}, {2, 1, ROUGE}}), 1, {1, 2}, -2});
}

TEST_F(MotifsEnLigne, DeadlyIsoleSesPilesEtCouvreCellesDeLAdversaire) {
    using testhote::position;
    // Ten points per newly settled stack. In the first case 2 onto 1 would also score 20, since 4
    // + 2 exceeds five, so the expected move is the first in the list. In the second, 2 onto 1
    // ties at 10 by isolating cell 3. In the fourth, 1 onto 2 gives -10, raised to -2, while 2
    // onto 1 settles one stack of each colour and scores 0.
    const Cas cas[] = {
        {"2 onto 1 leaves yellow 4 at cell 0 and the new stack with no live neighbour",
         position(JAUNE, {{0, 4, JAUNE}, {1, 1, JAUNE}, {2, 1, JAUNE}}),
         2,
         {1, 2},
         20},
        {"red's last neighbour is taken by covering red, not by leaving it alone",
         position(JAUNE, {{0, 1, ROUGE}, {1, 1, JAUNE}, {2, 1, JAUNE}, {3, 1, JAUNE}}),
         1,
         {1, 0},
         10},
        {"for red, being covered would settle yellow: climbing onto yellow settles nothing",
         position(ROUGE, {{0, 1, ROUGE}, {1, 1, JAUNE}, {2, 1, JAUNE}, {3, 1, JAUNE}}),
         0,
         {0, 1},
         0},
        {"1 onto 2 would leave red 4 alone for good; 3 onto 2 leaves yellow alone at cell 4",
         position(JAUNE,
                  {{0, 4, ROUGE}, {1, 1, JAUNE}, {2, 1, JAUNE}, {3, 1, JAUNE}, {4, 1, JAUNE}}),
         2,
         {3, 2},
         10},
        {"a cell with no move",
         position(JAUNE, {{0, 3, JAUNE}, {1, 3, ROUGE}}),
         1,
         {1, 1},
         TARVEL_HORS_JEU},
    };
    for (const Cas &c : cas) verifier(scoreMakerDeadlyLoneliness, c);
}

} // namespace
