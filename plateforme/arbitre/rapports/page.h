#pragma once

#include "commun/erreur.h"
#include "registres/deroulement.h"

#include <string>

namespace arbitre {

// Writes game number n (from 1; 0: the last) of a record file as one self-contained HTML page that
// steps through the game, and says so on standard output; an error leaves the page as it was.
Erreur ecrirePage(const std::string &fichier, int n, const std::string &sortie);

// The same page, as text, for a game played through; fichier names where it is recorded.
std::string pageDeRejeu(const Deroulement &d, const std::string &fichier);

} // namespace arbitre
