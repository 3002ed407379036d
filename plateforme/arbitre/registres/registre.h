// Record files: one JSON line per game (enregistrement.h), appended whole. A tournament's file
// opens with a line of its settings (reglages.h), so that a file belongs to one tournament: a
// resume with other settings is refused, and standings merged across tournaments say so. While a
// referee appends to a file it holds an exclusive lock on it; a write that fails is undone, so that
// the file only ever holds whole records.
#pragma once

#include "commun/erreur.h"
#include "partie/modele.h"
#include "registres/reglages.h"

#include <cstdint>
#include <string>
#include <vector>

namespace arbitre {

// A record file as read: its settings when it has them, and its games.
struct Registre {
    bool aReglages = false;
    Reglages reglages;
    std::vector<Partie> parties;
};

// Reads a record file. Every game is checked: its moves legal, played by the colour to move, its
// score and result those of its final position or forfeit. An error names the file and the line;
// a line of more than LIGNE_MAX bytes, a value nested too deep, or memory running out is an error,
// never the end of the file. A line whose first byte after blanks is not '{' (NUL bytes left by a
// crash, a fragment) is damage, refused with the way to repair it; so is a last line cut short.
// Only a regular file is read, and a signal (Ctrl-C, SIGTERM) ends the reading ("lecture
// interrompue"). The one reader of record files.
Erreur lireRegistre(const std::string &fichier, Registre &registre);
inline constexpr size_t LIGNE_MAX = 1 << 20;

// The games of a record file, appended to parties (lireRegistre without the settings).
Erreur lireParties(const std::string &fichier, std::vector<Partie> &parties);

// A record file open for appending, under an exclusive lock for as long as it is open. A referee
// that finds the file locked waits for it, ATTENTE_VERROU_MS at most; when the one holding it put
// a new file in its place meanwhile (a rewrite), the new one is opened. A file that does not end
// with a whole line is refused (what is appended would be glued to its last line), with the way
// to repair it; so is anything but a regular file. The Ecriture owns the file: it is closed, and
// its lock let go, when the Ecriture ends; it moves, and is never copied.
struct Ecriture {
    int fd = -1;
    std::string fichier;

    Ecriture() = default;
    Ecriture(Ecriture &&autre) noexcept;
    Ecriture &operator=(Ecriture &&autre) noexcept;
    Ecriture(const Ecriture &) = delete;
    Ecriture &operator=(const Ecriture &) = delete;
    ~Ecriture();
};
// Opens (creating it) and locks; an error when another referee holds it longer than attenteMs.
inline constexpr int ATTENTE_VERROU_MS = 5000;
Erreur ouvrirEcriture(const std::string &fichier, Ecriture &e, int attenteMs = ATTENTE_VERROU_MS);
// The same lock, for a rewrite that appends nothing: the end of the file is not checked.
Erreur verrouiller(const std::string &fichier, Ecriture &e, int attenteMs = ATTENTE_VERROU_MS);
// Appends one line whole, or nothing: a short or failed write is undone.
Erreur ecrireLigne(Ecriture &e, const std::string &ligne);
// Closes before the end of the Ecriture: the lock let go while it is still in scope.
void fermerEcriture(Ecriture &e);

// Opens, appends one line and closes: a single game's record.
Erreur ajouterLigne(const std::string &fichier, const std::string &ligne);

// Every line of a record file that is not empty, as text, unchecked; an error when the file
// cannot be read or is not a regular file.
Erreur lireLignes(const std::string &fichier, std::vector<std::string> &lignes);

// Checks a game against the rules: moves legal and played in turn from its start and opening,
// score and result those of its end (the final position, or the forfeit).
Erreur verifierPartie(const Partie &p);

} // namespace arbitre
