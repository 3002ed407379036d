/*
 * Pins the wording byte for byte: the printing tests run a call inside capturer and compare what
 * it wrote with a literal.
 */
#include "affichage.h"
#include "testhote.h"

#include <gtest/gtest.h>

using testhote::capturer;

TEST(Affichage, MotCouleur) {
    EXPECT_STREQ(motCouleur(ROUGE), "rouge");
    // 3 and 255 name no colour: the word depends on equality with ROUGE alone.
    for (uint8_t c : {uint8_t(VIDE), uint8_t(JAUNE), uint8_t(3), uint8_t(255)})
        EXPECT_STREQ(motCouleur(c), "jaune");
}

TEST(Affichage, BanniereSelonTour) {
    for (auto [tour, attendu] : {std::pair<uint8_t, const char *>{ROUGE, "Ma couleur : rouge\n"},
                                 {JAUNE, "Ma couleur : jaune\n"},
                                 {0, "Ma couleur : jaune\n"}}) {
        Position p = testhote::position(tour, {});
        EXPECT_EQ(capturer([&] { afficherBanniere(&p); }).out, attendu);
    }
}

TEST(Affichage, LigneDeCoup) {
    Position p = testhote::position(JAUNE, {{12, 2, ROUGE}, {13, 1, JAUNE}});
    ListeCoups l = testhote::liste({{0, 1}, {1, 2}, {5, 6}, {12, 13}});
    // Index 3 is the move 12 to 13, the only one listed whose two cells both hold pieces.
    auto s = capturer([&] { afficherLigneCoup(&p, &l, 3); });
    EXPECT_EQ(s.out, "Coup 3 : 12 (2 - rouge) ->13 (1 - jaune) \n");
    EXPECT_EQ(s.err, "");
    // Empty cells print height 0 and the word of VIDE.
    EXPECT_EQ(capturer([&] { afficherLigneCoup(&p, &l, 0); }).out,
              "Coup 0 : 0 (0 - jaune) ->1 (0 - jaune) \n");
}
