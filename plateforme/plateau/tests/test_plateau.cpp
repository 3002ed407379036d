/*
 * Checks the standard board on three sides: its neighbour table and starting position, the ranking
 * of a final score, and the plain text drawing. The geometry test visits all 48 columns and
 * compares each list with its neighbours' lists and with its mirror's. The other two feed fixed
 * scores and a three-stack position to the plateau functions and compare the exact answer.
 */
#include "plateau.h"
#include "testhote.h"

#include <algorithm>
#include <gtest/gtest.h>

TEST(Plateau, GeometrieStandard) {
    int total = 0;
    for (int i = 0; i < NB_COLONNES; ++i) {
        const Voisins &v = plateau::TOPOLOGIE[size_t(i)];
        EXPECT_GE(v.nombre, 3);
        EXPECT_LE(v.nombre, 8);
        EXPECT_TRUE(std::is_sorted(v.cases, v.cases + v.nombre)) << i;
        total += v.nombre;
        // Symmetric relation, and symmetric board under a half turn: i faces 47 - i.
        const Voisins &miroir = plateau::TOPOLOGIE[size_t(47 - i)];
        // Has to be fatal: the loop below indexes the mirror's list with v.nombre, so the two
        // counts must agree first.
        ASSERT_EQ(miroir.nombre, v.nombre);
        for (int k = 0; k < v.nombre; ++k) {
            const Voisins &w = plateau::TOPOLOGIE[v.cases[k]];
            EXPECT_NE(std::find(w.cases, w.cases + w.nombre, i), w.cases + w.nombre);
            // A half turn sends c to 47 - c and so reverses an ascending list: neighbours 1, 2, 3
            // of i become 44, 45, 46 of its mirror, the first matching the last.
            EXPECT_EQ(miroir.cases[v.nombre - 1 - k], 47 - v.cases[k]);
        }
    }
    // Each link is counted from both ends, so 292 stands for 146 touching pairs.
    EXPECT_EQ(total, 292);
    const Score s = evaluerScore(plateau::POSITION_DEPART);
    EXPECT_EQ(s.nbJaunes, 24);
    EXPECT_EQ(s.nbRouges, 24);
    EXPECT_EQ(plateau::POSITION_DEPART.tour, JAUNE);
}

TEST(Plateau, Vainqueur) {
    EXPECT_EQ(plateau::vainqueur({3, 0, 2, 2}), plateau::GAGNE_JAUNE); // more stacks first
    EXPECT_EQ(plateau::vainqueur({2, 0, 2, 1}), plateau::GAGNE_ROUGE); // then more fives
    EXPECT_EQ(plateau::vainqueur({2, 1, 2, 1}), plateau::NULLE);
}

TEST(Plateau, DessinSansCouleurs) {
    // Each triple gives column, height and top colour, so {0, 2, ROUGE} is drawn R2; the brackets
    // mark columns 0 and 1, the last two arguments.
    Position p = testhote::position(JAUNE, {{0, 2, ROUGE}, {1, 5, JAUNE}, {47, 1, JAUNE}});
    const auto s = testhote::capturer([&] { plateau::dessinerPosition(stdout, p, false, 0, 1); });
    const std::string attendu = "             0    1\n"
                                "           [R2] [J5]\n"
                                "        2    3    4    5\n"
                                "        .    .    .    .\n"
                                "        6    7    8    9   10   11\n"
                                "        .    .    .    .    .    .\n"
                                "       12   13   14   15   16   17   18   19\n"
                                "        .    .    .    .    .    .    .    .\n"
                                "  20   21   22   23        24   25   26   27\n"
                                "   .    .    .    .         .    .    .    .\n"
                                "  28   29   30   31   32   33   34   35\n"
                                "   .    .    .    .    .    .    .    .\n"
                                "            36   37   38   39   40   41\n"
                                "             .    .    .    .    .    .\n"
                                "                      42   43   44   45\n"
                                "                       .    .    .    .\n"
                                "                           46   47\n"
                                "                            .   J1\n";
    EXPECT_EQ(s.out, attendu);
}
