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
#include <utility>
#include <vector>

using testhote::jouerTour;
using testhote::Pile;

namespace {

// Cases build their own small neighbour tables; the standard board comes back afterwards.
class Paliers : public testhote::SurTable {
  protected:
    void SetUp() override { testhote::viderTopologie(); }
};

using Table = std::vector<testhote::Entree>;
using testhote::construireTable;

// Banner and list lines 0 to n-1.
std::string liste(const Position &p, const ListeCoups &l, int n) {
    std::string s = testhote::banniere(p.tour);
    for (int k = 0; k < n; ++k) s += testhote::ligneDeCoup(p, l, k);
    return s;
}

constexpr uint8_t J = JAUNE, R = ROUGE;

} // namespace

// The turn decided by rule 1 on move 4: the list stops at move 4, although move 6 also completes
// five on an opponent stack.
TEST_F(Paliers, T5ArreteLaListeAuCoupChoisi) {
    const Position p = testhote::position(
        J,
        {{0, 1, J}, {1, 4, J}, {2, 2, R}, {3, 3, R}, {4, 2, J}, {5, 3, R}, {6, 1, J}, {7, 4, R}});
    const ListeCoups l = testhote::liste({{0, 1}, {2, 3}, {3, 2}, {6, 0}, {4, 5}, {5, 4}, {6, 7}});
    const auto t = jouerTour(p, l);
    EXPECT_EQ(t.sorties.out, "Ma couleur : jaune\n"
                             "Coup 0 : 0 (1 - jaune) ->1 (4 - jaune) \n"
                             "Coup 1 : 2 (2 - rouge) ->3 (3 - rouge) \n"
                             "Coup 2 : 3 (3 - rouge) ->2 (2 - rouge) \n"
                             "Coup 3 : 6 (1 - jaune) ->0 (1 - jaune) \n"
                             "Coup 4 : 4 (2 - jaune) ->5 (3 - rouge) \n"
                             "On choisit T5 ! \n");
    EXPECT_EQ(t.sorties.err, "");
    EXPECT_EQ(t.appels, std::vector<int32_t>{4});
}

// No rule 1 move: the whole list, then one "voisins" line for each own stack put on an opponent
// stack that rule 4 examines, with the origin's neighbour count. On this legal list rule 4 selects
// nothing (the destination is a neighbour of the origin); rule 6 refuses move 2, whose destination
// has a neighbour of 2, and plays move 3.
TEST_F(Paliers, ContrerLIsolementAfficheSesVoisinsSansChoisir) {
    construireTable({{0, {1, 4, 5}}, {1, {0, 2}}, {2, {1, 3}}, {3, {2}}, {4, {0}}, {5, {0}}});
    const Position p = testhote::position(
        R, {{0, 1, R}, {1, 2, J}, {2, 1, J}, {3, 1, R}, {4, 5, J}, {5, 0, VIDE}});
    const ListeCoups l = testhote::liste({{0, 1}, {1, 0}, {1, 2}, {2, 1}, {2, 3}, {3, 2}});
    const auto t = jouerTour(p, l);
    EXPECT_EQ(t.sorties.out, "Ma couleur : rouge\n"
                             "Coup 0 : 0 (1 - rouge) ->1 (2 - jaune) \n"
                             "Coup 1 : 1 (2 - jaune) ->0 (1 - rouge) \n"
                             "Coup 2 : 1 (2 - jaune) ->2 (1 - jaune) \n"
                             "Coup 3 : 2 (1 - jaune) ->1 (2 - jaune) \n"
                             "Coup 4 : 2 (1 - jaune) ->3 (1 - rouge) \n"
                             "Coup 5 : 3 (1 - rouge) ->2 (1 - jaune) \n"
                             "3 voisins\n"
                             "1 voisins\n"
                             "On choisit T3! \n");
    EXPECT_EQ(t.appels, std::vector<int32_t>{3});
}

// One case per rule firing, and the cases where it must not. The list is printed in full before
// any rule after the first; `suite` is what follows it.
TEST_F(Paliers, ChaqueRegle) {
    // 0 sees 1, which sees 0 and 2: the table of most single-move cases.
    const Table chaine = {{0, {1}}, {1, {0, 2}}};
    struct Cas {
        const char *nom;
        Table table;
        std::vector<Pile> piles;
        std::vector<Coup> coups;
        std::string suite;
        std::vector<int32_t> appels;
    } cas[] = {
        {"isoler: voisins pleins ou vides",
         {{0, {1}}, {1, {2, 3}}},
         {{0, 1, J}, {1, 1, R}, {2, 5, R}},
         {{0, 1}},
         "On choisit d'isoler ! \n",
         {0}},
        {"isoler: une destination sans voisins",
         {{0, {1}}},
         {{0, 1, J}, {1, 1, R}},
         {{0, 1}},
         "On choisit d'isoler ! \n",
         {0}},
        // The origin is a neighbour of the destination, with a height of 1: never isolated.
        {"isoler jamais quand la destination voit l'origine",
         {{0, {1}}, {1, {0, 2, 3}}},
         {{0, 1, J}, {1, 1, R}, {2, 5, R}},
         {{0, 1}},
         "1 voisins\nOn choisit T2 v2 ! \n",
         {0}},
        {"isoler2: pile de 4 entouree de piles de 3 et plus",
         {{0, {1}}, {1, {0, 2, 3}}},
         {{0, 3, J}, {1, 1, R}, {2, 3, R}, {3, 4, J}},
         {{0, 1}},
         "On choisit d'isoler2 ! \n",
         {0}},
        {"isoler2: un voisin de 1 l'empeche",
         {{0, {1}}, {1, {0, 2, 3}}},
         {{0, 3, J}, {1, 1, R}, {2, 3, R}, {3, 1, J}},
         {{0, 1}},
         "1 voisins\nOn choisit le coup de désespoir ! \n",
         {0}},
        {"isoler2: jamais une pile de 2",
         {{0, {1}}, {1, {2}}},
         {{0, 1, J}, {1, 1, R}, {2, 4, R}},
         {{0, 1}},
         "1 voisins\nOn choisit T2 v2 ! \n",
         {0}},
        // Only a move that is not legal (the destination is not a neighbour of the origin) lets
        // rule 4 fire: every neighbour of the origin is full or empty.
        {"contrer l'isolement",
         {{0, {2, 3}}, {1, {4}}},
         {{0, 1, J}, {1, 2, R}, {2, 5, R}, {4, 1, R}},
         {{0, 1}},
         "2 voisins\nOn choisit de contrer l'isolement ! \n",
         {0}},
        {"T4", {{1, {2}}}, {{0, 1, R}, {1, 3, R}, {2, 2, R}}, {{0, 1}}, "On choisit T4 ! \n", {0}},
        {"T4 jamais quand la destination voit l'origine de 1",
         chaine,
         {{0, 1, R}, {1, 3, R}, {2, 2, R}},
         {{0, 1}},
         "",
         {}},
        {"T4: un voisin de 1 de ma couleur l'empeche aussi",
         {{1, {2}}},
         {{0, 1, R}, {1, 3, R}, {2, 1, J}},
         {{0, 1}},
         "",
         {}},
        {"T3", chaine, {{0, 1, R}, {1, 2, R}, {2, 0, VIDE}}, {{0, 1}}, "On choisit T3! \n", {0}},
        {"T3 jamais un 2 sur un 1 qui le voit",
         {{0, {1}}, {1, {0}}},
         {{0, 2, R}, {1, 1, R}},
         {{0, 1}},
         "",
         {}},
        {"T2", chaine, {{0, 1, R}, {1, 1, R}, {2, 2, J}}, {{0, 1}}, "On choisit T2 ! \n", {0}},
        {"T2: un voisin de 3 l'empeche",
         chaine,
         {{0, 1, R}, {1, 1, R}, {2, 3, J}},
         {{0, 1}},
         "",
         {}},
        {"T4 v2",
         chaine,
         {{0, 2, J}, {1, 2, R}, {2, 2, R}},
         {{0, 1}},
         "1 voisins\nOn choisit T4 v2 ! \n",
         {0}},
        {"T3 v2",
         chaine,
         {{0, 1, J}, {1, 2, R}, {2, 1, R}},
         {{0, 1}},
         "1 voisins\nOn choisit T3 v2 ! \n",
         {0}},
        {"T3 v2: un voisin de 2 l'empeche",
         chaine,
         {{0, 1, J}, {1, 2, R}, {2, 2, R}},
         {{0, 1}},
         "1 voisins\nOn choisit le coup de désespoir ! \n",
         {0}},
        {"T2 v2",
         chaine,
         {{0, 1, J}, {1, 1, R}, {2, 4, R}},
         {{0, 1}},
         "1 voisins\nOn choisit T2 v2 ! \n",
         {0}},
        // Own on own and opponent stacks merged into five are never played: no index at all.
        {"aucune regle",
         {{0, {1}}, {1, {0}}, {2, {3}}, {3, {2}}},
         {{0, 1, J}, {1, 2, J}, {2, 2, R}, {3, 3, R}},
         {{0, 1}, {1, 0}, {2, 3}, {3, 2}},
         "",
         {}},
        {"desespoir: le premier pion sur l'adversaire, quelles que soient les hauteurs",
         {{0, {1}}, {1, {0, 2}}, {2, {1, 6}}, {3, {4}}, {4, {3, 5}}},
         {{0, 1, J}, {1, 2, J}, {2, 2, R}, {3, 2, J}, {4, 2, R}, {5, 1, R}, {6, 1, R}},
         {{0, 1}, {1, 2}, {2, 1}, {3, 4}, {4, 3}},
         "2 voisins\n1 voisins\nOn choisit le coup de désespoir ! \n",
         {1}},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        construireTable(c.table);
        const Position p = testhote::position(J, c.piles);
        const ListeCoups l = testhote::liste(c.coups);
        const auto t = jouerTour(p, l);
        EXPECT_EQ(t.sorties.out, liste(p, l, l.nombre) + c.suite);
        EXPECT_EQ(t.sorties.err, "");
        EXPECT_EQ(t.appels, c.appels);
    }
}

// The rule order wins over the list order; within a rule the first move in list order wins.
TEST_F(Paliers, PrecedenceEtDepartage) {
    struct Cas {
        const char *nom;
        Table table;
        std::vector<Pile> piles;
        std::vector<Coup> coups;
        int imprimes; // list lines printed
        std::string suite;
        std::vector<int32_t> appels;
    } cas[] = {
        {"T5 avant isoler",
         {{0, {1}}, {1, {}}},
         {{0, 1, J}, {1, 1, R}, {2, 2, J}, {3, 3, R}},
         {{0, 1}, {2, 3}, {3, 2}},
         2,
         "On choisit T5 ! \n",
         {1}},
        {"isoler avant T4",
         {{0, {1}}, {1, {}}, {2, {}}, {3, {}}},
         {{0, 1, J}, {1, 1, R}, {2, 1, R}, {3, 3, R}},
         {{2, 3}, {0, 1}},
         2,
         "On choisit d'isoler ! \n",
         {1}},
        {"T4 avant T3 avant T2",
         {{0, {1}}, {1, {0}}, {2, {3}}, {3, {2}}, {4, {5}}, {5, {4}}},
         {{0, 1, R}, {1, 1, R}, {2, 1, R}, {3, 2, R}, {4, 1, R}, {5, 3, R}},
         {{0, 1}, {2, 3}, {5, 4}},
         3,
         "On choisit T4 ! \n",
         {2}},
        {"T2 des pions adverses avant T4 v2",
         {{0, {1}}, {1, {0}}, {2, {3}}, {3, {2}}},
         {{0, 2, J}, {1, 2, R}, {2, 1, R}, {3, 1, R}},
         {{0, 1}, {2, 3}},
         2,
         "1 voisins\nOn choisit T2 ! \n",
         {1}},
        {"T3 avant T2",
         {{0, {1}}, {1, {0}}, {2, {3}}, {3, {2}}},
         {{0, 1, R}, {1, 1, R}, {2, 1, R}, {3, 2, R}},
         {{0, 1}, {2, 3}},
         2,
         "On choisit T3! \n",
         {1}},
        {"T3 v2 avant T2 v2",
         {{0, {1}}, {1, {0}}, {2, {3}}, {3, {2}}},
         {{0, 1, J}, {1, 1, R}, {2, 1, J}, {3, 2, R}},
         {{0, 1}, {2, 3}},
         2,
         "1 voisins\n1 voisins\nOn choisit T3 v2 ! \n",
         {1}},
        {"le premier T3 de la liste",
         {{0, {1}}, {1, {0}}, {2, {3}}, {3, {2}}},
         {{0, 1, R}, {1, 2, R}, {2, 1, R}, {3, 2, R}},
         {{3, 2}, {2, 3}, {0, 1}},
         3,
         "On choisit T3! \n",
         {1}},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        construireTable(c.table);
        const Position p = testhote::position(J, c.piles);
        const ListeCoups l = testhote::liste(c.coups);
        const auto t = jouerTour(p, l);
        EXPECT_EQ(t.sorties.out, liste(p, l, c.imprimes) + c.suite);
        EXPECT_EQ(t.appels, c.appels);
    }
}

TEST_F(Paliers, ListeVide) {
    const auto t = jouerTour(testhote::position(R, {{0, 1, R}}), ListeCoups{});
    EXPECT_EQ(t.sorties.out, "Ma couleur : rouge\n");
    EXPECT_EQ(t.sorties.err, "");
    EXPECT_TRUE(t.appels.empty());
}

// Whole games on the standard board, the player on both sides after a few random opening moves:
// every index it records is one of the list, it records at most one, and rule 4 never plays on
// these legal lists. A turn with no index ends the game here (the host decides what that means).
TEST(PaliersPartie, PartiesCompletes) {
    // Each game starts a few random moves in, so that positions other than the start come first.
    const auto depart = [](unsigned graine) {
        Position p = plateau::POSITION_DEPART;
        for (unsigned k = 0; k < graine % 8; ++k) {
            const ListeCoups l = getCoupsLegaux(p);
            const Coup c = l.coups[rand() % l.nombre];
            p = jouerCoup(p, c.origine, c.destination);
        }
        return p;
    };
    testhote::jouerParties(20, depart,
                           [](const Position &, const ListeCoups &l, const testhote::Tour &t) {
                               EXPECT_LE(t.appels.size(), 1u);
                               EXPECT_EQ(t.sorties.out.find("contrer"), std::string::npos);
                               // A turn that records nothing ends the game.
                               return t.appels.empty() ? -1 : testhote::indiceUnique(l, t);
                           });
}
