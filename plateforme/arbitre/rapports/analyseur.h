// arbitre analyser: a recorded game judged position by position by the strong player's search,
// printed one line a move, and the analysis written into the game's record (evaluation.h).
#pragma once

#include "commun/erreur.h"
#include "partie/modele.h"
#include "registres/deroulement.h"

#include <cstdint>
#include <string>

namespace arbitre {

struct ReglageAnalyse {
    int32_t profondeur = 0; // moves; 0: as deep as the time allows
    int32_t budgetMs = 500; // wall time per position; 0: none (a depth is given)
};

// Judges one position: its evaluation from yellow's point of view.
using Analyseur = Evaluation (*)(const Position &, const ReglageAnalyse &);

// The strong player's search, when this referee is built with it (ia_fort in the roster);
// nullptr otherwise.
Analyseur analyseurFort();

// Analyses game n (from 1; 0: the last) of a record file with analyseur, printing a line per move
// as it goes, and writes the analysis into the game's record (replacing one it had). On an error
// (a signal that stopped the reading or the lock's wait included) the file is untouched and the
// reason ends with "; fichier inchangé"; a signal during a search ends the referee at once,
// before anything is written.
Erreur analyser(const std::string &fichier, int n, const ReglageAnalyse &reglage,
                Analyseur analyseur);

// The lines printed: the heading, the start (position 0) and move k (from 1) with the value after
// it, the best move its mover had and its mark.
std::string enteteAnalyse(const Deroulement &d, const std::string &fichier,
                          const ReglageAnalyse &reglage);
std::string ligneAnalyse(const Deroulement &d, size_t k);

} // namespace arbitre
