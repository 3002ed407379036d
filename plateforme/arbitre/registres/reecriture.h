// One game of a record file changed in place (its analysis added, say): under the file's lock,
// the new file is written beside it, flushed to disk and renamed over it, so that a reader sees
// the old file or the new one, whole, and every other line is kept byte for byte. A referee
// appending to the file meanwhile waits for the lock and then appends to the new file.
#pragma once

#include "commun/erreur.h"
#include "partie/modele.h"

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
// held while the file is read, and again from before it is read a second time until it is
// replaced, but not while the game is changed: games appended meanwhile are kept. Each time the
// lock is waited for a few seconds at most (ouvrirEcriture); a game changed meanwhile by another
// rewrite is an error.
Erreur modifierPartie(const std::string &fichier, int n, const Modification &modification);

} // namespace arbitre
