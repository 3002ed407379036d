/*
 * Declares the options of a single game, checks them against each other and fills the
 * DemandePartie that describes it. The parser checks each value alone; jouer then refuses
 * combinations that make no sense, before anything is played. The request goes to jouerUnePartie
 * for two given players, or to jouerContreUnePersonne when --personne is set, which also settles
 * the person's name and the record file.
 */
#include "commandes/partie.h"

#include "commandes/options.h"
#include "commun/lecture.h"
#include "langue.h"
#include "personnes/utilisateur.h"
#include "series/une_partie.h"

#include <CLI/CLI.hpp>
#include <random>

namespace arbitre {

// The callbacks below hold a reference to l and run during parsing, so l must still exist then.
void declarerPartie(CLI::App &app, OptionsPartie &l) {
    app.add_option("JAUNE", l.jaune,
                   langue::formater(_("the yellow player (to move first): %s"), _(AIDE_JOUEUR)));
    app.add_option("ROUGE", l.rouge, _("the red player"));
    // The default of 60 cannot show whether the option was typed, so tempsDonne records it; the
    // help text promises a different limit to a person when it was not.
    app.add_option("--temps", l.temps,
                   _("seconds allowed per move (0: no limit); without this option, 60 for a "
                     "program and no limit for humain, where a person plays"))
        ->check(FINI & CLI::Range(0.0, 1e6))
        ->each([&](const std::string &) { l.tempsDonne = true; });
    // The check further down runs before this function, which is why the results of lireCadence
    // are not looked at here.
    app.add_option_function<std::string>(
           "--cadence",
           [&](const std::string &t) {
               const size_t virgule = t.find(',');
               // Without a comma, virgule is npos and substr takes the whole text, so "60+0.5"
               // sets both clocks. "60+0.5,30+1" gives yellow the first and red the second.
               lireCadence(t.substr(0, virgule), l.cadence[JAUNE]);
               lireCadence(virgule == std::string::npos ? t : t.substr(virgule + 1),
                           l.cadence[ROUGE]);
           },
           _("each player's clock: BASE seconds for the game, INC more after each move; "
             "JAUNE,ROUGE for two different clocks; without --temps, the clock is the only "
             "limit"))
        ->type_name("BASE+INC[,BASE+INC]")
        ->check([](const std::string &t) {
            const size_t virgule = t.find(',');
            // Only receives the parsed value; this check leaves l untouched.
            Cadence c;
            const bool bon =
                lireCadence(t.substr(0, virgule), c) &&
                (virgule == std::string::npos || lireCadence(t.substr(virgule + 1), c));
            return bon ? std::string()
                       : _("BASE+INC[,BASE+INC] expected, in seconds (for example 60+0.5)");
        });
    declarerLimites(app, l.limites, l.sansBac);
    app.add_option("--joueurs", l.fichierJoueurs,
                   _("JSON file of players, which JAUNE and ROUGE may name"));
    app.add_option("--ecouter", l.ecouter,
                   _("waits for the players to connect to ADRESSE:PORT (127.0.0.1 by default) "
                     "instead of starting them; JAUNE and ROUGE are then their names"));
    app.add_option("--jeton", l.jeton,
                   _("JAUNE,ROUGE: the token of each seat, which only its player receives (drawn "
                     "at random by default)"));
    app.add_option("--accueil", l.accueil, _("seconds allowed to a player to start and greet"))
        ->check(FINI & CLI::Range(0.001, 1e6));
    app.add_option("--sans-coup", l.sansCoup,
                   _("after three refused answers: hasard (the referee plays a random move, by "
                     "default) or forfait (the game is lost)"))
        ->check(CLI::IsMember({"forfait", "hasard"}));
    app.add_option("--partie", l.fichierPartie,
                   _("appends the game, as one JSON line, to this file (with --personne, by "
                     "default: $XDG_DATA_HOME/vaskor/parties.jsonl, or "
                     "~/.local/share/vaskor/parties.jsonl)"));
    app.add_flag("--sans-enregistrer", l.sansEnregistrer,
                 _("does not record the game (with --personne, it is by default)"));
    app.add_option("--graine", l.graine, _("seed of the referee's draws"))
        ->check(GRAINE)
        ->each([&](const std::string &) { l.graineDonnee = true; });
    app.add_option("--couleurs", l.couleurs, _("colours in the drawings: auto, oui, non"))
        ->check(CLI::IsMember({"auto", "oui", "non"}));
    app.add_option("--personne", l.personne,
                   _("you play this colour (jaune or rouge) against the one player given, at "
                     "the keyboard or, with --navigateur, in the browser"))
        ->check(CLI::IsMember({"jaune", "rouge"}));
    app.add_option("--nom", l.nom,
                   _("with --personne: your name in the game and its record (by default your "
                     "login name)"));
    // The address may be left out, and the field then stays empty. Whether the option was given is
    // therefore read from its count, in jouer.
    app.add_option("--navigateur", l.navigateur,
                   _("the game shows in a page served at ADRESSE:PORT (127.0.0.1 and a free port "
                     "by default): with --personne, you play there, and may ask for a rematch; "
                     "between two programs, you watch it, at the chosen speed"))
        ->expected(0, 1);
    declarerEvenement(app, l.evenement, _("name of the event, noted in the record"));
}

Erreur jouer(const OptionsPartie &l, const CLI::App &app) {
    // get_option throws on an unknown name, so app must be the one that declarerPartie filled
    // along with these options.
    const bool navigateur = app.get_option("--navigateur")->count() > 0;
    // The record file is checked before the game, which would otherwise be played for nothing.
    if (!l.fichierPartie.empty() && autreQueFichierOrdinaire(l.fichierPartie))
        return echecUsage(
            langue::formater(_("--partie: %s"), pasUnFichierOrdinaire(l.fichierPartie).c_str()));
    // The opponent is read from the first position, jaune, whatever colour the person plays. A
    // second player, no player at all, or --ecouter is refused.
    if (!l.personne.empty() && (!l.rouge.empty() || l.jaune.empty() || !l.ecouter.empty()))
        return echecUsage(_("with --personne, give one player, your opponent, for example: "
                            "arbitre partie --personne jaune ia_arbre"));
    if (l.personne.empty() && app.get_option("--nom")->count() > 0)
        return echecUsage(_("--nom goes with --personne: it is your name in the game, for "
                            "example: arbitre partie --personne jaune --nom Zoé ia_arbre"));
    if (l.sansEnregistrer && !l.fichierPartie.empty())
        return echecUsage(_("--partie and --sans-enregistrer contradict each other: choose one "
                            "or the other"));
    // Tests the count rather than the text, so that an empty name typed on purpose is checked too.
    if (app.get_option("--nom")->count() > 0)
        if (const Erreur e = nomDePersonneValide(l.nom))
            return echecUsage(langue::formater(_("--nom: %s"), e.raison.c_str()));
    if (l.personne.empty() && (l.jaune.empty() || l.rouge.empty()))
        return echecUsage(_("two players are needed, for example: arbitre ia_arbre ia_glouton\n"
                            "See arbitre --help."));
    DemandePartie d;
    d.fichierJoueurs = l.fichierJoueurs;
    // The range of --accueil keeps this within an int: 0.001 gives 1 ms and 1e6 gives 1000000000
    // ms.
    d.options.delaiAccueilMs = int(l.accueil * 1000);
    d.options.hasardSansCoup = l.sansCoup == "hasard";
    // graineDonnee, not a zero seed, decides on a random draw, so --graine 0 is used as typed.
    d.options.graine = l.graineDonnee ? l.graine : std::random_device{}();
    d.options.evenement = l.evenement;
    d.temps = l.temps;
    d.tempsDonne = l.tempsDonne;
    // The arrays are indexed by colour, and just the entries of the two players are copied.
    for (uint8_t c : {uint8_t(JAUNE), uint8_t(ROUGE)}) d.cadence[c] = l.cadence[c];
    d.limites = l.limites;
    d.bacASable = !l.sansBac;
    d.fichierPartie = l.fichierPartie;
    d.couleurs = enCouleurs(l.couleurs);
    d.ecouter = l.ecouter;
    d.jetons = l.jeton;
    d.navigateur = navigateur;
    d.adresseNavigateur = l.navigateur;
    if (l.personne.empty()) {
        d.joueurs[JAUNE] = l.jaune;
        d.joueurs[ROUGE] = l.rouge;
        return jouerUnePartie(d);
    }
    // The option's check admits jaune and rouge alone, so what is not "rouge" is yellow.
    d.personne = l.personne == "rouge" ? ROUGE : JAUNE;
    d.nomPersonne = app.get_option("--nom")->count() > 0 ? l.nom : nomDeConnexion();
    // A person's games are kept unless told otherwise, in the person's own data folder.
    if (d.fichierPartie.empty() && !l.sansEnregistrer) {
        // Fills in the default path, which the check at the top could not see; the same test for
        // an ordinary file is therefore made again below.
        if (const Erreur e = fichierDesPartiesParDefaut(d.fichierPartie))
            return echecUsage(langue::formater(_("recording the game: %s"), e.raison.c_str()));
        if (autreQueFichierOrdinaire(d.fichierPartie))
            return echecUsage(langue::formater(
                _("recording the game: %s; choose a file with --partie, or --sans-enregistrer"),
                pasUnFichierOrdinaire(d.fichierPartie).c_str()));
        // Set for the default file alone, not for one chosen with --partie.
        d.direEnregistrement = true;
    }
    // With --personne jaune ia_arbre, the program typed first takes the red seat; with --personne
    // rouge, the yellow one.
    d.joueurs[d.personne == JAUNE ? ROUGE : JAUNE] = l.jaune; // the one player given
    return jouerContreUnePersonne(d);
}

} // namespace arbitre
