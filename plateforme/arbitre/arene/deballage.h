// An upload's .tar.gz unpacked into a folder of its own, as hostile as any upload: only regular
// files and folders are taken, every link (symbolic or hard), device, FIFO or socket is refused
// (a link could lead out of the folder, a device into the machine); each entry's name is
// checked before any of it reaches a path (relative, no "..", no control character, valid
// UTF-8, bounded length and depth); the entries, and the bytes they unpack to, are counted
// against bounds that a small archive swelling into a huge folder would cross. A file keeps of
// its mode only whether it may be run (0755 or 0644); folders are 0755.
#pragma once

#include "commun/erreur.h"

#include <cstddef>
#include <string_view>

namespace arbitre {

inline constexpr long DEBALLE_MAX = 64L << 20; // bytes of all the files unpacked
inline constexpr int ENTREES_MAX = 4096;       // entries of an archive
inline constexpr int PROFONDEUR_MAX = 16;      // folders in an entry's path
inline constexpr size_t CHEMIN_MAX = 1024;     // bytes of an entry's path
inline constexpr size_t COMPOSANTE_MAX = 255;  // bytes of one name in a path

// Unpacks the archive (tar, compressed with gzip or not) into the empty folder behind dossier.
// An error names the entry at fault and why ("archive refusée : « ../x » sort de son
// dossier"); what was unpacked before it stays, for the caller to remove.
Erreur deballer(std::string_view archive, int dossier);

} // namespace arbitre
