// Standings of a set of recorded games: points, results, forfeits by kind, Elo relative to the
// field with a 95% margin, and the pairwise score matrix.
#pragma once

#include "partie.h"

#include <cstdio>
#include <string>
#include <vector>

namespace arbitre {

// Writes the standings of these games, as aligned tables or as CSV.
void ecrireClassement(FILE *sortie, const std::vector<Partie> &parties, bool csv);

// Reads the record files and writes their standings to standard output. Returns the exit status:
// 0, or 1 with a message on standard error (a line that is not a record names its file and line).
int classement(const std::vector<std::string> &fichiers, bool csv);

} // namespace arbitre
