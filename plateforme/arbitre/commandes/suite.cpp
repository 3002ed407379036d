/*
 * Declares the ouvertures sub-command, whose options fill an OptionsSuite, then hands those values
 * to the code that writes the openings. Both counts are required and checked while parsing.
 */
#include "commandes/suite.h"

#include "commandes/options.h"
#include "langue.h"
#include "partie/ouvertures.h"

#include <CLI/CLI.hpp>

namespace arbitre {

CLI::App *declarerSuite(CLI::App &app, OptionsSuite &o) {
    CLI::App *suiteAleatoire = app.add_subcommand(
        "ouvertures", _("writes a suite of N distinct openings of K moves drawn at random"));
    suiteAleatoire->add_option("N", o.nombre, _("number of openings"))
        ->required()
        ->check(CLI::Range(1, 1000000));
    suiteAleatoire->add_option("K", o.plis, _("moves of each opening"))
        ->required()
        ->check(CLI::Range(0, 40));
    suiteAleatoire->add_option("--graine", o.graine, _("seed of the draws"))->check(GRAINE);
    suiteAleatoire->add_option("--sortie", o.sortie, _("file to write (default: standard output)"));
    return suiteAleatoire;
}

Erreur ecrireSuite(const OptionsSuite &o) {
    // Four arguments select another overload, so this is not a call to itself.
    return ecrireSuite(o.nombre, o.plis, o.graine, o.sortie);
}

} // namespace arbitre
