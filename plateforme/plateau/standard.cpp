// The standard board as libvaskor reads it: the neighbour table topologie and the starting
// position, which takes the place of the library's all-zero one. Linked into the host of every
// player program and into the referee.
#include "plateau.h"

namespace {
// A C array cannot be initialised from a std::array: list the entries.
constexpr const auto &T = plateau::TOPOLOGIE;
} // namespace

Voisins topologie[NB_COLONNES] = {
    T[0],  T[1],  T[2],  T[3],  T[4],  T[5],  T[6],  T[7],  T[8],  T[9],  T[10], T[11],
    T[12], T[13], T[14], T[15], T[16], T[17], T[18], T[19], T[20], T[21], T[22], T[23],
    T[24], T[25], T[26], T[27], T[28], T[29], T[30], T[31], T[32], T[33], T[34], T[35],
    T[36], T[37], T[38], T[39], T[40], T[41], T[42], T[43], T[44], T[45], T[46], T[47]};

// Takes the place of libvaskor's all-zero starting position.
Position positionInitiale = plateau::POSITION_DEPART;

#if defined(__SANITIZE_ADDRESS__)
// This positionInitiale takes the place of libvaskor's by design; AddressSanitizer would report
// the second definition as an ODR violation.
extern "C" VASKOR_API const char *__asan_default_options() {
    return "detect_odr_violation=0";
}
#endif
