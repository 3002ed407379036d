#pragma once

#include "registres/deroulement.h"

#include <string>

namespace arbitre {

// Writes game number n (from 1; 0: the last) of a record file as one self-contained HTML page that
// steps through the game. Returns the exit status: 0, or 1 with a message on standard error.
int ecrirePage(const std::string &fichier, int n, const std::string &sortie);

// The same page, as text, for a game played through; fichier names where it is recorded.
std::string pageDeRejeu(const Deroulement &d, const std::string &fichier);

} // namespace arbitre
