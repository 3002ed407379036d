// A recorded game told again, through the same narration as when it was played.
#pragma once

#include "partie/modele.h"
#include "registres/deroulement.h"

#include <string>

namespace arbitre {

// Tells the narrator a recorded game, event by event, in the order they happened.
void raconter(const Deroulement &d, Narrateur &narrateur);

// Replays game number n (from 1; 0: the last) of a record file, move by move with the pictures.
// Returns the exit status: 0, or 1 with a message on standard error.
int rejouer(const std::string &fichier, int n, double pause, bool couleurs);

} // namespace arbitre
