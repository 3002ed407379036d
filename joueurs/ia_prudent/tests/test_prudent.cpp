#include "cas.h"
#include "hote.h"
#include "partie.h"
#include "plateau.h"
#include "testhote.h"
#include "vaskor.h"

#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using testhote::jouerTour;
using testhote::Pile;

namespace {

constexpr uint8_t J = JAUNE, R = ROUGE;

// The two warnings of the study, each a pair of lines.
const std::string D = "le coup peut être dangeureux ! \non reprend 'd', la destination \n";
const std::string U = "le coup est peut-être inutile ! \non reprend 'd', la destination \n";
const std::string REGARDE = "On regarde le coup ! \n";
const std::string CHOISIT = "On choisit ce coup ! \n";

// The whole output of a turn: the study, with the warnings of each move written as a string of
// D (danger) and U (useless); the second walk of the list, up to the move it selects; the final
// line.
std::string attendu(const Position &p, const ListeCoups &l, const std::vector<std::string> &alertes,
                    int32_t index, bool parLaPhase2) {
    std::string s = testhote::banniere(p.tour);
    for (int k = 0; k < l.nombre; ++k) {
        s += testhote::ligneDeCoup(p, l, k);
        for (char a : alertes.at(size_t(k))) s += a == 'D' ? D : U;
    }
    const int imprimes = parLaPhase2 ? index + 1 : l.nombre;
    for (int k = 0; k < imprimes; ++k) s += testhote::ligneDeCoup(p, l, k);
    return s + (parLaPhase2 ? REGARDE : CHOISIT);
}

struct Cas {
    const char *nom;
    std::vector<Pile> piles;
    std::vector<Coup> coups;
    std::vector<std::string> alertes; // per move
    int32_t index;
    bool parLaPhase2;
};

void verifier(const Cas &c) {
    SCOPED_TRACE(c.nom);
    const Position p = testhote::position(J, c.piles);
    const ListeCoups l = testhote::liste(c.coups);
    const auto t = jouerTour(p, l);
    EXPECT_EQ(t.sorties.out, attendu(p, l, c.alertes, c.index, c.parLaPhase2));
    EXPECT_EQ(t.sorties.err, "");
    EXPECT_EQ(t.appels, std::vector<int32_t>{c.index});
}

// The player reads neighbours from the move list alone: the table is emptied for every test, so
// that a player asking the library would find no neighbour at all.
class Prudent : public testhote::SurTable {
  protected:
    void SetUp() override { testhote::viderTopologie(); }
};

} // namespace

// The second phase selects nothing: the list comes out twice in full before the third phase
// plays. Move 2 marks danger 5; move 3 shares only its origin with that mark's destination and
// only its destination with the mark's origin, so it does not touch the mark.
TEST_F(Prudent, ListeImprimeeDeuxFois) {
    const Position p = testhote::position(J, {{0, 1, J}, {1, 1, R}, {2, 2, R}});
    const ListeCoups l = testhote::liste({{0, 1}, {1, 0}, {1, 2}, {2, 1}});
    const std::string lignes = "Coup 0 : 0 (1 - jaune) ->1 (1 - rouge) \n"
                               "Coup 1 : 1 (1 - rouge) ->0 (1 - jaune) \n"
                               "Coup 2 : 1 (1 - rouge) ->2 (2 - rouge) \n"
                               "Coup 3 : 2 (2 - rouge) ->1 (1 - rouge) \n";
    const auto t = testhote::jouerTourTire(1, 0, p, l); // decided by the third phase: no draw
    EXPECT_EQ(t.sorties.out, "Ma couleur : jaune\n"
                             "Coup 0 : 0 (1 - jaune) ->1 (1 - rouge) \n" +
                                 D + D + D + "Coup 1 : 1 (1 - rouge) ->0 (1 - jaune) \n" + D + D +
                                 D + "Coup 2 : 1 (1 - rouge) ->2 (2 - rouge) \n" + D + D +
                                 "Coup 3 : 2 (2 - rouge) ->1 (1 - rouge) \n" + D + D + D + lignes +
                                 "On choisit ce coup ! \n");
    EXPECT_EQ(t.sorties.err, "");
    EXPECT_EQ(t.appels, std::vector<int32_t>{3});
}

// Each check, with its scan succeeding (the mark changes the choice) and failing (its twin).
// Danger marks show in the third phase: a move that touches one, by its origin or as the marked
// move itself, is passed over. Useless marks show in the second phase.
TEST_F(Prudent, ChaqueVerification) {
    const Cas cas[] = {
        {"1: vers un pion adverse depuis une pile de 3",
         {{0, 1, R}, {1, 3, R}, {2, 1, R}, {3, 1, R}, {4, 1, R}, {5, 1, R}},
         {{0, 1}, {0, 3}, {4, 5}, {1, 2}},
         {"D", "DDD", "DDD", "DDD"},
         2,
         false},
        {"1: le pion est a moi",
         {{0, 1, R}, {1, 3, R}, {2, 1, J}, {3, 1, R}, {4, 1, R}, {5, 1, R}},
         {{0, 1}, {0, 3}, {4, 5}, {1, 2}},
         {"D", "DDD", "DDD", "DDD"},
         1,
         false},
        {"1: le dernier coup marque",
         {{0, 1, R}, {1, 3, R}, {2, 1, R}, {3, 1, R}, {4, 1, R}, {5, 3, R}, {6, 1, R}},
         {{0, 1}, {4, 5}, {4, 6}, {0, 3}, {1, 2}, {5, 2}},
         {"D", "D", "DDD", "DDD", "DDD", "DDD"},
         3,
         false},
        {"2: vers une pile adverse de 3 depuis un pion",
         {{0, 1, R}, {1, 1, R}, {2, 3, R}, {3, 1, R}, {4, 1, R}, {5, 1, R}},
         {{0, 1}, {0, 3}, {4, 5}, {1, 2}},
         {"DDD", "DDD", "DDD", "D"},
         2,
         false},
        {"2: la pile de 3 est a moi",
         {{0, 1, R}, {1, 1, R}, {2, 3, J}, {3, 1, R}, {4, 1, R}, {5, 1, R}},
         {{0, 1}, {0, 3}, {4, 5}, {1, 2}},
         {"DDD", "DDD", "DDD", "D"},
         0,
         false},
        {"3: vers une pile adverse de 2 depuis une pile de 2",
         {{0, 1, R}, {1, 2, R}, {2, 2, R}, {3, 1, R}, {4, 1, R}, {5, 1, R}},
         {{0, 1}, {0, 3}, {4, 5}, {1, 2}},
         {"DD", "DDD", "DDD", "DD"},
         2,
         false},
        {"3: la pile de 2 est a moi",
         {{0, 1, R}, {1, 2, R}, {2, 2, J}, {3, 1, R}, {4, 1, R}, {5, 1, R}},
         {{0, 1}, {0, 3}, {4, 5}, {1, 2}},
         {"DD", "DDD", "DDD", "DD"},
         0,
         false},
        {"4: mon 3 sur mon 2 qui ne voit que moi",
         {{0, 3, J}, {1, 2, J}, {2, 1, J}, {3, 1, R}, {4, 1, R}},
         {{0, 1}, {1, 2}, {3, 4}},
         {"DUD", "DDD", "DDD"},
         2,
         false},
        {"4: le 2 voit un pion adverse",
         {{0, 3, J}, {1, 2, J}, {2, 1, R}, {3, 1, R}, {4, 1, R}},
         {{0, 1}, {1, 2}, {3, 4}},
         {"DUD", "DDD", "DDD"},
         0,
         true},
        {"5: mon 2 sur mon 3 qui ne voit que moi",
         {{0, 2, J}, {1, 3, J}, {2, 1, J}, {3, 1, R}, {4, 1, R}},
         {{0, 1}, {1, 2}, {3, 4}},
         {"DU", "DDD", "DDD"},
         2,
         false},
        {"5: le 3 voit un pion adverse",
         {{0, 2, J}, {1, 3, J}, {2, 1, R}, {3, 1, R}, {4, 1, R}},
         {{0, 1}, {1, 2}, {3, 4}},
         {"DU", "DDD", "DDD"},
         0,
         true},
        // An own 4 on an own 1: the useless pair comes between the first two danger pairs.
        {"6: mon 4 sur mon pion qui ne voit que moi",
         {{0, 4, J}, {1, 1, J}, {2, 1, J}, {3, 1, R}, {4, 1, R}},
         {{0, 1}, {1, 2}, {3, 4}},
         {"DUDD", "DDD", "DDD"},
         2,
         false},
        {"6: le pion voit un pion adverse",
         {{0, 4, J}, {1, 1, J}, {2, 1, R}, {3, 1, R}, {4, 1, R}},
         {{0, 1}, {1, 2}, {3, 4}},
         {"DUDD", "DDD", "DDD"},
         0,
         true},
        // Onto a stack of 4 only an own 1 on an own 4 writes anything.
        {"7: mon pion sur mon 4 qui ne voit que moi",
         {{0, 1, J}, {1, 4, J}, {2, 1, J}, {3, 1, R}, {4, 1, R}},
         {{0, 1}, {1, 2}, {3, 4}},
         {"U", "DUDD", "DDD"},
         2,
         false},
        {"7: le 4 voit un pion adverse",
         {{0, 1, J}, {1, 4, J}, {2, 1, R}, {3, 1, R}, {4, 1, R}},
         {{0, 1}, {1, 2}, {3, 4}},
         {"U", "DDD", "DDD"},
         0,
         true},
        // The cell in between may be of any colour: here it is the player's own.
        {"8: un pion, puis une pile adverse de 3",
         {{0, 1, R}, {1, 1, R}, {2, 1, J}, {3, 3, R}, {4, 1, R}, {5, 1, R}, {6, 1, R}},
         {{0, 1}, {0, 4}, {5, 6}, {1, 2}, {2, 3}},
         {"DDD", "DDD", "DDD", "DDD", "D"},
         2,
         false},
        {"8: la pile de 3 est a moi",
         {{0, 1, R}, {1, 1, R}, {2, 1, J}, {3, 3, J}, {4, 1, R}, {5, 1, R}, {6, 1, R}},
         {{0, 1}, {0, 4}, {5, 6}, {1, 2}, {2, 3}},
         {"DDD", "DDD", "DDD", "DDD", "D"},
         0,
         false},
        {"9: un pion, puis une pile adverse de 2",
         {{0, 1, R}, {1, 2, R}, {2, 1, R}, {3, 2, R}, {4, 1, R}, {5, 1, R}, {6, 1, R}},
         {{0, 1}, {0, 4}, {5, 6}, {1, 2}, {2, 3}},
         {"DD", "DDD", "DDD", "DDD", "DD"},
         2,
         false},
        {"9: la pile de 2 est a moi",
         {{0, 1, R}, {1, 2, R}, {2, 1, R}, {3, 2, J}, {4, 1, R}, {5, 1, R}, {6, 1, R}},
         {{0, 1}, {0, 4}, {5, 6}, {1, 2}, {2, 3}},
         {"DD", "DDD", "DDD", "DDD", "DD"},
         0,
         false},
        {"10: une pile de 2, puis une pile adverse de 2",
         {{0, 1, R}, {1, 1, R}, {2, 2, R}, {3, 2, R}, {4, 1, R}, {5, 1, R}, {6, 1, R}},
         {{0, 1}, {0, 4}, {5, 6}, {1, 2}, {2, 3}},
         {"DDD", "DDD", "DDD", "DD", "DD"},
         2,
         false},
        {"10: la derniere pile de 2 est a moi",
         {{0, 1, R}, {1, 1, R}, {2, 2, R}, {3, 2, J}, {4, 1, R}, {5, 1, R}, {6, 1, R}},
         {{0, 1}, {0, 4}, {5, 6}, {1, 2}, {2, 3}},
         {"DDD", "DDD", "DDD", "DD", "DD"},
         0,
         false},
    };
    for (const Cas &c : cas) verifier(c);
}

// The second phase: an own stack made five high, the first such move in list order.
TEST_F(Prudent, CinqPropres) {
    const Cas cas[] = {
        {"1-4: un pion sur une pile adverse de 4", {{0, 1, J}, {1, 4, R}}, {{0, 1}}, {""}, 0, true},
        {"1-4: la hauteur de l'origine n'est pas regardee",
         {{0, 3, J}, {1, 4, J}},
         {{0, 1}},
         {""},
         0,
         true},
        {"1-4: refuse par la marque de danger 3",
         {{0, 1, J}, {1, 4, R}, {2, 2, R}, {3, 2, R}},
         {{0, 1}, {0, 2}, {2, 3}},
         {"", "DD", "DD"},
         2,
         false},
        {"1-4: sans la marque de danger 3",
         {{0, 1, J}, {1, 4, R}, {2, 2, R}, {3, 2, J}},
         {{0, 1}, {0, 2}, {2, 3}},
         {"", "DD", "DD"},
         0,
         true},
        {"2-3", {{0, 2, J}, {1, 3, R}}, {{0, 1}}, {"D"}, 0, true},
        {"3-2", {{0, 3, J}, {1, 2, R}}, {{0, 1}}, {"DD"}, 0, true},
        {"4-1", {{0, 4, J}, {1, 1, R}}, {{0, 1}}, {"DDD"}, 0, true},
        {"le premier coup de la liste, quelle que soit la regle",
         {{0, 4, J}, {1, 1, R}, {2, 1, J}, {3, 4, R}},
         {{0, 1}, {2, 3}},
         {"DDD", ""},
         0,
         true},
        {"avant la troisieme phase",
         {{0, 2, J}, {1, 3, R}, {4, 1, R}, {5, 1, R}},
         {{4, 5}, {0, 1}},
         {"DDD", "D"},
         1,
         true},
        // Mark 2-3 ends on move 2: rule 2-3 refuses every move from its origin and every move
        // onto its destination; rule 1-4, which does not look at the origin's height, is not
        // affected by it.
        {"la marque 2-3 ne touche que la regle 2-3",
         {{0, 2, J}, {1, 3, J}, {2, 2, J}, {3, 3, J}, {5, 1, R}, {6, 4, R}},
         {{2, 1}, {0, 3}, {0, 1}, {3, 5}, {0, 6}},
         {"DU", "DU", "DU", "DDD", ""},
         4,
         true},
    };
    for (const Cas &c : cas) verifier(c);
}

// The third phase takes an opponent stack onto an opponent stack of at most 2.
TEST_F(Prudent, PetitesPilesAdverses) {
    verifier(
        {"la premiere pile adverse de 2 au plus",
         {{0, 2, R}, {1, 3, R}, {2, 1, R}, {3, 1, J}, {4, 1, J}, {5, 1, R}, {6, 2, R}, {7, 2, R}},
         {{0, 1}, {2, 3}, {4, 5}, {6, 7}},
         {"D", "DDD", "DDD", "DD"},
         3,
         false});
}

// The fourth phase. Only move 3 is acceptable: move 0 starts from an own stack, move 1 goes onto
// a 4, move 2 shares its origin with danger mark 1 (move 6), move 4 is danger mark 2 itself, move
// 5 shares its destination with danger mark 1, move 6 is that mark. Move 3 puts an opponent stack
// on an own one. Whatever the seed, move 3 is played after as many draws as it takes.
TEST_F(Prudent, TirageJusquAUnCoupAcceptable) {
    const Position p = testhote::position(
        J, {{0, 1, R}, {1, 1, J}, {2, 1, R}, {3, 4, J}, {4, 1, R}, {5, 3, R}, {6, 1, R}});
    const ListeCoups l = testhote::liste({{1, 0}, {2, 3}, {4, 1}, {0, 1}, {5, 6}, {6, 5}, {4, 5}});
    const std::vector<std::string> alertes = {"DDD", "", "DDD", "DDD", "DDD", "D", "D"};
    for (unsigned graine = 1; graine <= 30; ++graine) {
        SCOPED_TRACE(graine);
        srand(graine);
        int tirages = 1;
        while (rand() % 7 != 3) ++tirages;
        const auto t = testhote::jouerTourTire(graine, tirages, p, l);
        EXPECT_EQ(t.sorties.out, attendu(p, l, alertes, 3, false));
        EXPECT_EQ(t.appels, std::vector<int32_t>{3});
    }
}

// No move is acceptable (own origins and moves onto a 4): one draw, played.
TEST_F(Prudent, AucunTirageAcceptable) {
    const Position p =
        testhote::position(J, {{0, 1, J}, {1, 1, R}, {2, 1, R}, {3, 4, J}, {4, 1, R}});
    const ListeCoups l = testhote::liste({{0, 1}, {2, 3}, {4, 3}});
    const int32_t r = testhote::restes(7, 1, 3)[0];
    const auto t = testhote::jouerTourTire(7, 1, p, l); // one draw only
    EXPECT_EQ(t.sorties.out, attendu(p, l, {"DDD", "", ""}, r, false));
    EXPECT_EQ(t.appels, std::vector<int32_t>{r});
}

TEST_F(Prudent, ListeVide) {
    testhote::verifierListeVide("Ma couleur : rouge\n");
}

// Whole games on the standard board, the player on both sides: one index per turn, always in
// the list.
TEST(PrudentPartie, PartiesCompletes) {
    testhote::jouerParties(5, [](const Position &, const ListeCoups &l, const testhote::Tour &t) {
        return testhote::indiceUnique(l, t);
    });
}
