#include "cas.h"
#include "partie.h"
#include "plateau.h"
#include "testhote.h"
#include "vaskor.h"

#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

using testhote::Cas;
using testhote::LEGAUX;
using testhote::liste;
using testhote::listeDuCas;
using testhote::position;
using testhote::restes;
using testhote::verifier;

namespace {

constexpr uint8_t J = JAUNE, R = ROUGE;

class Ouverture : public testhote::SurTable {};

// The banner and the lines of entries 0 to dernier, written here independently of the player.
std::string liste_affichee(const Position &p, const ListeCoups &l, int32_t dernier) {
    std::string s = testhote::banniere(p.tour);
    for (int32_t k = 0; k <= dernier; ++k) s += testhote::ligneDeCoup(p, l, k);
    return s;
}

// A case whose opening pass finds nothing: the banner and the whole list, then the message.
void verifierRegle(Cas c) {
    const ListeCoups l = listeDuCas(c);
    c.sortie = liste_affichee(c.position, l, l.nombre - 1) + "On choisit ce coup ! \n";
    verifier(c, l);
}

} // namespace

TEST_F(Ouverture, Ouvertures) {
    const Cas cas[] = {
        // List: 0->2, 2->0, 5->9, 9->5. Both openings apply; 0->2 comes first in the list and
        // the lines stop at it.
        {"jaune, 0->2 avant 5->9",
         {},
         position(J, {{0, 1, J}, {2, 1, R}, {5, 1, J}, {9, 1, R}}),
         LEGAUX,
         {0},
         "Ma couleur : jaune\n"
         "Coup 0 : 0 (1 - jaune) ->2 (1 - rouge) \n"
         " On choisit ce coup !\n"},
        {"origine de 2",
         {},
         position(J, {{0, 2, J}, {2, 1, R}, {5, 1, J}, {9, 1, J}}),
         LEGAUX,
         {2},
         "Ma couleur : jaune\n"
         "Coup 0 : 0 (2 - jaune) ->2 (1 - rouge) \n"
         "Coup 1 : 2 (1 - rouge) ->0 (2 - jaune) \n"
         "Coup 2 : 5 (1 - jaune) ->9 (1 - jaune) \n"
         " On choisit ce coup ! \n"},
        // Red on 0 and 5: no opening; the list is shown in full and 5->9 merges red singles.
        {"origine adverse",
         {},
         position(J, {{0, 1, R}, {2, 1, J}, {5, 1, R}, {9, 1, R}}),
         LEGAUX,
         {2},
         "Ma couleur : jaune\n"
         "Coup 0 : 0 (1 - rouge) ->2 (1 - jaune) \n"
         "Coup 1 : 2 (1 - jaune) ->0 (1 - rouge) \n"
         "Coup 2 : 5 (1 - rouge) ->9 (1 - rouge) \n"
         "Coup 3 : 9 (1 - rouge) ->5 (1 - rouge) \n"
         "On choisit ce coup ! \n"},
        // A destination of 2 is no opening; the draw (seed 1: 1) takes red 2->0.
        {"destination de 2",
         {},
         position(J, {{0, 1, J}, {2, 2, R}}),
         LEGAUX,
         {1},
         "Ma couleur : jaune\n"
         "Coup 0 : 0 (1 - jaune) ->2 (2 - rouge) \n"
         "Coup 1 : 2 (2 - rouge) ->0 (1 - jaune) \n"
         "On choisit ce coup ! \n",
         1,
         1},
        // List: 19->26, 19->27, 26->19, 26->27, 26->34, 27->19, 27->26, 34->26.
        {"rouge, 26->34 avant 27->19",
         {},
         position(R, {{19, 1, J}, {26, 1, R}, {27, 1, R}, {34, 1, J}}),
         LEGAUX,
         {4},
         "Ma couleur : rouge\n"
         "Coup 0 : 19 (1 - jaune) ->26 (1 - rouge) \n"
         "Coup 1 : 19 (1 - jaune) ->27 (1 - rouge) \n"
         "Coup 2 : 26 (1 - rouge) ->19 (1 - jaune) \n"
         "Coup 3 : 26 (1 - rouge) ->27 (1 - rouge) \n"
         "Coup 4 : 26 (1 - rouge) ->34 (1 - jaune) \n"
         " On choisit ce coup !\n"},
        {"rouge, 27->19",
         {},
         position(R, {{19, 1, J}, {27, 1, R}}),
         LEGAUX,
         {1},
         "Ma couleur : rouge\n"
         "Coup 0 : 19 (1 - jaune) ->27 (1 - rouge) \n"
         "Coup 1 : 27 (1 - rouge) ->19 (1 - jaune) \n"
         "On choisit ce coup !\n"},
        // Yellow's cells are no opening for red.
        {"pas les ouvertures de l'autre couleur",
         {},
         position(R, {{0, 1, R}, {2, 1, R}}),
         liste({{0, 2}}),
         {0},
         "Ma couleur : rouge\n"
         "Coup 0 : 0 (1 - rouge) ->2 (1 - rouge) \n"
         "On choisit ce coup ! \n",
         1,
         1},
        // A colour to move other than yellow or red has no opening (and its own stacks are
        // never drawn: the one draw over the list plays entry 0).
        {"autre couleur",
         {},
         position(3, {{0, 1, 3}, {2, 1, J}}),
         liste({{0, 2}}),
         {0},
         "Ma couleur : jaune\n"
         "Coup 0 : 0 (1 - jaune) ->2 (1 - jaune) \n"
         "On choisit ce coup ! \n",
         1,
         1},
        {"depart, jaune",
         {},
         plateau::POSITION_DEPART,
         LEGAUX,
         {1},
         "Ma couleur : jaune\n"
         "Coup 0 : 0 (1 - jaune) ->1 (1 - rouge) \n"
         "Coup 1 : 0 (1 - jaune) ->2 (1 - jaune) \n"
         " On choisit ce coup !\n"},
    };
    for (const Cas &c : cas) verifier(c);
}

TEST_F(Ouverture, DepartRouge) {
    Position p = plateau::POSITION_DEPART;
    p.tour = R;
    const ListeCoups l = getCoupsLegaux(p);
    // Every neighbour of cells 0 to 25 is a move, then 26->17, 26->18, 26->19, 26->25, 26->27.
    int32_t avant = 0;
    for (int c = 0; c < 26; ++c) avant += plateau::TOPOLOGIE[size_t(c)].nombre;
    const int32_t k = avant + 5;
    ASSERT_EQ(l.coups[k].origine, 26);
    ASSERT_EQ(l.coups[k].destination, 34);
    verifier({"depart, rouge", {}, p, l, {k}, liste_affichee(p, l, k) + " On choisit ce coup !\n"},
             l);
}

// The passes after the opening, each firing, and their order.
TEST_F(Ouverture, Regles) {
    const Cas cas[] = {
        // Our 3 onto red 2 (entry 4) before our 2 onto the lone red 1 (entry 0).
        // List: 0->1, 1->0, 1->2, 2->1, 2->3, 3->2.
        {"notre cinq avant la prise d'un isole",
         {{0, 1}, {1, 2}, {2, 3}},
         position(J, {{0, 2, J}, {1, 1, R}, {2, 3, J}, {3, 2, R}}),
         LEGAUX,
         {4}},
        // Our 2 onto the lone red 1 on 4 (entry 2) before the earlier red singles merge.
        // List: 0->1, 1->0, 3->4, 4->3.
        {"prise d'un isole avant la fusion d'isoles",
         {{0, 1}, {3, 4}},
         position(J, {{0, 1, R}, {1, 1, R}, {3, 2, J}, {4, 1, R}}),
         LEGAUX,
         {2}},
        // Red 2 on 5 beside 4 could make red five on our 3: the red singles merge instead.
        // List: 0->1, 1->0, 3->4, 4->3, 4->5, 5->4.
        {"un 2 adverse a cote: pas de prise",
         {{0, 1}, {3, 4}, {4, 5}},
         position(J, {{0, 1, R}, {1, 1, R}, {3, 2, J}, {4, 1, R}, {5, 2, R}}),
         LEGAUX,
         {0}},
        // Our 2 beside it is no threat; of the two takings 3->4 and 5->4, the first.
        {"un 2 des notres a cote",
         {{0, 1}, {3, 4}, {4, 5}},
         position(J, {{0, 1, R}, {1, 1, R}, {3, 2, J}, {4, 1, R}, {5, 2, J}}),
         LEGAUX,
         {2}},
        // 3->4 is threatened by red 5, 6->7 is safe.
        // List: 3->4, 4->3, 4->5, 5->4, 6->7, 7->6.
        {"premiere prise sans risque",
         {{3, 4}, {4, 5}, {6, 7}},
         position(J, {{3, 2, J}, {4, 1, R}, {5, 2, R}, {6, 2, J}, {7, 1, R}}),
         LEGAUX,
         {4}},
        // A red 2 onto a red 1 is no taking of ours; the draw (seed 1: 1) takes red 4->3.
        {"prise avec un 2 adverse",
         {{3, 4}},
         position(J, {{3, 2, R}, {4, 1, R}}),
         LEGAUX,
         {1},
         "",
         1,
         1},
        // Red 1->1 merges; red onto ours, red 2 onto red 1 (3) do not.
        // List: 0->1, 1->0, 2->3, 3->2, 4->5, 5->4.
        {"fusion d'isoles adverses",
         {{0, 1}, {2, 3}, {4, 5}},
         position(J, {{0, 1, R}, {1, 1, J}, {2, 2, R}, {3, 1, R}, {4, 1, R}, {5, 1, R}}),
         LEGAUX,
         {4}},
        // Our 2 on 1 onto red 2 on 0, which could take our other 2 on 2.
        // List: 0->1, 0->2, 1->0, 2->0.
        {"proteger un 2",
         {{0, 1}, {0, 2}},
         position(J, {{0, 2, R}, {1, 2, J}, {2, 2, J}}),
         LEGAUX,
         {2}},
        // The only 2 of ours beside red 0 is the one that moves: the draw (seed 1: 3) takes
        // red 2->0.
        {"rien a proteger",
         {{0, 1}, {0, 2}},
         position(J, {{0, 2, R}, {1, 2, J}, {2, 2, R}}),
         LEGAUX,
         {3},
         "",
         1,
         1},
        // List: 0->1, 0->2, 1->0, 2->0, 5->6, 6->5.
        {"fusion d'isoles avant la protection",
         {{0, 1}, {0, 2}, {5, 6}},
         position(J, {{0, 2, R}, {1, 2, J}, {2, 2, J}, {5, 1, R}, {6, 1, R}}),
         LEGAUX,
         {4}},
        {"prise d'un isole avant la protection",
         {{0, 1}, {0, 2}, {5, 6}},
         position(J, {{0, 2, R}, {1, 2, J}, {2, 2, J}, {5, 2, J}, {6, 1, R}}),
         LEGAUX,
         {4}},
        {"rouge", {{0, 1}, {0, 2}}, position(R, {{0, 2, J}, {1, 2, R}, {2, 2, R}}), LEGAUX, {2}},
    };
    for (const Cas &c : cas) verifierRegle(c);
}

TEST_F(Ouverture, Tirage) {
    const Position p = position(J, {{0, 1, J}, {1, 1, J}, {2, 2, R}, {3, 3, J}, {4, 1, R}});
    // Ours (0) and red making five (1) are drawn again; red onto ours short of five is taken.
    const ListeCoups l = liste({{0, 1}, {2, 3}, {4, 1}, {4, 3}});
    EXPECT_EQ(restes(25, 7, 4), (std::vector<int>{1, 0, 0, 0, 0, 1, 3}));
    verifierRegle({"tirage", {}, p, l, {3}, "", 25, 7});
    EXPECT_EQ(restes(12, 2, 4), (std::vector<int>{0, 2}));
    verifierRegle({"tirage", {}, p, l, {2}, "", 12, 2});
}

// The shared open cases show the banner, then the whole list when there is one.
TEST_F(Ouverture, CasOuverts) {
    testhote::verifierCasOuverts([](const Cas &c, const ListeCoups &l) {
        return l.nombre > 0
                   ? liste_affichee(c.position, l, l.nombre - 1) + "On choisit ce coup ! \n"
                   : testhote::banniere(c.position.tour);
    });
    // A red 2 onto our 3 makes five: no move could ever be accepted here either.
    const Position p = position(J, {{0, 1, J}, {1, 1, J}, {2, 2, R}, {3, 3, J}});
    EXPECT_EQ(restes(1, 1, 2), (std::vector<int>{1}));
    verifierRegle({"aucun tirage possible", {}, p, liste({{0, 1}, {2, 3}}), {1}, "", 1, 1});
    verifier({"liste vide", {}, p, liste({}), {}, "Ma couleur : jaune\n"});
}

// Whole games on the standard board, the player on both sides: one index per turn, always in the
// list, announced by the banner, the list lines up to it at least and one message.
TEST(OuverturePartie, PartiesCompletes) {
    testhote::jouerParties(10, [](const Position &p, const ListeCoups &l, const testhote::Tour &t) {
        const int32_t i = testhote::indiceUnique(l, t);
        if (i >= 0) {
            EXPECT_EQ(t.sorties.out.rfind(liste_affichee(p, l, i), 0), 0u);
        }
        EXPECT_EQ(t.sorties.err, "");
        return i;
    });
}
