#include "partie.h"
#include "plateau.h"
#include "testhote.h"
#include "vaskor.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using testhote::jouerTour;
using testhote::liste;
using testhote::position;

namespace {

// A small table:
//   0: 1 2      1: 0 2 4      2: 0 1 3 6      3: 2 4      4: 3 1 5
//   5: 4 (a single neighbour)      6: 7 (a single neighbour, reached from 2 only)      7: 6
class Glouton : public ::testing::Test {
  protected:
    void SetUp() override {
        testhote::viderTopologie();
        testhote::lier(0, 1);
        testhote::lier(0, 2);
        testhote::lier(1, 2);
        testhote::lier(2, 3);
        testhote::lier(3, 4);
        testhote::lier(1, 4);
        testhote::lier(4, 5);
        testhote::ajouterVoisin(2, 6);
        testhote::lier(6, 7);
    }
    void TearDown() override { testhote::plateauStandard(); }
};

struct Cas {
    const char *nom;
    Position position;
    ListeCoups liste;
    std::vector<int32_t> appels; // the whole sequence of ecrireIndexCoup calls
    std::string sortie;          // the whole standard output
};

void verifier(const Cas &c) {
    SCOPED_TRACE(c.nom);
    const testhote::Tour t = jouerTour(c.position, c.liste);
    EXPECT_EQ(t.appels, c.appels);
    EXPECT_EQ(t.sorties.out, c.sortie);
    EXPECT_EQ(t.sorties.err, "");
}

constexpr uint8_t J = JAUNE, R = ROUGE;

} // namespace

TEST_F(Glouton, PassesEtPrecedences) {
    const Cas cas[] = {
        // First pass, each of its five cases, winning over an earlier entry of a later pass.
        {"notre 4 sur un 1",
         position(J, {{0, 4, J}, {1, 1, R}, {2, 1, J}, {3, 1, R}}),
         liste({{2, 3}, {0, 1}}),
         {1},
         "On choisit le coup 1 : 0 -> 1 \n"},
        {"notre 1 sur un 4",
         position(J, {{0, 1, R}, {1, 1, J}, {2, 1, R}, {4, 4, R}}),
         liste({{0, 2}, {1, 4}}),
         {1},
         "On choisit le coup 1 : 1 -> 4 \n"},
        {"notre 2 sur un 3 des notres",
         position(J, {{3, 2, J}, {4, 3, J}}),
         liste({{3, 4}}),
         {0},
         "On choisit le coup 0 : 3 -> 4 \n"},
        {"notre 3 sur un 2",
         position(J, {{1, 2, R}, {2, 3, J}}),
         liste({{2, 1}}),
         {0},
         "On choisit le coup 0 : 2 -> 1 \n"},
        {"notre 1 sur une case a un seul voisin",
         position(J, {{4, 1, J}, {5, 1, J}}),
         liste({{4, 5}}),
         {0},
         "On choisit le coup 0 : 4 -> 5 \n"},
        // The single neighbour counts whatever it holds: 6 sees only 7, which is empty.
        {"seul voisin vide",
         position(J, {{2, 1, J}, {6, 1, J}}),
         liste({{2, 6}}),
         {0},
         "On choisit le coup 0 : 2 -> 6 \n"},
        // 3 has two neighbours in the table, one of them empty: never a single neighbour.
        {"deux voisins dont un vide", position(J, {{2, 1, J}, {3, 1, J}}), liste({{2, 3}}), {}, ""},
        // Their 4 onto our 1 or onto their 1: no pass takes either.
        {"leur 4", position(J, {{0, 4, R}, {1, 1, J}, {2, 1, R}}), liste({{0, 1}, {0, 2}}), {}, ""},
        {"case a un seul voisin, origine adverse",
         position(J, {{4, 1, R}, {5, 1, J}}),
         liste({{4, 5}}),
         {},
         ""},
        // Move 3 is an opponent 1 on an opponent 1, move 10 our 4 on a 1: the first pass wins.
        {"la premiere passe avant l'ordre de la liste",
         position(J, {{0, 1, J}, {1, 1, J}, {2, 4, J}, {3, 1, R}, {4, 1, R}}),
         liste({{0, 1},
                {1, 0},
                {0, 1},
                {3, 4},
                {1, 0},
                {0, 1},
                {1, 0},
                {0, 1},
                {1, 0},
                {0, 1},
                {2, 1}}),
         {10},
         "On choisit le coup 10 : 2 -> 1 \n"},
        // Move 2 meets only the single-neighbour case, move 7 our 4: the first in the list wins.
        {"dans la premiere passe, l'ordre de la liste",
         position(J, {{0, 1, J}, {1, 1, J}, {2, 4, J}, {4, 1, J}, {5, 1, J}}),
         liste({{0, 1}, {1, 0}, {4, 5}, {0, 1}, {1, 0}, {0, 1}, {1, 0}, {2, 1}}),
         {2},
         "On choisit le coup 2 : 4 -> 5 \n"},
        // Second pass: an opponent 2 on an opponent 1 (3) qualifies, on an opponent 2 (4) does not.
        {"fusion adverse de 3, pas de 4",
         position(J, {{0, 2, R}, {1, 2, R}, {2, 1, R}}),
         liste({{0, 1}, {1, 2}}),
         {1},
         "On choisit le coup 1 : 1 -> 2 \n"},
        {"la deuxieme passe avant la troisieme",
         position(J, {{0, 1, J}, {1, 1, R}, {2, 1, R}}),
         liste({{0, 1}, {1, 2}}),
         {1},
         "On choisit le coup 1 : 1 -> 2 \n"},
        {"troisieme passe, toutes hauteurs",
         position(J, {{0, 3, J}, {1, 1, R}, {2, 1, J}}),
         liste({{2, 0}, {0, 1}}),
         {1},
         "On choisit le coup 1 : 0 -> 1 \n"},
        {"rouge",
         position(R, {{0, 4, R}, {1, 1, J}, {2, 1, J}}),
         liste({{1, 2}, {0, 1}}),
         {1},
         "On choisit le coup 1 : 0 -> 1 \n"},
        // Ours on ours short of five, theirs on ours, theirs on theirs making 4 or 5: no move.
        {"aucune passe ne choisit",
         position(J, {{0, 1, J}, {1, 2, J}, {2, 3, R}, {3, 2, R}, {4, 2, R}}),
         liste({{0, 1}, {1, 0}, {2, 0}, {3, 4}, {2, 3}, {4, 1}}),
         {},
         ""},
        {"liste vide", position(J, {{0, 4, J}, {1, 1, R}}), liste({}), {}, ""},
    };
    for (const Cas &c : cas) verifier(c);
}

TEST(GloutonPlateauStandard, PassesSurDesCoupsLegaux) {
    Position rouge = plateau::POSITION_DEPART;
    rouge.tour = ROUGE;
    const Position tard = position(J, {{0, 1, R}, {2, 1, R}, {46, 4, J}, {47, 1, J}});
    const Cas cas[] = {
        // From the start, the first red single on a red single: cell 1 onto cell 3.
        {"depart, jaune",
         plateau::POSITION_DEPART,
         getCoupsLegaux(plateau::POSITION_DEPART),
         {5},
         "On choisit le coup 5 : 1 -> 3 \n"},
        {"depart, rouge", rouge, getCoupsLegaux(rouge), {1}, "On choisit le coup 1 : 0 -> 2 \n"},
        // List: 0->2, 2->0, 46->47, 47->46; the five beats the earlier red merge.
        {"un cinq en fin de partie",
         tard,
         getCoupsLegaux(tard),
         {2},
         "On choisit le coup 2 : 46 -> 47 \n"},
    };
    for (const Cas &c : cas) verifier(c);
}

// Whole games on the standard board, the player on both sides. When it records nothing the first
// legal move is played for it, as a referee might; otherwise one index in the list and one line.
TEST(GloutonPartie, PartiesCompletes) {
    testhote::jouerParties(1, [](const Position &, const ListeCoups &l, const testhote::Tour &t) {
        EXPECT_LE(t.appels.size(), 1u);
        EXPECT_EQ(t.sorties.err, "");
        if (t.appels.empty()) {
            EXPECT_EQ(t.sorties.out, "");
            return 0;
        }
        const int32_t i = testhote::indiceUnique(l, t);
        if (i < 0) return i;
        EXPECT_EQ(t.sorties.out, "On choisit le coup " + std::to_string(i) + " : " +
                                     std::to_string(l.coups[i].origine) + " -> " +
                                     std::to_string(l.coups[i].destination) + " \n");
        return i;
    });
}
