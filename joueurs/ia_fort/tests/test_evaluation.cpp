// The learned evaluation the player embeds is the function apprendre_fort fitted: on positions of
// its validation set, evaluer gives the value the fitting program computed (to the rounding of the
// final division).
#include "evaluation_fort.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>

namespace {

struct Echantillon {
    const char *cellules; // '.' empty, a-e a yellow-topped stack of 1-5, A-E a red-topped one
    int tour;
    double valeur;
};
constexpr Echantillon ECHANTILLONS[] = {
#include "echantillons_appris.inc"
};

fort::Plateau plateauDe(const Echantillon &e) {
    Position p{};
    p.tour = uint8_t(e.tour);
    for (int c = 0; c < NB_COLONNES; ++c) {
        const char x = e.cellules[c];
        if (x == '.') continue;
        const bool jaune = x >= 'a';
        p.colonnes[c] =
            Colonne{uint8_t(x - (jaune ? 'a' : 'A') + 1), uint8_t(jaune ? JAUNE : ROUGE)};
    }
    return fort::depuisPosition(p);
}

TEST(EvaluationApprise, EgaleLaFonctionAjustee) {
    ASSERT_GE(std::size(ECHANTILLONS), 8u);
    for (const Echantillon &e : ECHANTILLONS) {
        ASSERT_EQ(std::strlen(e.cellules), size_t(NB_COLONNES));
        EXPECT_NEAR(fort::evaluer(plateauDe(e)), e.valeur, 1.0) << e.cellules;
    }
}

// The side to move's view: the same stacks with the other side to move and the colours swapped
// are worth the same.
TEST(EvaluationApprise, NeDependQueDuCampQuiJoue) {
    for (const Echantillon &e : ECHANTILLONS) {
        Echantillon inverse = e;
        char cellules[NB_COLONNES + 1];
        for (int c = 0; c < NB_COLONNES; ++c) {
            const char x = e.cellules[c];
            cellules[c] = x == '.' ? x : x >= 'a' ? char(x - 'a' + 'A') : char(x - 'A' + 'a');
        }
        cellules[NB_COLONNES] = 0;
        inverse.cellules = cellules;
        inverse.tour = 3 - e.tour;
        EXPECT_EQ(fort::evaluer(plateauDe(inverse)), fort::evaluer(plateauDe(e))) << e.cellules;
    }
}

} // namespace
