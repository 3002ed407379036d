/*
 * Declares the options of the replay and sends a recorded game either to an HTML page or to the
 * terminal, according to whether --html was given.
 */
#include "commandes/rejeu.h"

#include "commandes/options.h"
#include "langue.h"
#include "rapports/page.h"
#include "rapports/rejouer.h"

#include <CLI/CLI.hpp>

namespace arbitre {

CLI::App *declarerRejeu(CLI::App &app, OptionsRejeu &o) {
    CLI::App *rejeu = app.add_subcommand("rejouer", _("replays a recorded game, move by move"));
    rejeu->add_option("FICHIER", o.fichier, _("file of games (one JSON line per game)"))
        ->required();
    // NUMERO refuses 0, so a numero still at 0 means that N was not typed.
    rejeu->add_option("N", o.numero, _("number of the game, from 1 (default: the last)"))
        ->check(NUMERO);
    rejeu->add_option("--pause", o.pause, _("seconds between two moves"))
        ->check(FINI & CLI::Range(0.0, 3600.0));
    rejeu->add_option("--html", o.page,
                      _("writes the game into this self-contained HTML page instead of "
                        "replaying it here"));
    rejeu->add_option("--couleurs", o.couleurs, _("colours in the drawings: auto, oui, non"))
        ->check(CLI::IsMember({"auto", "oui", "non"}));
    return rejeu;
}

Erreur rejouer(const OptionsRejeu &o) {
    // The page wins over the terminal: --pause and --couleurs then have no effect.
    if (!o.page.empty()) return ecrirePage(o.fichier, o.numero, o.page);
    // The overload with four arguments, not a call to this function again.
    return rejouer(o.fichier, o.numero, o.pause, enCouleurs(o.couleurs));
}

} // namespace arbitre
