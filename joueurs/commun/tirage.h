// The random draw that several players end with: rand() % nombre, drawn again until a draw is
// accepted. Internal to the players.
#pragma once

#include "tour.h"

#include <cstdint>
#include <cstdlib>

namespace commun {

// Before the first draw every index is checked with `possible`, which must be silent and agree
// with `accepte`: when no index would ever be accepted, the first draw is kept as it falls, since
// drawing again could never end. Otherwise the draws run until `accepte` holds, which may print
// (a refused draw can have its message). An empty list draws nothing: AUCUN.
template <class Possible, class Accepte>
int32_t tirerJusquAccepte(int32_t nombre, Possible possible, Accepte accepte) {
    if (nombre <= 0) return AUCUN;
    bool existe = false;
    for (int32_t i = 0; i < nombre && !existe; ++i) existe = possible(i);
    int32_t r = rand() % nombre;
    while (existe && !accepte(r)) r = rand() % nombre;
    return r;
}

// The same when the test says nothing: it serves as its own look-ahead.
template <class Accepte> int32_t tirerJusquAccepte(int32_t nombre, Accepte accepte) {
    return tirerJusquAccepte(nombre, accepte, accepte);
}

} // namespace commun
