#include "commandes/serie.h"

#include "commandes/options.h"
#include "series/equipe.h"

#include <CLI/CLI.hpp>
#include <cstdio>

namespace arbitre {

// What a tournament, a test and the arena share: openings, workers, time, the no-move rule, the
// record file and the players' limits.
void declarerOptionsDeSerie(CLI::App &app, OptionsTournoi &o, std::string &sansCoup,
                            bool &sansBac) {
    CLI::Option *plis =
        app.add_option("--plis", o.plis, "coups tirés au hasard de chaque ouverture")
            ->check(CLI::Range(0, 40));
    CLI::Option *suite =
        app.add_option("--ouvertures", o.fichierOuvertures,
                       "ouvertures lues dans ce fichier, une par ligne, au lieu d'être tirées "
                       "(--parties : les N premières, toutes par défaut pour un tournoi ; au-delà "
                       "de la fin, la suite est reprise depuis le début)")
            ->excludes(plis);
    app.add_flag("--melanger", o.melanger,
                 "joue les ouvertures de --ouvertures dans un ordre tiré de --graine")
        ->needs(suite);
    app.add_option("--graine", o.graine, "graine des ouvertures")->check(GRAINE);
    app.add_option("--jobs", o.jobs, "parties à la fois (défaut : nombre de cœurs)")
        ->check(CLI::Range(1, 256));
    app.add_option("--temps", o.temps,
                   "secondes permises par coup (0 : sans limite ; défaut : 30, sans limite avec "
                   "--cadence)")
        ->check(FINI & CLI::Range(0.0, 1e6))
        ->each([&](const std::string &) { o.tempsDonne = true; });
    app.add_option_function<std::string>(
           "--cadence", [&](const std::string &t) { lireCadence(t, o.cadence); },
           "pendule de chaque joueur : BASE secondes pour la partie, INC de plus après chaque coup")
        ->type_name("BASE+INC")
        ->check(CADENCE);
    declarerLimites(app, o.limites, sansBac);
    app.add_option("--sans-coup", sansCoup,
                   "après trois réponses refusées : hasard (par défaut) ou forfait")
        ->check(CLI::IsMember({"forfait", "hasard"}));
    app.add_option("--sortie", o.sortie, "fichier des parties (repris s'il existe)");
    app.add_option("--joueurs", o.fichierJoueurs,
                   "fichier JSON de joueurs (nom, programme, arguments, dossier, environnement, "
                   "cadence, memoire) ; un joueur de la ligne de commande peut y être nommé");
    declarerEvenement(app, o.evenement,
                      "nom de l'événement, noté dans chaque partie et dans les réglages du "
                      "fichier (une reprise sous un autre nom est refusée)");
}

// A sequential test's hypotheses: how much stronger the first player (a) is than the second (b).
void declarerHypotheses(CLI::App &app, Hypotheses &h, const std::string &a, const std::string &b) {
    app.add_option("--elo0", h.elo0, "H0 : " + a + " a elo0 Elo de plus que " + b)
        ->check(FINI & CLI::Range(-2000.0, 2000.0));
    app.add_option("--elo1", h.elo1, "H1 : " + a + " a elo1 Elo de plus que " + b)
        ->check(FINI & CLI::Range(-2000.0, 2000.0));
    app.add_option("--alpha", h.alpha, "risque de conclure H1 à tort")
        ->check(FINI & CLI::Range(1e-6, 0.5));
    app.add_option("--beta", h.beta, "risque de conclure H0 à tort")
        ->check(FINI & CLI::Range(1e-6, 0.5));
}

// A clock is the only limit of a series that has one, unless a limit per move is asked too.
void completer(OptionsSerie &o) {
    OptionsTournoi &t = o.tournoi;
    if (t.cadence.active() && !t.tempsDonne) t.temps = 0;
    t.hasardSansCoup = o.sansCoup == "hasard";
    t.bacASable = !o.sansBac;
}

namespace {

Erreur verifierHypotheses(const Hypotheses &h) {
    if (h.elo1 <= h.elo0) return echecUsage("--elo1 doit dépasser --elo0");
    return {};
}

} // namespace

CLI::App *declarerTournoi(CLI::App &app, OptionsSerie &o) {
    CLI::App *championnat = app.add_subcommand(
        "tournoi", "tournoi : chaque paire joue chaque ouverture deux fois, couleurs inversées");
    OptionsTournoi &ot = o.tournoi;
    championnat->add_option("JOUEUR", ot.joueurs,
                            std::string("joueurs (défaut : ceux de --joueurs, ou tous les "
                                        "programmes ia_* du dossier de l'arbitre) : ") +
                                AIDE_JOUEUR);
    championnat->add_option("--gauntlet", ot.gauntlet, "ce joueur contre chacun des autres");
    championnat->add_option("--parties", ot.parties, "ouvertures par paire")
        ->check(CLI::Range(1, 100000));
    declarerOptionsDeSerie(*championnat, ot, o.sansCoup, o.sansBac);
    championnat->add_option("--journaux", ot.journaux,
                            "dossier où écrire la sortie des joueurs, une par partie");
    championnat->add_option("--tranche", o.tranche, "I/N : ne joue que la I-ème de N parts")
        ->check([](const std::string &t) -> std::string {
            int i = 0, n = 0;
            char reste;
            if (sscanf(t.c_str(), "%4d/%4d%c", &i, &n, &reste) != 2 || n < 1 || i < 1 || i > n)
                return "attendu : I/N avec 1 <= I <= N";
            return "";
        });
    declarerCsv(*championnat, ot.csv);
    championnat->add_option("--rapport", ot.rapport, "affiche le classement toutes les N parties")
        ->check(CLI::Range(1, 100000000));
    declarerHypotheses(*championnat, ot.hypotheses, "le joueur du --gauntlet", "l'autre");
    championnat->add_flag("--verifier", o.verifier,
                          "ne joue rien : lance chaque joueur une fois, attend son salut, "
                          "l'arrête et dit s'il est prêt (à faire sur chaque machine avant "
                          "d'y jouer une tranche)");
    return championnat;
}

CLI::App *declarerSprt(CLI::App &app, OptionsSerie &o) {
    CLI::App *test = app.add_subcommand(
        "sprt",
        "test séquentiel : A est-il plus fort que B ? (paires de parties, jusqu'à conclure)");
    OptionsTournoi &os = o.tournoi;
    os.sprt = true;
    os.parties = PAIRES_MAX;
    os.sortie = "sprt.jsonl";
    test->add_option(
        "A", o.a,
        std::string("le joueur mis à l'épreuve (défaut : le premier de --joueurs) : ") +
            AIDE_JOUEUR);
    test->add_option("B", o.b, "son adversaire de référence (défaut : le second de --joueurs)");
    declarerHypotheses(*test, os.hypotheses, "A", "B");
    test->add_option("--parties", os.parties, "paires au plus (sans conclusion, le test s'arrête)")
        ->check(CLI::Range(1, 10000000));
    declarerOptionsDeSerie(*test, os, o.sansCoup, o.sansBac);
    return test;
}

Erreur preparerTournoi(OptionsSerie &o, const CLI::App &championnat) {
    OptionsTournoi &ot = o.tournoi;
    if (const Erreur e = verifierCsvColle(ot.csv, ot.joueurs)) return e;
    completer(o);
    if (!o.tranche.empty()) sscanf(o.tranche.c_str(), "%d/%d", &ot.tranche, &ot.tranches);
    // From a suite, a pair plays all of its openings unless --parties says otherwise.
    const bool partiesDonnees = championnat.get_option("--parties")->count() > 0;
    if (!ot.fichierOuvertures.empty() && !partiesDonnees) ot.parties = 0;
    // --elo0 or --elo1 turn a gauntlet of two players into a test of its player against the
    // other; --parties then counts pairs at most, as in sprt.
    ot.sprt =
        championnat.get_option("--elo0")->count() + championnat.get_option("--elo1")->count() > 0;
    if (!ot.sprt) return {};
    if (ot.gauntlet.empty()) return echecUsage(TEST_DE_GAUNTLET);
    if (Erreur e = verifierHypotheses(ot.hypotheses)) return e;
    if (!ot.csv.classement.empty() || !ot.csv.matrice.empty() || ot.rapport)
        return echecUsage("--csv, --csv-matrice et --rapport donnent un classement : un test "
                          "(--elo0, --elo1) n'en fait pas");
    if (!partiesDonnees) ot.parties = PAIRES_MAX;
    return {};
}

Erreur preparerSprt(OptionsSerie &o) {
    OptionsTournoi &os = o.tournoi;
    completer(o);
    if (o.a.empty() != o.b.empty() || (o.a.empty() && os.fichierJoueurs.empty()))
        return echecUsage("il faut deux joueurs, A et B, par exemple : arbitre sprt ./nouveau "
                          "./ancien (ou les deux d'un fichier --joueurs)");
    if (!o.a.empty()) os.joueurs = {o.a, o.b};
    if (o.a == o.b && !o.a.empty())
        return echecUsage("A et B sont le même joueur ; pour l'opposer à lui-même, donnez-lui un "
                          "autre nom (arbitre sprt " +
                          o.a + " autre=" + o.a + ")");
    return verifierHypotheses(os.hypotheses);
}

} // namespace arbitre
