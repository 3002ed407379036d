/*
 * Turns the arena command line into one action on the arena's folder. declarerArene binds the
 * options to the fields of OptionsCommandeArene, which must outlive the parsing, and keeps there a
 * pointer to each sub-command. Once the line is parsed, executerArene asks those pointers which
 * sub-command was given: one of them edits the arena or starts a gauntlet and returns. With none,
 * the game options are completed and copied, then either one share of a batch is played or the
 * arena itself runs.
 */
#include "commandes/arene.h"

#include "arene/grappe.h"
#include "arene/inscriptions.h"
#include "langue.h"
#include "series/equipe.h"

#include <CLI/CLI.hpp>
#include <cstdio>
#include <set>

namespace arbitre {

CLI::App *declarerArene(CLI::App &app, OptionsCommandeArene &o) {
    CLI::App *arene = app.add_subcommand(
        "arene", _("arena: a league that runs for days; its players and their versions play "
                   "endlessly, ranked as they go, on a page"));
    arene
        ->add_option("DOSSIER", o.arene.dossier,
                     _("the arena's folder (created if it does not exist)"))
        ->required();
    declarerOptionsDeSerie(*arene, o.serie.tournoi, o.serie.sansCoup, o.serie.sansBac);
    // These two come from declarerOptionsDeSerie and are taken away after it has run. get_option
    // throws on a name it does not find, so that function must go on declaring both.
    arene->remove_option(arene->get_option("--sortie"));
    arene->remove_option(arene->get_option("--evenement"));
    arene->add_option("--ecouter", o.arene.ecouter,
                      _("ADRESSE:PORT where to serve the page (default: this machine only, free "
                        "port)"));
    arene->add_flag("--sans-page", o.arene.sansPage, _("serves no page"));
    arene
        ->add_option("--arret-apres", o.arene.partiesMax,
                     _("stops after N recorded games (default: never)"))
        ->check(CLI::Range(1L, 1000000000L));
    arene
        ->add_option("--borne", o.arene.borneEcart,
                     _("a new version plays first, until the standard deviation of its rating "
                       "falls below this bound (Elo; default: 50)"))
        ->check(CLI::Range(5.0, 1000.0));
    arene->add_flag("--slurm", o.arene.slurm,
                    _("has the games played by Slurm, in batches (the arena's folder must be "
                      "shared with the nodes, at the same path)"));
    arene->add_option("--tranches", o.arene.tranches, _("with --slurm: tasks of each batch"))
        ->check(CLI::Range(1, 1000));
    arene
        ->add_option("--lot-paires", o.arene.lotPaires,
                     _("with --slurm: pairings of each batch (two games each)"))
        ->check(CLI::Range(1, 100000));
    // One value per occurrence, so the word after it is left to the rest of the command line. The
    // value starts with dashes itself, hence the "=" in the example: apart, it would be read as an
    // option.
    arene
        ->add_option("--sbatch", o.arene.sbatch,
                     _("with --slurm: option passed to each sbatch (for example "
                       "--sbatch=--mem-per-cpu=2304)"))
        ->allow_extra_args(false);
    // What a task of a batch runs (the script the arena writes): no person types these.
    arene->add_option("--lot", o.arene.lot)->group("")->check(CLI::Range(1L, 1L << 50));
    arene->add_option("--tranche", o.tranche)->group("");

    o.ajouter = arene->add_subcommand(
        "ajouter", _("adds a player, or a new version of a player: NOM PROGRAMME "
                     "[ARGUMENT...]"));
    // Everything after the sub-command is left unparsed, so that arguments with dashes reach the
    // player instead of being read as options of the referee.
    o.ajouter->prefix_command();
    o.retirer = arene->add_subcommand("retirer", _("no longer has NOM play; its games stay"));
    o.retirer->add_option("NOM", o.nom, _("the player"))->required();
    o.auteur = arene->add_subcommand(
        "auteur", _("creates the author NOM and prints its token (to upload its players)"));
    o.auteur->add_option("NOM", o.nom, _("the author"))->required();
    o.organisateur = arene->add_subcommand(
        "organisateur", _("makes a new organiser token (the old one is no longer valid)"));
    o.gauntlet = arene->add_subcommand(
        "gauntlet", _("CANDIDAT against each of the ADVERSAIRES, until the sequential test's "
                      "verdict (the arena plays only those games until then)"));
    o.gauntlet->add_option("CANDIDAT", o.nom, _("a version (nom@N) or a player (its last one)"))
        ->required();
    o.gauntlet->add_option("ADVERSAIRE", o.adversaires, _("versions or players"))->required();
    declarerHypotheses(*o.gauntlet, o.hypotheses,
                       _("H0: the candidate has elo0 Elo more than the opponents"),
                       _("H1: the candidate has elo1 Elo more than the opponents"));
    // None means running the arena. At most one is also what lets retirer, auteur and gauntlet
    // share the field nom.
    arene->require_subcommand(0, 1);
    return arene;
}

// The options of the games as typed, for the tasks of the batches sent to Slurm: all but those
// of the arena itself.
void motsDeJeu(const CLI::App &arene, std::vector<std::string> &mots) {
    // Long names, without their dashes. An option added for the arena alone must be added here
    // too, or it is handed to the tasks with those of the games.
    static const std::set<std::string> AUTRES = {
        "jobs",       "ecouter", "sans-page", "arret-apres", "borne", "slurm",  "tranches",
        "lot-paires", "sbatch",  "lot",       "tranche",     "help",  "joueurs"};
    for (const CLI::Option *option : arene.get_options()) {
        // An option not typed is skipped, so defaults are not repeated. DOSSIER has no long name,
        // and that is tested before the first name is read.
        if (option->count() == 0 || option->get_lnames().empty() ||
            AUTRES.count(option->get_lnames()[0]))
            continue;
        const std::string nom = "--" + option->get_lnames()[0];
        // A flag has type size 0 and goes alone: a value after it would be read as a separate
        // word.
        if (option->get_type_size() == 0) {
            mots.push_back(nom);
            continue;
        }
        // The name is repeated before each value: --x given with a and b becomes --x a --x b.
        for (const std::string &valeur : option->results()) mots.insert(mots.end(), {nom, valeur});
    }
}

Erreur executerArene(OptionsCommandeArene &o, const CLI::App &arene) {
    const std::string &dossier = o.arene.dossier;
    if (o.ajouter->parsed()) {
        const std::vector<std::string> mots = o.ajouter->remaining();
        // The first two words are read by index and the arguments start at the third, so fewer
        // than two must stop here. "glouton ia_glouton --p 3" gives the arguments "--p" and "3".
        if (mots.size() < 2)
            return echecUsage(langue::formater(_("a name and a program are needed, for "
                                                 "example: arbitre arene %s ajouter glouton "
                                                 "ia_glouton"),
                                               dossier.c_str()));
        Joueur joueur;
        joueur.nom = mots[0];
        joueur.programme = mots[1];
        joueur.arguments.assign(mots.begin() + 2, mots.end());
        return ajouterALArene(dossier, mots[0], joueur);
    }
    if (o.retirer->parsed()) return retirerDeLArene(dossier, o.nom);
    if (o.auteur->parsed()) return creerAuteurDeLArene(dossier, o.nom);
    if (o.organisateur->parsed()) return nouveauJetonDeLArene(dossier);
    if (o.gauntlet->parsed()) {
        // Equal bounds are refused as well: 0 and 5 pass, 5 and 5 do not.
        if (o.hypotheses.elo1 <= o.hypotheses.elo0)
            return echecUsage(_("--elo1 must exceed --elo0"));
        return lancerGauntlet(dossier, o.nom, o.adversaires, o.hypotheses);
    }
    completer(o.serie);
    // Copied after completer, so that what it settles in the tournament options reaches the arena;
    // a later change to o.serie would not.
    o.arene.jeu = o.serie.tournoi;
    motsDeJeu(arene, o.arene.mots);
    if (o.arene.lot > 0) {
        OptionsTournoi &jeu = o.arene.jeu;
        char reste;
        // The last %c catches anything left over: "3/8" converts two fields and passes, "3/8x"
        // converts three and is refused, as is an empty --tranche. The share must then lie between
        // 1 and the number of shares, so "9/8" is refused.
        if (sscanf(o.tranche.c_str(), "%4d/%4d%c", &jeu.tranche, &jeu.tranches, &reste) != 2 ||
            jeu.tranches < 1 || jeu.tranche < 1 || jeu.tranche > jeu.tranches)
            return echecUsage(_("--lot goes with --tranche I/N"));
        if (jeu.jobs <= 0) jeu.jobs = 1;
        return jouerLot(o.arene);
    }
    // Qualified, because the parameter arene hides the function of that name.
    return arbitre::arene(o.arene);
}

} // namespace arbitre
