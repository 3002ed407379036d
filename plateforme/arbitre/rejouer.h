#pragma once

#include <string>

namespace arbitre {

// Replays game number n (from 1; 0: the last) of a record file, move by move with the pictures.
// Returns the exit status: 0, or 1 with a message on standard error.
int rejouer(const std::string &fichier, int n, double pause, bool couleurs);

} // namespace arbitre
