// This program defines positionInitiale: the library's getPositionInitiale must copy this one.
#include "testhote.h"
#include "vaskor.h"

#include <cstring>
#include <gtest/gtest.h>

#if defined(__SANITIZE_ADDRESS__)
// The second definition of positionInitiale is the point of this test, not an ODR violation.
extern "C" const char *__asan_default_options() {
    return "detect_odr_violation=0";
}
#endif

Position positionInitiale = testhote::position(ROUGE, {{0, 3, JAUNE}, {47, 5, ROUGE}});

TEST(Interposition, LaPositionDuProgrammePrendLaPlace) {
    Position p = getPositionInitiale();
    EXPECT_EQ(std::memcmp(&p, &positionInitiale, sizeof p), 0);
    EXPECT_EQ(p.tour, ROUGE);
    EXPECT_EQ(p.colonnes[47].hauteur, 5);
}
