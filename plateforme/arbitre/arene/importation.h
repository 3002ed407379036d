// The games of record files brought into the arena's database. Each file has a mark: how far it
// has been imported. A game is imported in the same transaction that moves the mark past its line,
// so a referee killed at any moment, started again, imports every game exactly once. Only whole
// lines are imported: a line still being written waits for the next import.
#pragma once

#include "arene/base.h"
#include "partie/modele.h"

#include <string>

namespace arbitre {

// Imports the games appended to `fichier` (relative to the arena's folder `dossier`) since its
// mark; importees receives how many. A game that names no version of the arena, or breaks the
// rules, is skipped with a warning (its line stays in the file). A file shorter than its mark
// (replaced, or cut by hand) is an error: nothing is imported from it.
Erreur importerParties(Base &base, const std::string &dossier, const std::string &fichier,
                       int &importees);

// Game `id` of the database read back from its record file (only its line, LIGNE_MAX bytes at
// most, in a file inside the arena's folder); fichier and numero receive where it is recorded.
// introuvable: the database has no such game.
Erreur relirePartie(Base &base, const std::string &dossier, int64_t id, Partie &partie,
                    std::string &fichier, int &numero, bool &introuvable);

// A record file whose last line was cut (the referee killed while writing it) is cut back to its
// last whole line, so that appending can go on; coupes receives the bytes taken away.
Erreur reparerFin(const std::string &chemin, long &coupes);

} // namespace arbitre
