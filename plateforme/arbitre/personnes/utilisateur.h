// What the referee takes from the user's account when a person plays: the name the person plays
// under, and the file every game of the person's is saved to unless told otherwise.
#pragma once

#include "commun/erreur.h"

#include <string>

namespace arbitre {

// Whether nom can name a person in a game and its record, as any player's name: 1 to 64 bytes
// of printable UTF-8. The error says what is wrong with it.
Erreur nomDePersonneValide(const std::string &nom);

// The person's name when none is given: the login name ($LOGNAME, else the account's), when it
// is a valid one; else "vous".
std::string nomDeConnexion();

// The person's record file: $XDG_DATA_HOME/vaskor/parties.jsonl, or
// ~/.local/share/vaskor/parties.jsonl when XDG_DATA_HOME is not set to an absolute path (~
// being $HOME, else the account's home). Its folders are created (0700) when missing; an error
// when they cannot be.
Erreur fichierDesPartiesParDefaut(std::string &chemin);

} // namespace arbitre
