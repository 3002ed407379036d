// How the referee finds the program of a player and the command it starts: a program of its own
// folder, of the system or of the PATH; a script run by its interpreter. A program is told its
// connection's descriptor by the host's option (PROGRAMME --arbitre-fd 3 ...), which an
// interpreter would take for one of its own: an interpreter named as the program is told by the
// environment alone (VASKOR_ARBITRE_FD), and its script is passed on as given, made absolute.
#pragma once

#include "commun/erreur.h"

#include <string>
#include <vector>

namespace arbitre {

// The program of a player: a path when it holds a '/'; else a program of the referee's folder,
// then of the system's folders (those a sandbox shows: /usr/local/bin, /usr/bin, /bin), then of
// the PATH. Absolute, as a sandboxed player starts in a folder of its own. The error says what
// is wrong with the path ("... n'est pas un programme"); the caller names the player.
Erreur trouverProgramme(const std::string &nom, std::string &chemin);

// Whether a program is an interpreter that would take the host's options for its own (python3,
// node, ...): known by its name, a version number after it allowed (python3.11).
bool estInterprete(const std::string &chemin);

// The command that starts a player given as PROGRAMME ARGUMENT...
struct Commande {
    std::string programme;              // the program run, absolute
    std::vector<std::string> arguments; // passed on to it, a script's path made absolute
    std::string script;                 // the script an interpreter runs, absolute; or empty
    bool interprete = false;            // told its connection by the environment alone
};

// A program as trouverProgramme finds it. Run by an interpreter: a script named as the program
// that has no run bit but whose name says its language (.py by python3, .js, .mjs and .cjs by
// node), and a program that is an interpreter, whose script is its first argument that is not an
// option and names a file (relative to dossier when the player has one, else to the current
// folder); one whose name says a language (a.py) and that is not there is an error.
Erreur trouverCommande(const std::string &programme, const std::vector<std::string> &arguments,
                       const std::string &dossier, Commande &commande);

} // namespace arbitre
