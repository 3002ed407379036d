// A game's log, when the tournament keeps them (--journaux): the output of both players, each
// line after its colour, between a head that says which game it is and a tail that says how it
// ended. One file per game, named after its number and its players.
#pragma once

#include "partie/modele.h"
#include "partie/ouvertures.h"
#include "series/calendrier.h"
#include "series/tournoi.h"

namespace arbitre {

// Creates the game's log in o.journaux and writes its head; fd is then its descriptor.
Erreur ouvrirJournal(const OptionsTournoi &o, const Rencontre &r, const Ouverture &jouee, int &fd);

// Writes how the game ended, and closes the log.
void fermerJournal(int fd, const Partie &p);

} // namespace arbitre
