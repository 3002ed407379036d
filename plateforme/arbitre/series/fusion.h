// The record files of a tournament read together: the shares of one tournament merge into one
// set of games, and from their settings lines the merge knows the tournament's schedule, into how
// many shares it was cut and which of them it was given. What does not fit (files of different
// tournaments, a share missing, cut short or given twice) is said, and the games at hand are
// still given, so that a cluster's last job shows what did not come back.
#pragma once

#include "commun/erreur.h"
#include "partie/modele.h"

#include <string>
#include <vector>

namespace arbitre {

// Reads the record files, appending their games to parties and what a person should know about
// the merge to avertissements, one sentence each. An error names the file and line that could
// not be read.
Erreur lireTournoi(const std::vector<std::string> &fichiers, std::vector<Partie> &parties,
                   std::vector<std::string> &avertissements);

} // namespace arbitre
