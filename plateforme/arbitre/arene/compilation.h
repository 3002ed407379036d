// An upload's C or C++ source compiled into its program, with the compiler in the sandbox the
// players run in: the compiler sees the system, the upload's files (read-only) and a scratch
// folder of its own, the only place it may write; the program it leaves there is copied back
// into the upload's folder. The compiler's time, memory and output are bounded, and its messages
// are kept for the author to read, whatever the outcome.
//
// The kit it compiles against is the one the referee is installed with: PREFIX/include/vaskor
// (vaskor.h, hote.h) and libhote and libvaskor in PREFIX's library folder, PREFIX being the
// folder above the referee's program (the build tree holds the same: build/include/vaskor,
// build/lib). A player is linked as pkg-config vaskor links one: libhote, threads, libvaskor,
// choisirCoup exported, the libraries found where the kit has them.
#pragma once

#include "commun/erreur.h"
#include "partie/joueur.h"

#include <string>
#include <vector>

namespace arbitre {

// The kit's two folders; an error names what is missing.
struct Kit {
    std::string entetes;       // holds vaskor.h and hote.h
    std::string bibliotheques; // holds libhote.so and libvaskor.so
};
Erreur trouverKit(Kit &kit);

// What the compiler may use.
inline constexpr long COMPILATION_SECONDES = 120; // from its start to its end
inline constexpr long COMPILATION_MEMOIRE_MIO = 2048;
inline constexpr long MESSAGES_MAX = 16L << 10;  // bytes of its messages kept
inline constexpr long PROGRAMME_MAX = 64L << 20; // bytes of the program it makes

// The languages an upload may be written in, told by its source's name.
enum class Langage { AUCUN, C, CPP };
Langage langageDe(const std::string &nom);

// Compiles, in `dossier` (the upload's files), the sources `sources` (names of that folder) of
// one language into `programme` (a path beside that folder, in the upload's own), with the
// sandbox or without. messages receives what the compiler said (at most MESSAGES_MAX bytes, its
// control characters escaped); the error says why the compilation failed ("the compilation
// failed (ended with code 1)"), or is the interruption.
Erreur compiler(const std::string &dossier, const std::vector<std::string> &sources,
                Langage langage, const std::string &programme, bool bacASable, int interruption,
                std::string &messages);

} // namespace arbitre
