#include "commandes/suite.h"

#include "commandes/options.h"
#include "partie/ouvertures.h"

#include <CLI/CLI.hpp>

namespace arbitre {

CLI::App *declarerSuite(CLI::App &app, OptionsSuite &o) {
    CLI::App *suiteAleatoire = app.add_subcommand(
        "ouvertures", "écrit une suite de N ouvertures distinctes de K coups tirés au hasard");
    suiteAleatoire->add_option("N", o.nombre, "nombre d'ouvertures")
        ->required()
        ->check(CLI::Range(1, 1000000));
    suiteAleatoire->add_option("K", o.plis, "coups de chaque ouverture")
        ->required()
        ->check(CLI::Range(0, 40));
    suiteAleatoire->add_option("--graine", o.graine, "graine des tirages")->check(GRAINE);
    suiteAleatoire->add_option("--sortie", o.sortie,
                               "fichier à écrire (défaut : la sortie standard)");
    return suiteAleatoire;
}

Erreur ecrireSuite(const OptionsSuite &o) {
    return ecrireSuite(o.nombre, o.plis, o.graine, o.sortie);
}

} // namespace arbitre
