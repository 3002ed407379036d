// Folders handled through descriptors, never through a link: an upload's folder is made and
// filled by names taken one component at a time, each opened with O_NOFOLLOW, so that nothing
// found on the way (a link put there by a program that ran before, say) leads elsewhere.
#pragma once

#include "commun/erreur.h"

#include <string>

namespace arbitre {

// A descriptor closed when it ends.
struct Descripteur {
    int fd = -1;

    Descripteur() = default;
    explicit Descripteur(int f) : fd(f) {}
    Descripteur(Descripteur &&autre) noexcept : fd(autre.fd) { autre.fd = -1; }
    Descripteur &operator=(Descripteur &&autre) noexcept;
    Descripteur(const Descripteur &) = delete;
    Descripteur &operator=(const Descripteur &) = delete;
    ~Descripteur();
};

// Opens the folder `nom` (one component) inside the folder `parent`, made with `mode` when it is
// not there (cree says whether it was made); never through a link. errno is kept for the caller.
Descripteur ouvrirSousDossier(int parent, const std::string &nom, int mode, bool *cree = nullptr);

// Removes `nom` inside `parent` and everything below it, never following a link. Missing: done.
Erreur supprimerArbre(int parent, const std::string &nom);

// Copies the regular file `nom` of `de` (not a link, at most `max` bytes) to `vers` as `cible`,
// with `mode`: written under a new name, then renamed over the target.
Erreur copierFichier(int de, const std::string &nom, int vers, const std::string &cible, int mode,
                     long max);

} // namespace arbitre
