// Game records: one JSON line per game, appended whole to a record file.
#pragma once

#include "partie.h"

#include <string>
#include <vector>

namespace arbitre {

std::string versJson(const Partie &partie);
// Parses one record line; false with erreur set when it is not a valid record.
bool depuisJson(const std::string &ligne, Partie &partie, std::string &erreur);

// Appends the line and its newline in a single write, so that a file holds only whole records.
bool ajouterLigne(const std::string &fichier, const std::string &ligne, std::string &erreur);

// Every line of a record file; false when the file cannot be read.
bool lireLignes(const std::string &fichier, std::vector<std::string> &lignes, std::string &erreur);

const char *nomResultat(int resultat); // "jaune", "rouge" or "nulle"

} // namespace arbitre
