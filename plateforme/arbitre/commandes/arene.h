// arbitre arene DOSSIER [options]: runs the arena kept in DOSSIER; and what the organiser does to
// it, while it runs or not: ajouter NOM PROGRAMME [ARGUMENT...], retirer NOM, auteur NOM,
// organisateur, gauntlet CANDIDAT ADVERSAIRE...
#pragma once

#include "arene/arene.h"
#include "commandes/serie.h"

#include <string>
#include <vector>

namespace CLI {
class App;
}

namespace arbitre {

struct OptionsCommandeArene {
    OptionsArene arene;
    OptionsSerie serie; // how games are played, as in a tournament
    CLI::App *ajouter = nullptr, *retirer = nullptr, *auteur = nullptr, *organisateur = nullptr,
             *gauntlet = nullptr;
    std::string nom, tranche;
    std::vector<std::string> adversaires;
    Hypotheses hypotheses;
};

CLI::App *declarerArene(CLI::App &app, OptionsCommandeArene &options);
Erreur executerArene(OptionsCommandeArene &options, const CLI::App &arene);

} // namespace arbitre
