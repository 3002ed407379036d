// A recorded game told again, through the same narration as when it was played.
#pragma once

#include "commun/erreur.h"
#include "partie/modele.h"
#include "registres/deroulement.h"

#include <string>

namespace arbitre {

// Tells the narrator a recorded game, event by event, in the order they happened.
void raconter(const Deroulement &d, Narrateur &narrateur);

// Replays game number n (from 1; 0: the last) of a record file, move by move with the pictures.
// An error says what is wrong with the game, before anything of it is shown.
Erreur rejouer(const std::string &fichier, int n, double pause, bool couleurs);

} // namespace arbitre
