// Standings of a set of recorded games: points, results, draw ratio, forfeits by kind, moves the
// referee drew at random, Elo
// relative to the field with a 95% margin, likelihood of superiority, the pairwise score matrix
// and, for each pair of players that played both colours of an opening, the pairs' scores.
#pragma once

#include "commun/erreur.h"
#include "partie/modele.h"

#include <cstdio>
#include <string>
#include <vector>

namespace arbitre {

// Where the CSV tables go: a file name, "-" for standard output, empty for nowhere.
struct SortiesCsv {
    std::string classement, matrice;
    bool surSortieStandard() const { return classement == "-" || matrice == "-"; }
};

// Writes the tables of these games as aligned text: the standings, the matrix and the pairs.
void ecrireClassement(FILE *sortie, const std::vector<Partie> &parties);

// The standings alone, and the matrix alone, in CSV.
void ecrireClassementCsv(FILE *sortie, const std::vector<Partie> &parties);
void ecrireMatriceCsv(FILE *sortie, const std::vector<Partie> &parties);

// Whether the CSV outputs can be written: each in a folder that exists, neither a folder, not
// both the same file, and none of them one of these record files (which the CSV would erase).
Erreur verifierSortiesCsv(const SortiesCsv &csv, const std::vector<std::string> &registres);

// Writes the CSV tables asked for; both on standard output come as the standings, a blank line
// and the matrix.
Erreur ecrireCsv(const SortiesCsv &csv, const std::vector<Partie> &parties);

} // namespace arbitre
