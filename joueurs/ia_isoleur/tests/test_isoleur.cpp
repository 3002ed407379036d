#include "cas.h"
#include "hote.h"
#include "isoleur.h"
#include "testhote.h"
#include "vaskor.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

constexpr uint8_t J = JAUNE, R = ROUGE;
const std::string CHOISI = "On choisit ce coup ! \n";

using testhote::construireTable;
using testhote::Entree;
using Tour = testhote::CasTour;

// What the first walk prints for a move it reaches: the move's line, then the live neighbours
// of its destination and of its origin.
std::string examen(const std::string &ligne, int dest, int ori) {
    return ligne + "\n\nnbVoisinsDest : " + std::to_string(dest) +
           "\nnbVoisinsOri : " + std::to_string(ori) + "\n";
}

class Isoleur : public testhote::SurTable {
  protected:
    // Every turn starts with the banner; every case counts its draws.
    static void jouer(const Tour &c) { testhote::jouer(c, testhote::banniere(c.tour)); }
};

TEST_F(Isoleur, VerifCoup) {
    struct Cas {
        const char *nom;
        uint8_t tour;
        std::vector<uint8_t> voisinsDest; // neighbours of 11
        std::vector<testhote::Pile> piles;
        int attendu;
    } cas[] = {
        {"an opponent 2 on an own 3", J, {}, {{10, 2, R}, {11, 3, J}}, 1},
        {"the same for red", R, {}, {{10, 2, J}, {11, 3, R}}, 1},
        // The empty 12 would complete five if the test went on.
        {"an own 2 on an opponent 3", J, {12}, {{10, 2, J}, {11, 3, R}}, 0},
        {"an opponent 4 on an opponent 1", J, {12}, {{10, 4, R}, {11, 1, R}}, 0},
        {"an own 1 on an opponent 1 beside a yellow 3",
         J,
         {10, 12},
         {{10, 1, J}, {11, 1, R}, {12, 3, J}},
         1},
        {"an own 1 on an opponent 1 beside a red 3",
         J,
         {10, 12},
         {{10, 1, J}, {11, 1, R}, {12, 3, R}},
         1},
        {"an own 1 on an opponent 1 beside a 2",
         J,
         {10, 12},
         {{10, 1, J}, {11, 1, R}, {12, 2, R}},
         0},
        {"the origin itself does not complete five", J, {10}, {{10, 2, J}, {11, 1, R}}, 0},
        {"an opponent 1 on an own 1 beside a 3", J, {12}, {{10, 1, R}, {11, 1, J}, {12, 3, J}}, 1},
    };
    for (const Cas &c : cas) {
        construireTable({{11, c.voisinsDest}});
        const Position p = testhote::position(c.tour, c.piles);
        const ListeCoups l = testhote::liste({{0, 1}, {10, 11}});
        int r = -1;
        const auto s = testhote::capturer([&] { r = VerifCoup(1, p, l); });
        EXPECT_EQ(r, c.attendu) << c.nom;
        EXPECT_EQ(s.out, c.attendu ? "Coup cadeaux\n" : "") << c.nom;
        EXPECT_EQ(s.err, "") << c.nom;
    }
}

TEST_F(Isoleur, BoucleforEnregistreChaqueCoupListe) {
    const ListeCoups l = testhote::liste({{3, 4}, {4, 3}, {1, 2}, {3, 4}});
    testhote::oublierAppels();
    const auto s = testhote::capturer([&] { bouclefor(4, 3, l); });
    EXPECT_EQ(testhote::appels(), (std::vector<int32_t>{0, 3}));
    EXPECT_EQ(s.out, "");
    testhote::oublierAppels();
    bouclefor(5, 3, l);
    EXPECT_TRUE(testhote::appels().empty());
}

TEST_F(Isoleur, PremierParcours) {
    const Tour cas[] = {
        // 10 -> 11 sets the target (11, 10) but is a gift (12 completes five); the walk goes
        // on and plays 11 -> 10 when it reaches it.
        {"a target set and played later in the walk",
         J,
         {{10, {11}}, {11, {10, 12}}},
         {{10, 1, R}, {11, 1, J}, {12, 3, R}},
         {{10, 11}, {11, 10}},
         examen("Coup 0 : 10 (1 - rouge) ->11 (1 - jaune) \n", 2, 1) + "Coup cadeaux\n" +
             examen("Coup 1 : 11 (1 - jaune) ->10 (1 - rouge) \n", 1, 2) +
             "On choisit ce coup :isoler ! \n",
         {1},
         0},
        // 20 -> 21 sets a new target before 11 -> 10 is reached; the second walk then takes
        // 11 -> 10 as an own stack put on an opponent stack.
        {"a later move overwrites the target",
         J,
         {{10, {11}}, {11, {10, 12}}, {20, {21}}, {21, {20, 22}}},
         {{10, 1, R}, {11, 1, J}, {12, 3, R}, {20, 1, R}, {21, 1, J}, {22, 3, R}},
         {{10, 11}, {20, 21}, {11, 10}},
         examen("Coup 0 : 10 (1 - rouge) ->11 (1 - jaune) \n", 2, 1) + "Coup cadeaux\n" +
             examen("Coup 1 : 20 (1 - rouge) ->21 (1 - jaune) \n", 2, 1) + "Coup cadeaux\n" +
             examen("Coup 2 : 11 (1 - jaune) ->10 (1 - rouge) \n", 1, 2) + CHOISI,
         {2},
         0},
        {"counter isolation at once when it is no gift",
         J,
         {{10, {11}}, {11, {10}}},
         {{10, 1, R}, {11, 1, J}},
         {{10, 11}, {11, 10}},
         examen("Coup 0 : 10 (1 - rouge) ->11 (1 - jaune) \n", 1, 1) +
             "\n\n\nCONTRE ISOLATION\n\n\n" + CHOISI,
         {0},
         0},
        {"counter isolation onto an opponent neighbour",
         J,
         {{10, {11}}, {11, {10}}},
         {{10, 1, R}, {11, 2, R}},
         {{10, 11}},
         examen("Coup 0 : 10 (1 - rouge) ->11 (2 - rouge) \n", 1, 1) +
             "\n\n\nCONTRE ISOLATION\n\n\n" + CHOISI,
         {0},
         0},
        // The own 20 has 21 alone: every move of 21 onto a cell not topped by yellow is
        // recorded, in the order of 21's neighbours (25, then 22; the empty 24 is in no move).
        // The target (21, 24) is never reached; the third walk plays 21 -> 25, 21 -> 22 being
        // a gift (26 completes five).
        {"provisional choices, then the move played",
         J,
         {{20, {21}}, {21, {20, 25, 23, 22, 24}}, {22, {21, 26}}, {23, {21}}, {25, {21}}},
         {{20, 1, J}, {21, 1, R}, {22, 1, R}, {23, 1, J}, {25, 1, R}, {26, 3, R}},
         {{20, 21}, {21, 22}, {21, 25}},
         examen("Coup 0 : 20 (1 - jaune) ->21 (1 - rouge) \n", 4, 1) +
             examen("Coup 1 : 21 (1 - rouge) ->22 (1 - rouge) \n", 2, 4) +
             examen("Coup 2 : 21 (1 - rouge) ->25 (1 - rouge) \n", 1, 4) + "Coup cadeaux\n" +
             CHOISI + "2\n",
         {2, 1, 2},
         0},
        {"provisional choices, then the target reached",
         J,
         {{20, {21}}, {21, {20, 25, 23, 22}}, {22, {21, 26}}, {23, {21}}, {25, {21}}},
         {{20, 1, J}, {21, 1, R}, {22, 1, R}, {23, 1, J}, {25, 1, R}, {26, 3, R}},
         {{20, 21}, {21, 22}, {21, 25}},
         examen("Coup 0 : 20 (1 - jaune) ->21 (1 - rouge) \n", 4, 1) +
             examen("Coup 1 : 21 (1 - rouge) ->22 (1 - rouge) \n", 2, 4) +
             "On choisit ce coup :isoler ! \n",
         {2, 1, 1},
         0},
    };
    for (const Tour &c : cas) jouer(c);
}

// 10 (own 1) onto 11 (opponent 1); 11 also sees 13, which changes from case to case. 12 -> 10
// moves an own stack onto an own stack and is never chosen but by the single draw over the list
// (the first draw of seed 1 is odd).
TEST_F(Isoleur, SecondParcours) {
    const std::vector<Entree> table = {{10, {11, 12}}, {11, {10, 13}}};
    const std::vector<Coup> coups = {{10, 11}, {12, 10}};
    struct Cas {
        const char *nom;
        testhote::Pile treize;
        std::string message;
        int32_t appel;
    } cas[] = {
        {"an empty neighbour: 1 + 1 + 0 is at most 4", {13, 0, VIDE}, "", 1},
        {"a red 2: 1 + 1 + 2 is at most 4", {13, 2, R}, "", 1},
        {"a red 3 passes, but makes it a gift", {13, 3, R}, "Coup cadeaux\n", 1},
        {"a yellow 3 is not looked at, but makes it a gift", {13, 3, J}, "Coup cadeaux\n", 1},
        {"a yellow 2 is not looked at", {13, 2, J}, CHOISI, 0},
        {"a red 4", {13, 4, R}, CHOISI, 0},
        {"a red 5", {13, 5, R}, CHOISI, 0},
    };
    for (const Cas &c : cas) {
        const bool vivant = c.treize.hauteur >= 1 && c.treize.hauteur <= 4;
        const std::string walk =
            examen("Coup 0 : 10 (1 - jaune) ->11 (1 - rouge) \n", vivant ? 2 : 1, 2) +
            examen("Coup 1 : 12 (1 - jaune) ->10 (1 - jaune) \n", 2, 0);
        const bool tire = c.appel == 1;
        jouer({c.nom,
               J,
               table,
               {{10, 1, J}, {11, 1, R}, {12, 1, J}, c.treize},
               coups,
               walk + c.message + (tire ? CHOISI : ""),
               {c.appel},
               tire ? 1 : 0});
    }
}

TEST_F(Isoleur, TroisiemeParcours) {
    const Tour cas[] = {
        {"an opponent merge for 2, not for 4",
         J,
         {},
         {{10, 1, R}, {11, 3, R}, {12, 1, R}, {13, 1, R}},
         {{10, 11}, {12, 13}},
         examen("Coup 0 : 10 (1 - rouge) ->11 (3 - rouge) \n", 0, 0) +
             examen("Coup 1 : 12 (1 - rouge) ->13 (1 - rouge) \n", 0, 0) + CHOISI + "2\n",
         {1},
         0},
        {"red prints the colour value of yellow",
         R,
         {},
         {{12, 1, J}, {13, 2, J}},
         {{12, 13}},
         examen("Coup 0 : 12 (1 - jaune) ->13 (2 - jaune) \n", 0, 0) + CHOISI + "1\n",
         {0},
         0},
        {"the second walk comes first",
         J,
         {},
         {{12, 1, R}, {13, 1, R}, {14, 2, J}, {15, 3, R}},
         {{12, 13}, {14, 15}},
         examen("Coup 0 : 12 (1 - rouge) ->13 (1 - rouge) \n", 0, 0) +
             examen("Coup 1 : 14 (2 - jaune) ->15 (3 - rouge) \n", 0, 0) + CHOISI,
         {1},
         0},
    };
    for (const Tour &c : cas) jouer(c);
}

// Seed 1 draws 3, 1, 2 modulo 5: a five (refused silently), a gift, then an opponent merge
// for 4 that the third walk skipped.
TEST_F(Isoleur, TirageAuHasard) {
    const std::vector<int> v = testhote::suite(1, 3);
    ASSERT_EQ(v[0] % 5, 3);
    ASSERT_EQ(v[1] % 5, 1);
    ASSERT_EQ(v[2] % 5, 2);
    jouer({"three draws",
           J,
           {{3, {2, 4}}},
           {{0, 1, J},
            {1, 1, J},
            {2, 1, R},
            {3, 1, J},
            {4, 3, J},
            {5, 1, R},
            {6, 3, R},
            {7, 2, R},
            {8, 3, R},
            {9, 2, J},
            {10, 1, J}},
           {{0, 1}, {2, 3}, {5, 6}, {7, 8}, {9, 10}},
           examen("Coup 0 : 0 (1 - jaune) ->1 (1 - jaune) \n", 0, 0) +
               examen("Coup 1 : 2 (1 - rouge) ->3 (1 - jaune) \n", 2, 0) +
               examen("Coup 2 : 5 (1 - rouge) ->6 (3 - rouge) \n", 0, 0) +
               examen("Coup 3 : 7 (2 - rouge) ->8 (3 - rouge) \n", 0, 0) +
               examen("Coup 4 : 9 (2 - jaune) ->10 (1 - jaune) \n", 0, 0) + "Coup cadeaux\n" +
               CHOISI,
           {2},
           3});
}

// An own move, an opponent five and a gift: no draw could be kept. The look-ahead is silent,
// and the one draw over the list (1 modulo 3 for seed 1) is played.
TEST_F(Isoleur, TirageQuiNePourraitJamaisAccepter) {
    ASSERT_EQ(testhote::suite(1, 1)[0] % 3, 1);
    jouer({"one draw",
           J,
           {{3, {2, 4}}},
           {{0, 1, J}, {1, 1, J}, {7, 2, R}, {8, 3, R}, {2, 1, R}, {3, 1, J}, {4, 3, J}},
           {{0, 1}, {7, 8}, {2, 3}},
           examen("Coup 0 : 0 (1 - jaune) ->1 (1 - jaune) \n", 0, 0) +
               examen("Coup 1 : 7 (2 - rouge) ->8 (3 - rouge) \n", 0, 0) +
               examen("Coup 2 : 2 (1 - rouge) ->3 (1 - jaune) \n", 2, 0) + CHOISI,
           {1},
           1});
}

TEST_F(Isoleur, ListeVide) {
    jouer({"empty list", J, {{10, {11}}}, {{10, 1, R}, {11, 1, J}}, {}, "", {}, 0});
    jouer({"empty list, red", R, {}, {}, {}, "", {}, 0});
}

} // namespace
