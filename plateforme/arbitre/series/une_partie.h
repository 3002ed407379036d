// One game asked for on the command line: two programs (or two players that connect over the
// network), watched in the browser or not, or a person against a program, at the terminal or in
// the browser (where the person may ask for rematches, colours swapped). The players are found
// and checked, seated, the game played and narrated, its record appended to a file when one is
// named, and the seats stopped: a player that lost by its own fault is not waited for.
#pragma once

#include "commun/erreur.h"
#include "partie/jeu.h"
#include "sieges/lancement.h"

#include <cstdint>
#include <string>

namespace arbitre {

struct DemandePartie {
    std::string joueurs[3];     // by colour: words of the command line (a player of the file of
                                // players by its name, or a player in words); with a person,
                                // the program's seat alone
    std::string fichierJoueurs; // a JSON file of players; empty: none
    ConduitePartie options;     // the game's; time per move and clocks set by reglerTemps
    double temps = 60;          // seconds per move
    bool tempsDonne = false;    // asked for: else a clock, or a person's keyboard, is the limit
    Cadence cadence[3];         // by colour, unless a player has its own
    Limites limites;            // what each program may use
    bool bacASable = true;      // each program in its sandbox (where the machine has one)
    std::string fichierPartie;  // the record file to append the game to; empty: none
    bool direEnregistrement = false;  // say where the game was saved (the person's own file)
    bool couleurs = false;            // colours in the terminal's pictures
    std::string ecouter, jetons;      // network play: where to listen, and the seats' tokens
    uint8_t personne = 0;             // the person's colour (JAUNE or ROUGE); 0: no person plays
    std::string nomPersonne = "vous"; // the person's name in the game and its record
    bool navigateur = false;          // a browser page: the person plays there, or it watches
    std::string adresseNavigateur;    // where that page is served; empty: loopback, a free port
};

// Plays the game between two players: programs started here, or players that connect (ecouter).
Erreur jouerUnePartie(const DemandePartie &demande);

// Plays a person against the program of the other seat.
Erreur jouerContreUnePersonne(const DemandePartie &demande);

} // namespace arbitre
