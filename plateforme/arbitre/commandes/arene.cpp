#include "commandes/arene.h"

#include "arene/grappe.h"
#include "arene/inscriptions.h"
#include "series/equipe.h"

#include <CLI/CLI.hpp>
#include <cstdio>
#include <set>

namespace arbitre {

CLI::App *declarerArene(CLI::App &app, OptionsCommandeArene &o) {
    CLI::App *arene = app.add_subcommand(
        "arene", "arène : une ligue qui tourne des jours ; ses joueurs et leurs versions jouent "
                 "sans fin, classés à mesure, sur une page");
    arene->add_option("DOSSIER", o.arene.dossier, "le dossier de l'arène (créé s'il n'existe pas)")
        ->required();
    declarerOptionsDeSerie(*arene, o.serie.tournoi, o.serie.sansCoup, o.serie.sansBac);
    arene->remove_option(arene->get_option("--sortie"));
    arene->remove_option(arene->get_option("--evenement"));
    arene->add_option("--ecouter", o.arene.ecouter,
                      "ADRESSE:PORT où servir la page (défaut : cette machine seule, port libre)");
    arene->add_flag("--sans-page", o.arene.sansPage, "ne sert pas de page");
    arene
        ->add_option("--arret-apres", o.arene.partiesMax,
                     "s'arrête après N parties enregistrées (défaut : jamais)")
        ->check(CLI::Range(1L, 1000000000L));
    arene
        ->add_option("--borne", o.arene.borneEcart,
                     "une version nouvelle joue d'abord, jusqu'à ce que l'écart type de sa note "
                     "passe sous cette borne (Elo ; défaut : 50)")
        ->check(CLI::Range(5.0, 1000.0));
    arene->add_flag("--slurm", o.arene.slurm,
                    "fait jouer les parties par Slurm, par lots (le dossier de l'arène doit être "
                    "partagé avec les nœuds, au même chemin)");
    arene->add_option("--tranches", o.arene.tranches, "avec --slurm : tâches de chaque lot")
        ->check(CLI::Range(1, 1000));
    arene
        ->add_option("--lot-paires", o.arene.lotPaires,
                     "avec --slurm : appariements de chaque lot (deux parties chacun)")
        ->check(CLI::Range(1, 100000));
    arene
        ->add_option("--sbatch", o.arene.sbatch,
                     "avec --slurm : option passée à chaque sbatch (par exemple "
                     "--sbatch=--mem-per-cpu=2304)")
        ->allow_extra_args(false);
    // What a task of a batch runs (the script the arena writes): no person types these.
    arene->add_option("--lot", o.arene.lot)->group("")->check(CLI::Range(1L, 1L << 50));
    arene->add_option("--tranche", o.tranche)->group("");

    o.ajouter = arene->add_subcommand(
        "ajouter", "ajoute un joueur, ou une nouvelle version d'un joueur : NOM PROGRAMME "
                   "[ARGUMENT...]");
    o.ajouter->prefix_command();
    o.retirer = arene->add_subcommand("retirer", "ne fait plus jouer NOM ; ses parties restent");
    o.retirer->add_option("NOM", o.nom, "le joueur")->required();
    o.auteur = arene->add_subcommand(
        "auteur", "crée l'auteur NOM et affiche son jeton (pour déposer ses joueurs)");
    o.auteur->add_option("NOM", o.nom, "l'auteur")->required();
    o.organisateur = arene->add_subcommand(
        "organisateur", "fait un nouveau jeton d'organisateur (l'ancien ne vaut plus)");
    o.gauntlet = arene->add_subcommand(
        "gauntlet", "CANDIDAT contre chacun des ADVERSAIRES, jusqu'au verdict du test séquentiel "
                    "(l'arène ne joue que ces parties-là d'ici là)");
    o.gauntlet->add_option("CANDIDAT", o.nom, "une version (nom@N) ou un joueur (sa dernière)")
        ->required();
    o.gauntlet->add_option("ADVERSAIRE", o.adversaires, "versions ou joueurs")->required();
    declarerHypotheses(*o.gauntlet, o.hypotheses, "le candidat", "les adversaires");
    arene->require_subcommand(0, 1);
    return arene;
}

// The options of the games as typed, for the tasks of the batches sent to Slurm: all but those
// of the arena itself.
void motsDeJeu(const CLI::App &arene, std::vector<std::string> &mots) {
    static const std::set<std::string> AUTRES = {
        "jobs",       "ecouter", "sans-page", "arret-apres", "borne", "slurm",  "tranches",
        "lot-paires", "sbatch",  "lot",       "tranche",     "help",  "joueurs"};
    for (const CLI::Option *option : arene.get_options()) {
        if (option->count() == 0 || option->get_lnames().empty() ||
            AUTRES.count(option->get_lnames()[0]))
            continue;
        const std::string nom = "--" + option->get_lnames()[0];
        if (option->get_type_size() == 0) {
            mots.push_back(nom);
            continue;
        }
        for (const std::string &valeur : option->results()) mots.insert(mots.end(), {nom, valeur});
    }
}

Erreur executerArene(OptionsCommandeArene &o, const CLI::App &arene) {
    const std::string &dossier = o.arene.dossier;
    if (o.ajouter->parsed()) {
        const std::vector<std::string> mots = o.ajouter->remaining();
        if (mots.size() < 2)
            return echecUsage("il faut un nom et un programme, par exemple : arbitre arene " +
                              dossier + " ajouter glouton ia_glouton");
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
        if (o.hypotheses.elo1 <= o.hypotheses.elo0)
            return echecUsage("--elo1 doit dépasser --elo0");
        return lancerGauntlet(dossier, o.nom, o.adversaires, o.hypotheses);
    }
    completer(o.serie);
    o.arene.jeu = o.serie.tournoi;
    motsDeJeu(arene, o.arene.mots);
    if (o.arene.lot > 0) {
        OptionsTournoi &jeu = o.arene.jeu;
        char reste;
        if (sscanf(o.tranche.c_str(), "%4d/%4d%c", &jeu.tranche, &jeu.tranches, &reste) != 2 ||
            jeu.tranches < 1 || jeu.tranche < 1 || jeu.tranche > jeu.tranches)
            return echecUsage("--lot va avec --tranche I/N");
        if (jeu.jobs <= 0) jeu.jobs = 1;
        return jouerLot(o.arene);
    }
    return arbitre::arene(o.arene);
}

} // namespace arbitre
