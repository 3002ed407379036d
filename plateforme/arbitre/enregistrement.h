// Game records: one JSON line per game, appended whole to a record file.
#pragma once

#include "erreur.h"
#include "partie.h"

#include <string>
#include <vector>

namespace arbitre {

std::string versJson(const Partie &partie);
// Parses one record line; an error says why it is not a valid record.
Erreur depuisJson(const std::string &ligne, Partie &partie);

// Appends the line and its newline in a single write, so that a file holds only whole records.
Erreur ajouterLigne(const std::string &fichier, const std::string &ligne);

// Every game of a record file, appended to parties; an error names the file and the line of a
// damaged record. The one reader of record files.
Erreur lireParties(const std::string &fichier, std::vector<Partie> &parties);

// Every line of a record file, as text; an error when the file cannot be read.
Erreur lireLignes(const std::string &fichier, std::vector<std::string> &lignes);

const char *nomResultat(int resultat); // "jaune", "rouge" or "nulle"

} // namespace arbitre
