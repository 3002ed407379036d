#include "commandes/partie.h"

#include "commandes/options.h"
#include "commun/lecture.h"
#include "personnes/utilisateur.h"
#include "series/une_partie.h"

#include <CLI/CLI.hpp>
#include <random>

namespace arbitre {

void declarerPartie(CLI::App &app, OptionsPartie &l) {
    app.add_option("JAUNE", l.jaune,
                   std::string("le joueur jaune (trait au premier coup) : ") + AIDE_JOUEUR);
    app.add_option("ROUGE", l.rouge, "le joueur rouge");
    app.add_option("--temps", l.temps,
                   "secondes permises par coup (0 : sans limite) ; sans cette option, 60 pour un "
                   "programme et aucune limite pour humain, où une personne joue")
        ->check(FINI & CLI::Range(0.0, 1e6))
        ->each([&](const std::string &) { l.tempsDonne = true; });
    app.add_option_function<std::string>(
           "--cadence",
           [&](const std::string &t) {
               const size_t virgule = t.find(',');
               lireCadence(t.substr(0, virgule), l.cadence[JAUNE]);
               lireCadence(virgule == std::string::npos ? t : t.substr(virgule + 1),
                           l.cadence[ROUGE]);
           },
           "pendule de chaque joueur : BASE secondes pour la partie, INC de plus après chaque "
           "coup ; JAUNE,ROUGE pour deux pendules différentes ; sans --temps, la pendule est la "
           "seule limite")
        ->type_name("BASE+INC[,BASE+INC]")
        ->check([](const std::string &t) {
            const size_t virgule = t.find(',');
            Cadence c;
            const bool bon =
                lireCadence(t.substr(0, virgule), c) &&
                (virgule == std::string::npos || lireCadence(t.substr(virgule + 1), c));
            return bon ? std::string()
                       : "BASE+INC[,BASE+INC] attendu, en secondes (par exemple 60+0.5)";
        });
    declarerLimites(app, l.limites, l.sansBac);
    app.add_option("--joueurs", l.fichierJoueurs,
                   "fichier JSON de joueurs, que JAUNE et ROUGE peuvent nommer");
    app.add_option("--ecouter", l.ecouter,
                   "attend que les joueurs se connectent à ADRESSE:PORT (127.0.0.1 par défaut) au "
                   "lieu de les lancer ; JAUNE et ROUGE sont alors leurs noms");
    app.add_option("--jeton", l.jeton,
                   "JAUNE,ROUGE : le jeton de chaque place, que seul son joueur reçoit (tirés au "
                   "hasard par défaut)");
    app.add_option("--accueil", l.accueil, "secondes permises à un joueur pour démarrer et saluer")
        ->check(FINI & CLI::Range(0.001, 1e6));
    app.add_option(
           "--sans-coup", l.sansCoup,
           "après trois réponses refusées : hasard (l'arbitre joue un coup au hasard, par défaut) "
           "ou forfait (la partie est perdue)")
        ->check(CLI::IsMember({"forfait", "hasard"}));
    app.add_option("--partie", l.fichierPartie,
                   "ajoute la partie, en une ligne JSON, à ce fichier (avec --personne, par "
                   "défaut : $XDG_DATA_HOME/vaskor/parties.jsonl, ou "
                   "~/.local/share/vaskor/parties.jsonl)");
    app.add_flag("--sans-enregistrer", l.sansEnregistrer,
                 "n'enregistre pas la partie (avec --personne, elle l'est par défaut)");
    app.add_option("--graine", l.graine, "graine des tirages de l'arbitre")
        ->check(GRAINE)
        ->each([&](const std::string &) { l.graineDonnee = true; });
    app.add_option("--couleurs", l.couleurs, "couleurs dans les dessins : auto, oui, non")
        ->check(CLI::IsMember({"auto", "oui", "non"}));
    app.add_option("--personne", l.personne,
                   "vous jouez cette couleur (jaune ou rouge) contre le seul joueur donné, au "
                   "clavier ou, avec --navigateur, dans le navigateur")
        ->check(CLI::IsMember({"jaune", "rouge"}));
    app.add_option("--nom", l.nom,
                   "avec --personne : votre nom dans la partie et son enregistrement (par défaut "
                   "votre nom de connexion)");
    app.add_option("--navigateur", l.navigateur,
                   "la partie se montre dans une page servie à ADRESSE:PORT (127.0.0.1 et un port "
                   "libre par défaut) : avec --personne, vous y jouez, et pouvez demander une "
                   "revanche ; entre deux programmes, vous la regardez, à la vitesse choisie")
        ->expected(0, 1);
    declarerEvenement(app, l.evenement, "nom de l'événement, noté dans l'enregistrement");
}

Erreur jouer(const OptionsPartie &l, const CLI::App &app) {
    const bool navigateur = app.get_option("--navigateur")->count() > 0;
    // The record file is checked before the game, which would otherwise be played for nothing.
    if (!l.fichierPartie.empty() && autreQueFichierOrdinaire(l.fichierPartie))
        return echecUsage("--partie : " + pasUnFichierOrdinaire(l.fichierPartie));
    if (!l.personne.empty() && (!l.rouge.empty() || l.jaune.empty() || !l.ecouter.empty()))
        return echecUsage("avec --personne, donnez un seul joueur, votre adversaire, par "
                          "exemple : arbitre partie --personne jaune ia_arbre");
    if (l.personne.empty() && app.get_option("--nom")->count() > 0)
        return echecUsage("--nom va avec --personne : c'est votre nom dans la partie, par "
                          "exemple : arbitre partie --personne jaune --nom Zoé ia_arbre");
    if (l.sansEnregistrer && !l.fichierPartie.empty())
        return echecUsage("--partie et --sans-enregistrer se contredisent : choisissez l'un ou "
                          "l'autre");
    if (app.get_option("--nom")->count() > 0)
        if (const Erreur e = nomDePersonneValide(l.nom)) return echecUsage("--nom : " + e.raison);
    if (l.personne.empty() && (l.jaune.empty() || l.rouge.empty()))
        return echecUsage("il faut deux joueurs, par exemple : arbitre ia_arbre ia_glouton\n"
                          "Voir arbitre --help.");
    DemandePartie d;
    d.fichierJoueurs = l.fichierJoueurs;
    d.options.delaiAccueilMs = int(l.accueil * 1000);
    d.options.hasardSansCoup = l.sansCoup == "hasard";
    d.options.graine = l.graineDonnee ? l.graine : std::random_device{}();
    d.options.evenement = l.evenement;
    d.temps = l.temps;
    d.tempsDonne = l.tempsDonne;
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
    d.personne = l.personne == "rouge" ? ROUGE : JAUNE;
    d.nomPersonne = app.get_option("--nom")->count() > 0 ? l.nom : nomDeConnexion();
    // A person's games are kept unless told otherwise, in the person's own data folder.
    if (d.fichierPartie.empty() && !l.sansEnregistrer) {
        if (const Erreur e = fichierDesPartiesParDefaut(d.fichierPartie))
            return echecUsage("enregistrement de la partie : " + e.raison);
        if (autreQueFichierOrdinaire(d.fichierPartie))
            return echecUsage(
                "enregistrement de la partie : " + pasUnFichierOrdinaire(d.fichierPartie) +
                " ; choisissez un fichier avec --partie, ou --sans-enregistrer");
        d.direEnregistrement = true;
    }
    d.joueurs[d.personne == JAUNE ? ROUGE : JAUNE] = l.jaune; // the one player given
    return jouerContreUnePersonne(d);
}

} // namespace arbitre
