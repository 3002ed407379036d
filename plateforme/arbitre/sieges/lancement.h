// How the referee starts a local program: what it runs, in which folder, with which variables,
// in a sandbox or not, within which limits, and where its output goes. Plain data: the seat
// (siege.h) does the starting.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace arbitre {

// What a local program may use. Memory and processes hold for the whole sandbox; files, output
// and processor time for each game or process as said.
struct Limites {
    long memoireMio = 1024;         // all the sandbox holds (tmpfs included) where a memory
                                    // controller serves, else the address space of each process
    long processus = 64;            // processes and threads at once, in the sandbox only
    long fichierMio = 64;           // size of any file it writes
    long processeurSecondes = 3600; // processor time of each process
    long sortieOctets = 16L << 20;  // bytes of output kept per game; the rest is dropped
};

// Where a program's output goes when not to a descriptor of the referee's (a game's log): the
// referee's own standard output and error, each to each, or nowhere.
inline constexpr int VERS_L_ARBITRE = -1;
inline constexpr int VERS_NULLE_PART = -2;

// How to start a local program.
struct Lancement {
    std::string programme;   // a path
    bool interprete = false; // an interpreter, told its connection by the environment alone
    std::string script;      // the script it runs (a path), seen in the sandbox with its folder
    bool bacASable = true;   // in a bubblewrap sandbox; else with resource limits alone
    Limites limites;
    bool clavier = false; // a person types to it at the referee's terminal (humain): its
                          // standard input is the referee's; any other program's is /dev/null
    int destination = VERS_L_ARBITRE; // where its output goes: VERS_L_ARBITRE, VERS_NULLE_PART,
                                      // or a descriptor (a game's log)
    std::string prefixe;              // opens each line of its output (in a log both players share)
    int journalErreurs = -1; // with VERS_NULLE_PART: a descriptor its error output is copied to
                             // (a player's own log across games); -1: none
    std::vector<std::string> arguments;               // passed on after the host's own
    std::string dossier;                              // where it starts (absolute); empty: the
                                                      // sandbox's /tmp, or the referee's folder
    std::map<std::string, std::string> environnement; // its own variables: in a sandbox, added
                                                      // to the sandbox's few; else to the referee's
    // A folder it may write in (a compiler's output), seen read-write at the same path in its
    // sandbox; empty: none.
    std::string dossierEcrit;
};

} // namespace arbitre
