// Uploads: an author's program, sent through the page as one file or as a .tar.gz of a folder,
// stored under the arena, then started once before it is scheduled.
//
// Each upload gets a folder of its own, DOSSIER/depots/<player>/<date>-<random>/, made for it
// and reached without ever following a link, holding:
//   fichiers/   the upload's files, the player's working folder (read-only in its sandbox): the
//               single file sent, under the name joueur<its extension>, or the folder unpacked
//               from the archive (its single top folder, when it has one, taken as the folder);
//   programme   the program compiled from a C or C++ source, once checked.
// No name from the upload reaches a path unchecked: the file's name is only read for its
// extension, and the archive's names are checked entry by entry (deballage.h).
//
// What runs:
//   - a single file, told by its name: .py (python3), .js, .mjs, .cjs (node), .c (C), .cpp,
//     .cc, .cxx (C++), compiled; .tar.gz or .tgz, an archive; any other name, a program: an ELF
//     file or a script starting with "#!";
//   - an archive's folder: the file joueur when it may be run; else joueur.py, joueur.js,
//     joueur.mjs or joueur.cjs; else a source joueur.c (or joueur.cpp, .cc, .cxx), compiled with
//     every source of its language at the top of the folder; else the one file at the top of the
//     folder that may be run. An archive holds regular files and folders only: every link is
//     refused, even one that would stay inside the folder.
// Every refusal says why and leaves nothing behind: the new folder is removed.
#pragma once

#include "commun/erreur.h"
#include "partie/joueur.h"
#include "sieges/lancement.h"

#include <string>
#include <string_view>

namespace arbitre {

inline constexpr long DEPOT_MAX = 8L << 20;  // bytes of an upload, as sent
inline constexpr size_t NOM_DEPOT_MAX = 100; // bytes of an upload's file name
inline constexpr int SALUT_DEPOT_MS = 10000; // time for an upload to start and greet

// Whether an upload's file name is fit: 1 to NOM_DEPOT_MAX letters, digits, '_', '-', '+' or
// '.', not starting with '.' or '-'.
bool nomDeDepotValide(const std::string &nom);

// Stores an upload of the player nomJoueur (a name fit for one: nomDeJoueurValide) under the
// arena's folder, and fills config's programme, arguments and folder with how to run it (a
// source's program is the one its check will compile). A refusal is an error that says why.
Erreur deposer(const std::string &dossierArene, const std::string &nomJoueur,
               const std::string &nomFichier, std::string_view contenu, Joueur &config);

// Removes an upload stored by deposer (its configuration says where), and the folders above it
// that it leaves empty: an upload whose version is refused (another author's player) leaves
// nothing behind. An error when config is not an upload of this arena.
Erreur retirerDepot(const std::string &dossierArene, const Joueur &config);

// Checks an upload before it is scheduled, in a worker process: its source compiled first
// (the compiler's messages in message, whatever the outcome), then the program started as a
// player is (lancementDe, in the sandbox when bacASable), which must greet the referee within
// SALUT_DEPOT_MS; then it is stopped. Answers PRETE, or REFUSEE with why in message (what went
// wrong, and the last line of its error output when it ended by itself); A_VERIFIER when the
// referee was interrupted meanwhile (the check is to be made again). Any configuration may be
// checked: only an upload's is compiled.
std::string verifierDepot(const Joueur &config, const Limites &limites, bool bacASable,
                          std::string &message);

} // namespace arbitre
