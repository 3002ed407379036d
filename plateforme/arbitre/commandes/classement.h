// arbitre classement: the standings of record files, the shares of a tournament merged.
#pragma once

#include "commun/erreur.h"
#include "rapports/classement.h"

#include <string>
#include <vector>

namespace CLI {
class App;
}

namespace arbitre {

struct OptionsClassement {
    std::vector<std::string> fichiers; // FICHIER...
    SortiesCsv csv;                    // --csv, --csv-matrice
};

CLI::App *declarerClassement(CLI::App &app, OptionsClassement &options);

// Reads the record files and writes their standings: as text on standard output, unless a CSV
// table goes there; CSV tables where csv says. What the merge leaves out is said on standard
// error as a warning; a line that is not a record is an error naming its file and line.
Erreur classement(const std::vector<std::string> &fichiers, const SortiesCsv &csv);

} // namespace arbitre
