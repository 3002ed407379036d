// One game from the command line (arbitre JAUNE ROUGE, arbitre partie ...): its options, the rules
// between them, and the game asked for (series/une_partie.h).
#pragma once

#include "commun/erreur.h"
#include "partie/modele.h"
#include "sieges/lancement.h"

#include <cstdint>
#include <string>

namespace CLI {
class App;
}

namespace arbitre {

struct OptionsPartie {
    std::string jaune, rouge;        // the players as given; with --personne, jaune alone
    std::string fichierJoueurs;      // --joueurs
    double temps = 60;               // --temps
    bool tempsDonne = false;         // --temps was given
    Cadence cadence[3];              // --cadence, by colour
    Limites limites;                 // --memoire, --sortie-max
    bool sansBac = false;            // --sans-bac-a-sable
    std::string ecouter, jeton;      // --ecouter, --jeton
    double accueil = 30;             // --accueil
    std::string sansCoup = "hasard"; // --sans-coup
    std::string fichierPartie;       // --partie
    uint64_t graine = 0;             // --graine
    bool graineDonnee = false;       // --graine was given
    std::string couleurs = "auto";   // --couleurs
    std::string personne;            // --personne
    std::string nom;                 // --nom
    bool sansEnregistrer = false;    // --sans-enregistrer
    std::string navigateur;          // --navigateur ADRESSE:PORT
    std::string evenement;           // --evenement
};

// Declares the options of a game on app (the referee itself, or its sub-command partie).
void declarerPartie(CLI::App &app, OptionsPartie &options);

// Checks the options against each other and plays the game; app tells whether --navigateur was
// given without an address.
Erreur jouer(const OptionsPartie &options, const CLI::App &app);

} // namespace arbitre
