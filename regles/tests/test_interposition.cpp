// This program defines positionInitiale: the library's getPositionInitiale must copy this one.
#include "testhote.h"
#include "vaskor.h"

#include <cstring>
#include <gtest/gtest.h>

Position positionInitiale = testhote::position(ROUGE, {{0, 3, JAUNE}, {47, 5, ROUGE}});

TEST(Interposition, LaPositionDuProgrammePrendLaPlace) {
    Position p = getPositionInitiale();
    EXPECT_EQ(std::memcmp(&p, &positionInitiale, sizeof p), 0);
    EXPECT_EQ(p.tour, ROUGE);
    EXPECT_EQ(p.colonnes[47].hauteur, 5);
}
