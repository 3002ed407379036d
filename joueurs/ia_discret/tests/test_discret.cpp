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
using testhote::Liens;
using testhote::liste;
using testhote::position;
using testhote::restes;
using testhote::verifier;

namespace {

constexpr uint8_t J = JAUNE, R = ROUGE;

// The player never prints anything: every case expects an empty output.
class Discret : public testhote::SurTable {};

} // namespace

TEST_F(Discret, RegleIsolement) {
    const Cas cas[] = {
        // 0 is ours, its only occupied neighbour is 1 (5 is empty); 1 can go onto red 2, whose
        // stack can go on to 3 and meets no five: 1->2, even though 10->11 makes a five.
        // List: 0->1, 1->0, 1->2, 2->1, 2->3, 3->2, 10->11, 11->10.
        {"avant un cinq",
         {{0, 1}, {0, 5}, {1, 2}, {2, 3}, {10, 11}},
         position(J, {{0, 1, J}, {1, 1, R}, {2, 1, R}, {3, 1, R}, {10, 4, J}, {11, 1, J}}),
         LEGAUX,
         {2}},
        // 1 can go onto our 2 (entry 2) or red 3 (entry 3), both landing safely: red first.
        // List: 0->1, 1->0, 1->2, 1->3, 2->1, 2->4, 3->1, 3->6, 4->2, 6->3.
        {"adverse avant les notres",
         {{0, 1}, {1, 2}, {1, 3}, {2, 4}, {3, 6}},
         position(J, {{0, 1, J}, {1, 1, R}, {2, 1, J}, {3, 1, R}, {4, 1, R}, {6, 1, R}}),
         LEGAUX,
         {3}},
        // Without 6, red 3 can only go back onto 1: that landing fails, ours on 2 is taken.
        // List: 0->1, 1->0, 1->2, 1->3, 2->1, 2->4, 3->1, 4->2.
        {"retour seulement vers l'origine",
         {{0, 1}, {1, 2}, {1, 3}, {2, 4}},
         position(J, {{0, 1, J}, {1, 1, R}, {2, 1, J}, {3, 1, R}, {4, 1, R}}),
         LEGAUX,
         {2}},
        // No landing passes for 0 nor for 2; then red 3, alone beside 1, which has ours beside
        // it: entry 3 itself. List: 0->1, 1->0, 1->2, 1->3, 2->1, 3->1.
        {"aucun atterrissage, puis adverse isole",
         {{0, 1}, {1, 2}, {1, 3}},
         position(J, {{0, 1, J}, {1, 1, R}, {2, 1, J}, {3, 1, R}}),
         LEGAUX,
         {3}},
        // Red 0 alone beside red 1, which has our 2 beside it: 1->0, whatever 1's colour.
        // List: 0->1, 1->0, 1->2, 2->1.
        {"adverse isole, un des notres a cote",
         {{0, 1}, {1, 2}},
         position(J, {{0, 1, R}, {1, 1, R}, {2, 1, J}}),
         LEGAUX,
         {1}},
        // The same all red: the isolation rule passes, the safe opponent merge takes 0->1.
        {"adverse isole, aucun des notres a cote",
         {{0, 1}, {1, 2}},
         position(J, {{0, 1, R}, {1, 1, R}, {2, 1, R}}),
         LEGAUX,
         {0}},
        // 1 (red 2) onto 2 (red 3) makes five; 2's other neighbour, 3 (height 1), would make six.
        // List: 0->1, 1->0, 1->2, 2->1, 2->3, 3->2.
        {"atterrissage sur cinq sans voisin vide",
         {{0, 1}, {1, 2}, {2, 3}},
         position(J, {{0, 1, J}, {1, 2, R}, {2, 3, R}, {3, 1, R}}),
         LEGAUX,
         {2}},
        // The same with an empty cell 4 beside 2: 2 + 3 + 0 is five, the landing fails; the
        // rules go on to the safe merge 3->2 (entry 5; 2->3 fails, 3 has nowhere else to go).
        {"un voisin vide menace quand la somme fait cinq",
         {{0, 1}, {1, 2}, {2, 3}, {2, 4}},
         position(J, {{0, 1, J}, {1, 2, R}, {2, 3, R}, {3, 1, R}}),
         LEGAUX,
         {5}},
        // Standard board: our 0 is alone beside red 1 (2 high), whose only other move, onto red
        // 5, cannot land (5 has nowhere else to go); red 5, alone beside 1, is taken with 1->5.
        // List: 0->1, 1->0, 1->5, 5->1.
        {"plateau standard", {}, position(J, {{0, 1, J}, {1, 2, R}, {5, 1, R}}), LEGAUX, {2}},
    };
    for (const Cas &c : cas) verifier(c);
}

TEST_F(Discret, ReglesSuivantes) {
    const Liens triangles = {{0, 1}, {0, 2}, {1, 2}, {3, 4}, {3, 5}, {4, 5}};
    const Cas cas[] = {
        // For the first origin of ours making a five (10), its move onto red: not the earlier
        // 5->6, also a five onto red.
        {"cinq sur adverse, premiere origine",
         {{10, 11}, {10, 12}, {11, 12}, {5, 6}, {6, 7}, {5, 7}},
         position(J, {{5, 4, J}, {6, 1, R}, {7, 1, R}, {10, 3, J}, {11, 2, J}, {12, 2, R}}),
         liste({{10, 11}, {5, 6}, {10, 12}}),
         {2}},
        // Fives onto ours (0 to 3) come first in the list; 3->4, a five onto red, is played.
        // List: 0->1, 1->0, 1->2, 2->1, 3->4, 4->3, 4->5, 5->4.
        {"cinq sur adverse avant cinq sur les notres",
         triangles,
         position(J, {{0, 3, J}, {1, 2, J}, {2, 3, J}, {3, 4, J}, {4, 1, R}, {5, 4, J}}),
         LEGAUX,
         {4}},
        {"cinq sur les notres, le premier",
         triangles,
         position(J, {{0, 3, J}, {1, 2, J}, {2, 3, J}}),
         LEGAUX,
         {0}},
        // A safe red merge (3->4: 4 can go on to 5, 1+1+1 is no five) before our fives.
        // List: 0->1, 0->2, 1->0, 1->2, 2->0, 2->1, 3->4, 3->5, ...
        {"fusion adverse sure avant cinq",
         triangles,
         position(J, {{0, 3, J}, {1, 2, J}, {2, 2, J}, {3, 1, R}, {4, 1, R}, {5, 1, R}}),
         LEGAUX,
         {6}},
        // A red pair with nowhere else to go cannot land: our five comes first.
        // List: 0->1, 1->0, 1->2, 2->1, 3->4, 4->3.
        {"fusion adverse non sure apres cinq",
         {{0, 1}, {0, 2}, {1, 2}, {3, 4}},
         position(J, {{0, 3, J}, {1, 2, J}, {2, 3, J}, {3, 1, R}, {4, 1, R}}),
         LEGAUX,
         {0}},
        // Without fives, the unsafe red merge comes before ours onto red.
        // List: 3->4, 4->3, 6->7, 7->6.
        {"fusion adverse avant les notres sur adverse",
         {{3, 4}, {6, 7}},
         position(J, {{3, 1, R}, {4, 1, R}, {6, 1, J}, {7, 1, R}}),
         LEGAUX,
         {0}},
        // A red merge making five is never taken; ours onto red is.
        {"jamais de fusion adverse a cinq",
         {{3, 4}, {6, 7}},
         position(J, {{3, 2, R}, {4, 3, R}, {6, 1, J}, {7, 1, R}}),
         LEGAUX,
         {2}},
        {"rouge",
         {{3, 4}, {6, 7}},
         position(R, {{3, 2, J}, {4, 3, J}, {6, 1, R}, {7, 1, J}}),
         LEGAUX,
         {2}},
        // Start: the first red single onto a red single lands safely (1->3, entry 5); for red,
        // the first yellow pair (0->2, entry 1).
        {"depart, jaune", {}, plateau::POSITION_DEPART, LEGAUX, {5}},
        {"depart, rouge",
         {},
         [] {
             Position p = plateau::POSITION_DEPART;
             p.tour = R;
             return p;
         }(),
         LEGAUX,
         {1}},
    };
    for (const Cas &c : cas) verifier(c);
}

// Every cell of 0 to 5 sees every other: no destination ever has a single occupied neighbour.
const Liens CLIQUE = [] {
    Liens l;
    for (uint8_t a = 0; a < 6; ++a)
        for (uint8_t b = a + 1; b < 6; ++b) l.push_back({a, b});
    return l;
}();

TEST_F(Discret, Tirage) {
    const Position p =
        position(J, {{0, 1, J}, {1, 1, J}, {2, 1, R}, {3, 4, J}, {4, 2, R}, {5, 3, J}});
    // Ours onto ours (0) and red onto a 4 (1) are drawn again; red onto ours (2, 3) is taken.
    const ListeCoups quatre = liste({{0, 1}, {2, 3}, {2, 1}, {4, 0}});
    EXPECT_EQ(restes(36, 3, 4), (std::vector<int>{0, 0, 3}));
    verifier({"tirage", CLIQUE, p, quatre, {3}, "", 36, 3});
    EXPECT_EQ(restes(12, 2, 4), (std::vector<int>{0, 2}));
    verifier({"tirage", CLIQUE, p, quatre, {2}, "", 12, 2});
    // A red 1 onto a 4 is never played, a red 2 onto a 3 can be.
    EXPECT_EQ(restes(8, 4, 3), (std::vector<int>{1, 0, 0, 2}));
    verifier({"rouge sur un 3", CLIQUE, p, liste({{0, 1}, {2, 3}, {4, 5}}), {2}, "", 8, 4});
}

// Silent in the open cases too.
TEST_F(Discret, CasOuverts) {
    testhote::verifierCasOuverts([](const Cas &, const ListeCoups &) { return std::string(); });
    // Ours onto ours everywhere, short of five: no rule selects, one draw of six.
    EXPECT_EQ(restes(4, 1, 6), (std::vector<int>{1}));
    verifier({"que des notres",
              {{0, 1}, {0, 2}, {1, 2}},
              position(J, {{0, 1, J}, {1, 1, J}, {2, 1, J}}),
              LEGAUX,
              {1},
              "",
              4,
              1});
}

// Whole games on the standard board, the player on both sides: one index per turn, always in the
// list, and never a byte of output.
TEST(DiscretPartie, PartiesCompletes) {
    testhote::jouerParties(10, [](const Position &, const ListeCoups &l, const testhote::Tour &t) {
        EXPECT_EQ(t.sorties.out, "");
        EXPECT_EQ(t.sorties.err, "");
        return testhote::indiceUnique(l, t);
    });
}
