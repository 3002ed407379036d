// A recorded game read back and played through: every recorded move is checked against the legal
// moves before any of it is shown.
#pragma once

#include "commun/erreur.h"
#include "partie/modele.h"

#include <string>
#include <vector>

namespace arbitre {

// A recorded game and every position of it: positions[k] follows the k-th move (0: the start,
// after the opening).
struct Deroulement {
    Partie partie;
    int numero = 0; // the game's number in its file, from 1
    std::vector<Position> positions;
};

// Reads game n (from 1; 0: the last) of a record file and plays it through; an error says what
// is wrong with it.
Erreur charger(const std::string &fichier, int n, Deroulement &d);
// The same for a game in hand, numbered numero.
Erreur derouler(const Partie &partie, int numero, Deroulement &d);

} // namespace arbitre
