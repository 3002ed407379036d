// The record codec: a game as one JSON line and back, and a tournament's settings as the line a
// record file opens with. Names and texts are kept exactly (bytes that are not UTF-8 as
// hexadecimal); a line read back is checked for its form only (keys, types, ranges, nesting):
// whether its moves follow the rules is the record file's check (registre.h).
#pragma once

#include "commun/erreur.h"
#include "partie/modele.h"
#include "registres/reglages.h"

#include <string>

namespace arbitre {

std::string versJson(const Partie &partie);
// Parses one record line; an error says why it is not a valid record.
Erreur depuisJson(const std::string &ligne, Partie &partie);

// The line of a tournament's settings.
std::string reglagesVersJson(const Reglages &reglages);

// Parses one line of a record file: a game, or a tournament's settings (estReglages).
Erreur lireLigne(const std::string &ligne, Partie &partie, Reglages &reglages, bool &estReglages);

const char *nomResultat(int resultat); // "jaune", "rouge" or "nulle"

} // namespace arbitre
