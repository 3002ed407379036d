/*
 * Checks the counting of stacks and the exact text of the console listings. Positions and lists
 * come from testhote's builders, the printing function runs inside capturer, and the captured text
 * is compared with the expected one, trailing spaces included. The neighbour listing reads the
 * shared table, so the test that empties it must put the standard board back for those that
 * follow.
 */
#include "testhote.h"
#include "vaskor.h"

#include <bit>
#include <gtest/gtest.h>

using testhote::capturer;
using testhote::position;

TEST(Score, CompteLesPilesParCouleur) {
    EXPECT_EQ(std::bit_cast<uint32_t>(evaluerScore(Position{})), 0u);
    // Any top other than JAUNE on a non-empty cell counts for red; tour is not read.
    const Position p = position(ROUGE, {{0, 5, JAUNE}, {1, 3, JAUNE}, {2, 5, ROUGE}, {3, 2, 7}});
    // Yellow holds cells 0 and 1, red holds cell 2 and also cell 3 with its top of 7; only cells 0
    // and 2 reach height 5.
    const Score s = evaluerScore(p);
    EXPECT_EQ(s.nbJaunes, 2);
    EXPECT_EQ(s.nbJaunes5, 1);
    EXPECT_EQ(s.nbRouges, 2);
    EXPECT_EQ(s.nbRouges5, 1);
    // One 32-bit unit, byte 0 the least significant.
    EXPECT_EQ(std::bit_cast<uint32_t>(s), 0x01020102u);
}

TEST(Affichage, Score) {
    const Score s = evaluerScore(position(JAUNE, {{0, 5, JAUNE}, {1, 3, JAUNE}, {2, 5, ROUGE}}));
    EXPECT_EQ(capturer([&] { afficherScore(s); }).out,
              "J: 2 (1 piles de 5) - R : 1 (1 piles de 5)\n");
}

TEST(Affichage, PositionEnQuaranteHuitLignes) {
    const Position p = position(ROUGE, {{7, 2, ROUGE}, {47, 5, JAUNE}});
    std::string attendu;
    for (int i = 0; i < NB_COLONNES; ++i) {
        char ligne[64];
        // Cell 7 has the only red top; the 46 empty cells print as "jaune" like cell 47.
        const char *mot = i == 7 ? "rouge" : "jaune";
        snprintf(ligne, sizeof ligne, "%3d : %3d : %s\n", i, p.colonnes[i].hauteur, mot);
        attendu += ligne;
    }
    const auto s = capturer([&] { afficherPosition(p); });
    EXPECT_EQ(s.out, attendu);
    EXPECT_NE(s.out.find("\n  7 :   2 : rouge\n"), std::string::npos);
    EXPECT_EQ(s.err, "");
}

TEST(Affichage, ListeDeCoups) {
    ListeCoups l = testhote::liste({{0, 1}, {12, 47}});
    EXPECT_EQ(capturer([&] { afficherListeCoups(l); }).out, "  0 :   0 ->   1\n  1 :  12 ->  47\n");
    l.nombre = 0; // entries beyond nombre are never printed
    EXPECT_EQ(capturer([&] { afficherListeCoups(l); }).out, "");
}

TEST(Affichage, ListerVoisins) {
    EXPECT_EQ(capturer([] { listerVoisins(0); }).out, "1 2 3 4 \n");
    EXPECT_EQ(capturer([] { listerVoisins(48); }).out, "\n");
    testhote::viderTopologie();
    EXPECT_EQ(capturer([] { listerVoisins(3); }).out, "\n");
    // EXPECT failures do not leave the test, so this line is reached even after one.
    testhote::plateauStandard();
}
