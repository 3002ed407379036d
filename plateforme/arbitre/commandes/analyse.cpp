/*
 * Declares the analysis sub-command and runs it. declarerAnalyse binds the options to the fields
 * of o, which must therefore outlive the parsing; analyser then derives the time budget from the
 * parsed values and passes them to the overload that takes a file and a game number.
 */
#include "commandes/analyse.h"

#include "commandes/options.h"
#include "langue.h"

#include <CLI/CLI.hpp>

namespace arbitre {

CLI::App *declarerAnalyse(CLI::App &app, OptionsAnalyse &o) {
    CLI::App *analyse = app.add_subcommand(
        "analyser", _("analyses a recorded game, position by position, and writes the "
                      "analysis into its record"));
    analyse->add_option("FICHIER", o.fichier, _("file of games (one JSON line per game)"))
        ->required();
    analyse->add_option("N", o.numero, _("number of the game, from 1 (default: the last)"))
        ->check(NUMERO);
    analyse
        ->add_option("--profondeur", o.reglage.profondeur,
                     _("depth of the search in moves (then without a time limit, unless "
                       "--budget)"))
        ->check(CLI::Range(1, 1000));
    analyse->add_option("--budget", o.budget, _("seconds of search per position (default: 0.5)"))
        ->check(FINI & CLI::Range(0.001, 3600.0));
    return analyse;
}

Erreur analyser(OptionsAnalyse o, const CLI::App &analyse) {
    // A depth alone searches without a time limit; otherwise the budget holds.
    const bool budgetDonne = analyse.get_option("--budget")->count() > 0;
    // Adding 0.5 rounds to the nearest millisecond instead of truncating: 0.5 s gives 500. The
    // option's upper bound, 3600 s, gives 3600000, which fits int32_t.
    o.reglage.budgetMs =
        o.reglage.profondeur > 0 && !budgetDonne ? 0 : int32_t(o.budget * 1000 + 0.5);
    return analyser(o.fichier, o.numero, o.reglage, analyseurFort());
}

} // namespace arbitre
