// arbitre ouvertures: a suite of distinct random openings, written to a file or standard output.
#pragma once

#include "commun/erreur.h"

#include <cstdint>
#include <string>

namespace CLI {
class App;
}

namespace arbitre {

struct OptionsSuite {
    int nombre = 0, plis = 0; // N openings of K moves
    uint64_t graine = 1;      // --graine
    std::string sortie;       // --sortie; empty: standard output
};

CLI::App *declarerSuite(CLI::App &app, OptionsSuite &options);

Erreur ecrireSuite(const OptionsSuite &options);

} // namespace arbitre
