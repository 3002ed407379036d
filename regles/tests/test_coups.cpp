/*
 * Checks which moves are accepted, what playing one changes, and the order and zeroed tail of the
 * move lists. Most tests use a five-cell table that the fixture builds before each test and
 * replaces with the standard board afterwards, because topologie is shared by the whole program.
 * Others run on the standard board's start position. Records are often compared as raw bytes, so
 * that unused entries count as well as the valid ones.
 */
#include "plateau.h"
#include "testhote.h"
#include "vaskor.h"

#include <cstring>
#include <gtest/gtest.h>

using testhote::capturer;
using testhote::position;

namespace {

// A small hand-made table: 0-1, 1-2, 2-3 linked both ways, 4 sees 0 but 0 does not see 4.
class PetitPlateau : public ::testing::Test {
  protected:
    void SetUp() override {
        testhote::viderTopologie();
        testhote::lier(0, 1);
        testhote::lier(1, 2);
        testhote::lier(2, 3);
        testhote::ajouterVoisin(4, 0);
    }
    void TearDown() override { testhote::plateauStandard(); }
};

// Position holds nothing but uint8_t fields and has no padding, so equal bytes mean equal
// positions.
bool memesOctets(const Position &a, const Position &b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

} // namespace

TEST_F(PetitPlateau, EstValideTesteDansLOrdreEtDitPourquoi) {
    // The heights make each case stop at a chosen check: 0 -> 1 gives 3 + 2 = 5 and passes, 0 -> 2
    // gives 3 + 3 = 6 and is too high, and 4 -> 4 gives 1 + 1 = 2, so it gets as far as the
    // neighbour check and fails there.
    const Position p =
        position(JAUNE, {{0, 3, JAUNE}, {1, 2, ROUGE}, {2, 3, ROUGE}, {4, 1, ROUGE}});
    struct Cas {
        uint8_t o, d, attendu;
        const char *message;
    } cas[] = {
        {0, 1, 1, ""},
        {1, 0, 1, ""},
        {5, 6, 0, "jouerCoup impossible : la colonne 5 est vide ! \n"}, // both empty: origin only
        {0, 6, 0, "jouerCoup impossible : la colonne 6 est vide ! \n"},
        {0, 2, 0, "jouerCoup impossible : trop de jetons entre 0 et 2 ! \n"}, // before neighbours
        {0, 0, 0, "jouerCoup impossible : trop de jetons entre 0 et 0 ! \n"},
        {4, 4, 0, "jouerCoup impossible : cases 4 et 4 inaccessibles! \n"},
        {4, 0, 1, ""},
        {0, 4, 0, "jouerCoup impossible : cases 0 et 4 inaccessibles! \n"}, // one-way table entry
        {1, 4, 0, "jouerCoup impossible : cases 1 et 4 inaccessibles! \n"},
        // Cell numbers from outside the board are refused before anything is read.
        {48, 0, 0, "jouerCoup impossible : la case 48 n'existe pas ! \n"},
        {0, 255, 0, "jouerCoup impossible : la case 255 n'existe pas ! \n"},
    };
    for (const Cas &c : cas) {
        // 9 is neither answer of estValide, so a result that was never assigned would show.
        uint8_t r = 9;
        auto s = capturer([&] { r = estValide(c.o, c.d, p); });
        EXPECT_EQ(r, c.attendu) << int(c.o) << "->" << int(c.d);
        EXPECT_EQ(s.out, c.message);
        EXPECT_EQ(s.err, "");
    }
}

TEST_F(PetitPlateau, JouerCoupSurUneCopie) {
    // 1 + 4 = 5 is exactly the height limit, so the move 0 -> 1 is still allowed.
    const Position avant = position(JAUNE, {{0, 1, JAUNE}, {1, 4, ROUGE}, {2, 2, ROUGE}});
    Position apres;
    auto s = capturer([&] { apres = jouerCoup(avant, 0, 1); });
    EXPECT_EQ(s.out, "");
    EXPECT_EQ(apres.colonnes[1].hauteur, 5);
    EXPECT_EQ(apres.colonnes[1].sommet, JAUNE); // the moved stack's top colour wins
    EXPECT_EQ(apres.colonnes[0].hauteur, 0);
    EXPECT_EQ(apres.colonnes[0].sommet, VIDE);
    EXPECT_EQ(apres.tour, ROUGE);
    EXPECT_EQ(apres.colonnes[2].hauteur, 2);
    EXPECT_EQ(avant.colonnes[0].hauteur, 1); // the caller's position is untouched

    // Only JAUNE passes the turn to ROUGE; ROUGE and the values that are no colour, 0 and 7, all
    // lead to JAUNE.
    for (auto [tour, suivant] :
         {std::pair<uint8_t, uint8_t>{ROUGE, JAUNE}, {0, JAUNE}, {7, JAUNE}}) {
        Position p = avant;
        p.tour = tour;
        EXPECT_EQ(jouerCoup(p, 0, 1).tour, suivant) << int(tour);
    }
}

TEST_F(PetitPlateau, CoupRefuseRendLaPositionInchangee) {
    for (uint8_t tour : {uint8_t(0), uint8_t(JAUNE), uint8_t(ROUGE)}) {
        const Position avant = position(tour, {{1, 4, ROUGE}, {2, 2, ROUGE}, {3, 1, JAUNE}});
        // One move for each reason to refuse: 1 -> 2 makes 6, 0 is an empty origin, 3 -> 0 has an
        // empty destination, 1 -> 3 makes 5 but they are not neighbours, and cell 50 does not
        // exist.
        for (auto [o, d] : {std::pair<uint8_t, uint8_t>{1, 2}, {0, 1}, {3, 0}, {1, 3}, {50, 1}}) {
            Position apres;
            auto s = capturer([&] { apres = jouerCoup(avant, o, d); });
            EXPECT_TRUE(memesOctets(avant, apres)) << int(o) << "->" << int(d);
            EXPECT_NE(s.out, "");
        }
    }
}

TEST_F(PetitPlateau, CoupsLegauxDansLOrdreDeLaTable) {
    // 2 lists 1 then 3; 1 lists 0 then 2: both directions of each pair, each in its origin's block.
    testhote::definirVoisins(2, {3, 1});
    const Position p = position(
        JAUNE, {{0, 5, JAUNE}, {1, 1, ROUGE}, {2, 2, JAUNE}, {3, 1, ROUGE}, {4, 1, ROUGE}});
    ListeCoups l;
    auto s = capturer([&] { l = getCoupsLegaux(p); });
    EXPECT_EQ(s.out, "");
    // Origin 1 keeps only 2, since 1 + 5 on cell 0 is too high; origin 2 gives 3 before 1, as its
    // redefined list does; origin 3 gives 2. The comparison also covers the zeroed tail, which
    // liste produces by starting from an empty record.
    ListeCoups attendu = testhote::liste({{1, 2}, {2, 3}, {2, 1}, {3, 2}});
    // The stack of 5 on cell 0 neither moves nor receives; 4 -> 0 would make 6.
    EXPECT_EQ(std::memcmp(&l, &attendu, sizeof l), 0);
    // Ties the two rule checks together: estValide must accept each listed move, and an accepted
    // move prints nothing.
    for (int k = 0; k < l.nombre; ++k)
        EXPECT_EQ(capturer([&] { estValide(l.coups[k].origine, l.coups[k].destination, p); }).out,
                  "");
}

TEST(CoupsLegaux, PositionVideDonneUneListeToutAZero) {
    const Position initiale = getPositionInitiale(); // no host position here: the library's own
    const Position zero{};
    EXPECT_TRUE(memesOctets(initiale, zero));
    // With every height at 0 no origin is taken up, so nombre is 0 and the whole array is the
    // zeroed tail.
    const ListeCoups l = getCoupsLegaux(initiale);
    const ListeCoups vide{};
    EXPECT_EQ(std::memcmp(&l, &vide, sizeof l), 0);
}

TEST(CoupsLegaux, QueueDeLaListeANul) {
    // The same list buffer reused: entries past nombre are zero whatever the stack held before.
    for (int n = 0; n < 3; ++n) {
        const ListeCoups l = getCoupsLegaux(plateau::POSITION_DEPART);
        ASSERT_EQ(l.nombre, 292);
        // Entries 292 to 383, 92 of them.
        for (int k = l.nombre; k < MAX_COUPS; ++k)
            ASSERT_TRUE(l.coups[k].origine == 0 && l.coups[k].destination == 0) << k;
    }
}

TEST(CoupsLegaux, PlateauStandardAuDepart) {
    const ListeCoups l = getCoupsLegaux(plateau::POSITION_DEPART);
    EXPECT_EQ(l.nombre, 292);
    // The first block is cell 0's: its neighbours in ascending order.
    const Voisins v = getVoisins(0);
    // The whole neighbour list can be expected only because no neighbour of cell 0 is empty or too
    // high at the start.
    for (int k = 0; k < v.nombre; ++k) {
        EXPECT_EQ(l.coups[k].origine, 0);
        EXPECT_EQ(l.coups[k].destination, v.cases[k]);
    }
}

TEST_F(PetitPlateau, AddCoupNEcritJamaisAuDelaDeLaListe) {
    ListeCoups l{};
    // addCoup does not judge the moves, so any cell numbers will do to fill the list.
    for (int k = 0; k < MAX_COUPS; ++k) addCoup(&l, uint8_t(k % 48), uint8_t(k % 7));
    ASSERT_EQ(l.nombre, MAX_COUPS);
    const ListeCoups pleine = l;
    // The 385th move must leave both nombre and the last entry alone; that entry, k = 383, has
    // origin 383 % 48 = 47.
    addCoup(&l, 1, 2);
    EXPECT_EQ(std::memcmp(&l, &pleine, sizeof l), 0);
    EXPECT_EQ(l.coups[MAX_COUPS - 1].origine, (MAX_COUPS - 1) % 48);
}

TEST_F(PetitPlateau, VoisinsHorsDuPlateau) {
    EXPECT_EQ(nbVoisins(1), 2);
    EXPECT_EQ(nbVoisins(4), 1);
    EXPECT_EQ(nbVoisins(48), 0);
    EXPECT_EQ(nbVoisins(255), 0);
    const Voisins v = getVoisins(1);
    EXPECT_EQ(v.nombre, 2);
    // 0 comes before 2 because SetUp links 0-1 before 1-2, and lier appends.
    EXPECT_EQ(v.cases[0], 0);
    EXPECT_EQ(v.cases[1], 2);
    const Voisins hors = getVoisins(200);
    const Voisins vide{};
    EXPECT_EQ(std::memcmp(&hors, &vide, sizeof hors), 0);
}
