// The referee's command line:
//
//   arbitre [options] JAUNE ROUGE          plays one game (also: arbitre partie ...)
//   arbitre partie --personne COULEUR [--navigateur [ADRESSE:PORT]] ADVERSAIRE
//                                          a person plays a program, at the terminal or in a
//                                          browser
//   arbitre rejouer FICHIER [N]            replays game N of a record file (the last by default)
//   arbitre analyser FICHIER [N]           the strong player's analysis of game N, written into
//                                          its record
//   arbitre classement FICHIER...          the standings of recorded games
//   arbitre tournoi [JOUEUR...]            every pair plays every opening, colours swapped
//   arbitre sprt A B                       a sequential test of A against B
//   arbitre ouvertures N K                 writes a suite of N distinct random openings
//   arbitre arene DOSSIER                  runs a league for days (and: ajouter, retirer,
//                                          auteur, organisateur)
//
// Each sub-command declares its options and checks them in its own file; this one builds the
// command line from them and hands the one that was given to its stage.
#include "commandes/executer.h"

#include "commandes/aide.h"
#include "commandes/analyse.h"
#include "commandes/arene.h"
#include "commandes/classement.h"
#include "commandes/partie.h"
#include "commandes/rejeu.h"
#include "commandes/serie.h"
#include "commandes/suite.h"
#include "commandes/terminer.h"
#include "commun/processus.h"
#include "langue.h"
#include "series/verification.h"
#include "sieges/bac_a_sable.h"

#include <CLI/CLI.hpp>
#include <csignal>
#include <cstdlib>

namespace arbitre {

namespace {

// What the process needs before any command: the sandbox's first process is this same program,
// pipes that close are errors rather than signals, and Ctrl-C is caught from the start, so that
// nothing escapes reaping.
void preparerProcessus() {
    signal(SIGPIPE, SIG_IGN);
#if defined(__SANITIZE_ADDRESS__)
    // In a sanitizer build, the players the referee starts carry the host's positionInitiale,
    // which takes the place of the library's by design; AddressSanitizer would stop them on it.
    // A player crashing on purpose in the tests dies of its signal, as in a normal build.
    setenv("ASAN_OPTIONS", "detect_odr_violation=0:handle_segv=0", 0);
#endif
    descripteurInterruption();
}

} // namespace

int executer(int argc, char **argv) {
    if (argc > 1 && std::string(argv[1]) == OPTION_BAC) return entrerDansLeBac(argc, argv);
    preparerProcessus();
    CLI::App app{_("The referee: plays two player programs against each other and replays the "
                   "recorded games.")};
    parlerLaLangue(app);
    app.require_subcommand(0, 1);
    app.set_version_flag("--version", "arbitre (vaskor) " VASKOR_VERSION,
                         _("print the version and exit"));
    OptionsPartie jeu, jeuNomme;
    declarerPartie(app, jeu);
    CLI::App *sousPartie =
        app.add_subcommand("partie", _("plays one game (as without a sub-command)"));
    declarerPartie(*sousPartie, jeuNomme);
    OptionsRejeu rejeu;
    CLI::App *sousRejeu = declarerRejeu(app, rejeu);
    OptionsAnalyse analyse;
    CLI::App *sousAnalyse = declarerAnalyse(app, analyse);
    OptionsClassement tableau;
    CLI::App *sousClassement = declarerClassement(app, tableau);
    OptionsSerie championnat, test;
    CLI::App *sousTournoi = declarerTournoi(app, championnat);
    CLI::App *sousSprt = declarerSprt(app, test);
    OptionsSuite suite;
    CLI::App *sousSuite = declarerSuite(app, suite);
    OptionsCommandeArene ligue;
    CLI::App *sousArene = declarerArene(app, ligue);
    rangerAides(app);
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError &e) {
        return app.exit(e);
    }

    if (sousPartie->parsed()) return terminer(jouer(jeuNomme, *sousPartie));
    if (sousRejeu->parsed()) return terminer(rejouer(rejeu));
    if (sousAnalyse->parsed()) return terminer(analyser(analyse, *sousAnalyse));
    if (sousClassement->parsed()) return terminer(classement(tableau.fichiers, tableau.csv));
    if (sousTournoi->parsed()) {
        if (Erreur e = preparerTournoi(championnat, *sousTournoi)) return terminer(e);
        return terminer(championnat.verifier ? verifierJoueurs(championnat.tournoi)
                                             : tournoi(championnat.tournoi));
    }
    if (sousSprt->parsed()) {
        if (Erreur e = preparerSprt(test)) return terminer(e);
        return terminer(tournoi(test.tournoi));
    }
    if (sousSuite->parsed()) return terminer(ecrireSuite(suite));
    if (sousArene->parsed()) return terminer(executerArene(ligue, *sousArene));
    return terminer(jouer(jeu, app));
}

} // namespace arbitre
