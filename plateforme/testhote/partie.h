// Whole games for the players' tests: the player on both sides on the standard board, every turn
// checked by the test.
#pragma once

#include "plateau.h"
#include "testhote.h"

#include <cstdint>
#include <cstdlib>
#include <gtest/gtest.h>

namespace testhote {

// For each seed from 1 to graines: the standard board, srand(seed), the position depart(seed)
// (which may draw), then turns until no legal move is left. Each turn runs choisirCoup on the
// position and its legal moves; `tour(position, liste, tour)` checks it and answers the index the
// game goes on with, or a negative one to end that game (a check failed, or nothing was played).
template <class Depart, class Verifier>
void jouerParties(unsigned graines, Depart depart, Verifier verifier) {
    plateauStandard();
    for (unsigned graine = 1; graine <= graines; ++graine) {
        SCOPED_TRACE(graine);
        srand(graine);
        Position p = depart(graine);
        for (ListeCoups l = getCoupsLegaux(p); l.nombre > 0; l = getCoupsLegaux(p)) {
            const int32_t i = verifier(p, l, jouerTour(p, l));
            if (i < 0 || i >= l.nombre) break;
            p = jouerCoup(p, l.coups[i].origine, l.coups[i].destination);
        }
    }
}

// The same from the start position.
template <class Verifier> void jouerParties(unsigned graines, Verifier verifier) {
    jouerParties(
        graines, [](unsigned) { return plateau::POSITION_DEPART; }, verifier);
}

// The check most games make of a turn: exactly one index recorded, inside the list. Answers that
// index, or -1 after reporting a failure.
inline int32_t indiceUnique(const ListeCoups &l, const Tour &t) {
    if (t.appels.size() != 1) {
        ADD_FAILURE() << t.appels.size() << " ecrireIndexCoup calls instead of 1";
        return -1;
    }
    const int32_t i = t.appels[0];
    if (i < 0 || i >= l.nombre) {
        ADD_FAILURE() << "index " << i << " outside the list of " << l.nombre;
        return -1;
    }
    return i;
}

} // namespace testhote
