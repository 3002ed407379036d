// arbitre rejouer: a recorded game replayed move by move at the terminal, or written as a page.
#pragma once

#include "commun/erreur.h"

#include <string>

namespace CLI {
class App;
}

namespace arbitre {

struct OptionsRejeu {
    std::string fichier;           // FICHIER
    int numero = 0;                // N; 0: the last game
    double pause = 0;              // --pause
    std::string page;              // --html
    std::string couleurs = "auto"; // --couleurs
};

// Declares the sub-command on app; its options go to options.
CLI::App *declarerRejeu(CLI::App &app, OptionsRejeu &options);

Erreur rejouer(const OptionsRejeu &options);

} // namespace arbitre
