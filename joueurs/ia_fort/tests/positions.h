// Positions for the strong player's tests and bench: random games from the start position of the
// standard board, drawn from a fixed seed so that every run sees the same ones.
#pragma once

#include "plateau.h"
#include "vaskor.h"

#include <cstdint>

namespace fort_essais {

// xorshift64*: the same numbers on every machine.
struct Alea {
    uint64_t etat;
    uint32_t tirer(uint32_t n) {
        etat ^= etat >> 12;
        etat ^= etat << 25;
        etat ^= etat >> 27;
        return uint32_t((etat * 2685821657736338717ULL) >> 32) % n;
    }
};

// The position after `plis` random moves from the start (fewer if the game ends first), with the
// library's own getCoupsLegaux and jouerCoup.
inline Position apresPlis(uint64_t graine, int plis) {
    Alea alea{graine * 0x9E3779B97F4A7C15ULL + 1};
    Position p = plateau::POSITION_DEPART;
    for (int k = 0; k < plis; ++k) {
        const ListeCoups l = getCoupsLegaux(p);
        if (l.nombre == 0) break;
        const Coup c = l.coups[alea.tirer(uint32_t(l.nombre))];
        p = jouerCoup(p, c.origine, c.destination);
    }
    return p;
}

} // namespace fort_essais
