// Files the referee reads (records, suites of openings): regular files only, opened without
// blocking (a FIFO would wait for a writer, /dev/zero never ends), and read line by line in
// pieces, with Ctrl-C and SIGTERM ending the reading at once.
#pragma once

#include "commun/erreur.h"

#include <cstdint>
#include <fcntl.h>
#include <functional>
#include <string>
#include <string_view>

namespace arbitre {

// Opens a regular file, for reading or with the flags given (created with mode 0644 under
// O_CREAT), without blocking on anything else; an error names the file and says what it is
// instead.
Erreur ouvrirFichierOrdinaire(const std::string &fichier, int &fd, int drapeaux = O_RDONLY);

// Whether the path names something that exists and is not a regular file (a folder, a device,
// a FIFO); false when it does not exist.
bool autreQueFichierOrdinaire(const std::string &fichier);
std::string pasUnFichierOrdinaire(const std::string &fichier);

// One line as read: its bytes without the newline, the offset of its first byte and its number
// (from 1). A line longer than the limit is handed out as soon as it is too long, with only its
// first limit + 1 bytes (tropLongue), and the rest of it is skipped; a last line without its
// newline is not complete.
struct Ligne {
    std::string_view texte;
    uint64_t debut = 0;
    long numero = 0;
    bool complete = true;
    bool tropLongue = false;
};

// Hands every line of fd to traiter, in order, until traiter returns false or the file ends. An
// error when reading fails, or when a signal came ("lecture interrompue").
Erreur parcourirLignes(int fd, const std::string &fichier, size_t limite,
                       const std::function<bool(const Ligne &)> &traiter);

} // namespace arbitre
