// One game of a record file changed in place (its analysis added, say): under the file's lock,
// the new file is written beside it, flushed to disk and renamed over it, so that a reader sees
// the old file or the new one, whole, and every other line is kept byte for byte.
#pragma once

#include "erreur.h"
#include "partie.h"

#include <functional>
#include <nlohmann/json.hpp>
#include <string>

namespace arbitre {

// What changes the game: given the game as read and checked, its number and its line as JSON, it
// edits the JSON (the other keys stay as they were) or returns an error, and the file is left as
// it was.
using Modification = std::function<Erreur(const Partie &, int numero, nlohmann::json &ligne)>;

// Changes game n (from 1; 0: the last) of a record file. The file must exist and read as valid
// (lireRegistre), and the changed line must too; on any error the file is untouched. The lock is
// held from before the file is read until it is replaced: another referee writing to the file
// makes this fail, and this makes it wait for nothing (it is refused while we hold it).
Erreur modifierPartie(const std::string &fichier, int n, const Modification &modification);

} // namespace arbitre
