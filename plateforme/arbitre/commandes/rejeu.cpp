#include "commandes/rejeu.h"

#include "commandes/options.h"
#include "rapports/page.h"
#include "rapports/rejouer.h"

#include <CLI/CLI.hpp>

namespace arbitre {

CLI::App *declarerRejeu(CLI::App &app, OptionsRejeu &o) {
    CLI::App *rejeu = app.add_subcommand("rejouer", "rejoue une partie enregistrée, coup par coup");
    rejeu->add_option("FICHIER", o.fichier, "fichier de parties (une ligne JSON par partie)")
        ->required();
    rejeu->add_option("N", o.numero, "numéro de la partie, à partir de 1 (défaut : la dernière)")
        ->check(NUMERO);
    rejeu->add_option("--pause", o.pause, "secondes entre deux coups")
        ->check(FINI & CLI::Range(0.0, 3600.0));
    rejeu->add_option("--html", o.page,
                      "écrit la partie dans cette page HTML autonome au lieu de la rejouer ici");
    rejeu->add_option("--couleurs", o.couleurs, "couleurs dans les dessins : auto, oui, non")
        ->check(CLI::IsMember({"auto", "oui", "non"}));
    return rejeu;
}

Erreur rejouer(const OptionsRejeu &o) {
    if (!o.page.empty()) return ecrirePage(o.fichier, o.numero, o.page);
    return rejouer(o.fichier, o.numero, o.pause, enCouleurs(o.couleurs));
}

} // namespace arbitre
