/*
 * Checks where the CSV tables are to go, reads the games of all the files given, then writes their
 * standings. Both checks come before the reading, so a bad command line stops before any output.
 */
#include "commandes/classement.h"

#include "commandes/options.h"
#include "langue.h"
#include "series/fusion.h"

#include <CLI/CLI.hpp>
#include <cstdio>

namespace arbitre {

CLI::App *declarerClassement(CLI::App &app, OptionsClassement &o) {
    CLI::App *tableau =
        app.add_subcommand("classement", _("standings of the games of record files"));
    tableau->add_option("FICHIER", o.fichiers, _("files of games (one JSON line per game)"))
        ->required();
    declarerCsv(*tableau, o.csv);
    return tableau;
}

Erreur classement(const std::vector<std::string> &fichiers, const SortiesCsv &csv) {
    if (const Erreur e = verifierCsvColle(csv, fichiers)) return e;
    if (const Erreur e = verifierSortiesCsv(csv, fichiers)) return echecUsage(e.raison);
    std::vector<Partie> parties;
    std::vector<std::string> avertissements;
    const Erreur e = lireTournoi(fichiers, parties, avertissements);
    // Said before the error is looked at, so warnings gathered before a failure still show.
    for (const std::string &a : avertissements) avertir(a);
    if (e) return e;
    // Skipped when a CSV table takes standard output, which then holds no other text.
    if (!csv.surSortieStandard()) ecrireClassement(stdout, parties);
    return ecrireCsv(csv, parties);
}

} // namespace arbitre
