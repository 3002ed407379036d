// Game records: one JSON line per game, appended whole to a record file.
#pragma once

#include "commun/erreur.h"
#include "partie/modele.h"
#include "registres/registre.h"

#include <string>
#include <vector>

namespace arbitre {

std::string versJson(const Partie &partie);
// Parses one record line; an error says why it is not a valid record.
Erreur depuisJson(const std::string &ligne, Partie &partie);

// Parses one line of a record file: a game, or a tournament's settings (estReglages).
struct Reglages;
Erreur lireLigne(const std::string &ligne, Partie &partie, Reglages &reglages, bool &estReglages);

// Every line of a record file, as text; an error when the file cannot be read.
Erreur lireLignes(const std::string &fichier, std::vector<std::string> &lignes);

const char *nomResultat(int resultat); // "jaune", "rouge" or "nulle"

} // namespace arbitre
