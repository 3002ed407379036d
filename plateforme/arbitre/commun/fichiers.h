// Files the referee writes: all of a buffer through a descriptor, a whole file put in the place of
// another, and whether two names are one file.
#pragma once

#include "commun/erreur.h"

#include <string>
#include <string_view>

namespace arbitre {

// Writes all of texte to fd, again after a signal or a short write; false with errno set when it
// cannot (ENOSPC when the descriptor takes nothing more).
bool ecrireTout(int fd, std::string_view texte);

// Writes texte as the whole of chemin: to a new file beside it, flushed to disk and renamed over
// it, then the folder flushed, so that a reader (or a crash) finds the old file or the new one,
// never half of one. The file keeps its mode when it exists, else it gets 0644. An error names
// chemin, and leaves it as it was. What exists and is not a regular file (a device, a FIFO) is
// written through instead, never replaced.
Erreur remplacerFichier(const std::string &chemin, std::string_view texte);

// A path made absolute through its folder, which must exist (else the path as it is): the name a
// file about to be created will have.
std::string cheminReel(const std::string &chemin);

// Whether two paths name one file: the same file when both exist, else the same path once their
// folders are resolved (so that a file about to be created is recognised under two names).
bool memeFichier(const std::string &a, const std::string &b);

} // namespace arbitre
