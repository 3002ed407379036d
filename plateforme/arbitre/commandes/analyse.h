// arbitre analyser: a recorded game judged position by position, the analysis written into its
// record.
#pragma once

#include "commun/erreur.h"
#include "rapports/analyseur.h"

#include <string>

namespace CLI {
class App;
}

namespace arbitre {

struct OptionsAnalyse {
    std::string fichier;    // FICHIER
    int numero = 0;         // N; 0: the last game
    double budget = 0.5;    // --budget, seconds per position
    ReglageAnalyse reglage; // --profondeur; its budget follows from --budget
};

CLI::App *declarerAnalyse(CLI::App &app, OptionsAnalyse &options);

// analyse: the sub-command as parsed.
Erreur analyser(OptionsAnalyse options, const CLI::App &analyse);

} // namespace arbitre
