#include "commandes/analyse.h"

#include "commandes/options.h"

#include <CLI/CLI.hpp>

namespace arbitre {

CLI::App *declarerAnalyse(CLI::App &app, OptionsAnalyse &o) {
    CLI::App *analyse = app.add_subcommand(
        "analyser", "analyse une partie enregistrée, position par position, et écrit l'analyse "
                    "dans son enregistrement");
    analyse->add_option("FICHIER", o.fichier, "fichier de parties (une ligne JSON par partie)")
        ->required();
    analyse->add_option("N", o.numero, "numéro de la partie, à partir de 1 (défaut : la dernière)")
        ->check(NUMERO);
    analyse
        ->add_option("--profondeur", o.reglage.profondeur,
                     "coups de profondeur de la recherche (alors sans limite de temps, sauf "
                     "--budget)")
        ->check(CLI::Range(1, 1000));
    analyse->add_option("--budget", o.budget, "secondes de recherche par position (défaut : 0.5)")
        ->check(FINI & CLI::Range(0.001, 3600.0));
    return analyse;
}

Erreur analyser(OptionsAnalyse o, const CLI::App &analyse) {
    // A depth alone searches without a time limit; otherwise the budget holds.
    const bool budgetDonne = analyse.get_option("--budget")->count() > 0;
    o.reglage.budgetMs =
        o.reglage.profondeur > 0 && !budgetDonne ? 0 : int32_t(o.budget * 1000 + 0.5);
    return analyser(o.fichier, o.numero, o.reglage, analyseurFort());
}

} // namespace arbitre
