// What the page's tests share: recorded games made by the real referee, the positions the rules
// library computes for them, and the page written for one of them.
#pragma once

#include "partie/modele.h"

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace page_test {

using arbitre::CoupJoue;
using arbitre::Partie;
using arbitre::RefusNote;

struct Execution {
    std::string out, err;
    int statut = -1; // exit code, or 128 + signal
};

std::string lire(const std::string &chemin);
// A fresh folder under the build folder of the tests.
std::string dossierTemporaire(const std::string &nom);

// Runs a program with its arguments; its outputs are captured whole.
Execution executer(const std::vector<std::string> &args, const std::string &dossier);
// The referee with these arguments (ARBITRE).
Execution lancerArbitre(std::vector<std::string> args, const std::string &dossier);
// ecrirePage in this process, standard output and error captured at the descriptor level.
Execution ecrirePageCapturee(const std::string &fichier, int n, const std::string &sortie,
                             const std::string &dossier);

// Games played by the real referee with the test players, appended to dossier/parties.jsonl:
// 1: refused answers on every red move, played to the end;
// 2: every yellow move drawn by the referee after three refused answers;
// 3: three refused answers, then red loses by forfeit on the second move;
// 4: the same for yellow on the first move: a game without a move.
std::string enregistrerParties(const std::string &dossier);
enum { PARTIE_REFUS = 1, PARTIE_HASARD = 2, PARTIE_FORFAIT = 3, PARTIE_VIDE = 4, PARTIES = 4 };

Partie lirePartie(const std::string &fichier, int n);
// positions[k] follows the k-th move, computed by the library from the record.
std::vector<Position> positionsDe(const Partie &partie);

// A game a few moves from its end with an analysis made up for the pages: every value 0 but the
// position after move 1, a stack and a half against its mover (so moves 1 and 2 each lose a stack
// and a half: "?!"), the last legal move as the best, the end proven.
Partie partieAnalysee();

// The data embedded in a page.
nlohmann::json donneesDeLaPage(const std::string &page);

} // namespace page_test
