/*
 * Turns the command line of a series of games into tournament settings, in three steps. The
 * declaring functions bind options to the fields of OptionsSerie, CLI11 parses and checks single
 * values, then preparerTournoi or preparerSprt settles what depends on several options together,
 * both through completer. The bound object must outlive the parsing, and defaults put in it
 * beforehand stand unless an option overwrites them.
 */
#include "commandes/serie.h"

#include "commandes/options.h"
#include "langue.h"
#include "series/equipe.h"

#include <CLI/CLI.hpp>
#include <cstdio>

namespace arbitre {

// What a tournament, a test and the arena share: openings, workers, time, the no-move rule, the
// record file and the players' limits.
void declarerOptionsDeSerie(CLI::App &app, OptionsTournoi &o, std::string &sansCoup,
                            bool &sansBac) {
    // The pointer is kept so that --ouvertures can exclude it: openings are drawn or read, and
    // giving both is a parsing error.
    CLI::Option *plis =
        app.add_option("--plis", o.plis, _("moves drawn at random for each opening"))
            ->check(CLI::Range(0, 40));
    CLI::Option *suite =
        app.add_option("--ouvertures", o.fichierOuvertures,
                       _("openings read from this file, one per line, instead of being drawn "
                         "(--parties: the first N, all by default for a tournament; past the end, "
                         "the suite starts again from the beginning)"))
            ->excludes(plis);
    app.add_flag("--melanger", o.melanger,
                 _("plays the openings of --ouvertures in an order drawn from --graine"))
        ->needs(suite);
    app.add_option("--graine", o.graine, _("seed of the openings"))->check(GRAINE);
    app.add_option("--jobs", o.jobs, _("games at a time (default: number of cores)"))
        ->check(CLI::Range(1, 256));
    // The bound value alone cannot tell a typed 30 from the default, so the callback records that
    // the option was given. completer needs this: with --cadence 60+1 alone the limit becomes 0,
    // with --temps 30 added it stays 30.
    app.add_option("--temps", o.temps,
                   _("seconds allowed per move (0: no limit; default: 30, no limit with "
                     "--cadence)"))
        ->check(FINI & CLI::Range(0.0, 1e6))
        ->each([&](const std::string &) { o.tempsDonne = true; });
    app.add_option_function<std::string>(
           "--cadence", [&](const std::string &t) { lireCadence(t, o.cadence); },
           _("each player's clock: BASE seconds for the game, INC more after each move"))
        ->type_name("BASE+INC")
        ->check(CADENCE);
    declarerLimites(app, o.limites, sansBac);
    app.add_option("--sans-coup", sansCoup,
                   _("after three refused answers: hasard (by default) or forfait"))
        ->check(CLI::IsMember({"forfait", "hasard"}));
    app.add_option("--sortie", o.sortie, _("file of the games (resumed if it exists)"));
    app.add_option("--joueurs", o.fichierJoueurs,
                   _("JSON file of players (nom, programme, arguments, dossier, environnement, "
                     "cadence, memoire); a player of the command line may be named in it"));
    declarerEvenement(app, o.evenement,
                      _("name of the event, noted in each game and in the file's settings (a "
                        "resume under another name is refused)"));
}

// A sequential test's hypotheses: how much stronger one player is than another, as h0 and h1 say.
void declarerHypotheses(CLI::App &app, Hypotheses &h, const char *h0, const char *h1) {
    app.add_option("--elo0", h.elo0, h0)->check(FINI & CLI::Range(-2000.0, 2000.0));
    app.add_option("--elo1", h.elo1, h1)->check(FINI & CLI::Range(-2000.0, 2000.0));
    app.add_option("--alpha", h.alpha, _("risk of concluding H1 wrongly"))
        ->check(FINI & CLI::Range(1e-6, 0.5));
    app.add_option("--beta", h.beta, _("risk of concluding H0 wrongly"))
        ->check(FINI & CLI::Range(1e-6, 0.5));
}

// A clock is the only limit of a series that has one, unless a limit per move is asked too.
void completer(OptionsSerie &o) {
    OptionsTournoi &t = o.tournoi;
    if (t.cadence.active() && !t.tempsDonne) t.temps = 0;
    // The check on --sans-coup lets only two words through, so anything but hasard means forfait
    // here.
    t.hasardSansCoup = o.sansCoup == "hasard";
    t.bacASable = !o.sansBac;
}

namespace {

// Each bound is checked alone while parsing; only here are the two compared. Equal values are
// refused as well: 0 and 0 would leave the test nothing to decide between.
Erreur verifierHypotheses(const Hypotheses &h) {
    if (h.elo1 <= h.elo0) return echecUsage(_("--elo1 must exceed --elo0"));
    return {};
}

} // namespace

CLI::App *declarerTournoi(CLI::App &app, OptionsSerie &o) {
    CLI::App *championnat = app.add_subcommand(
        "tournoi", _("tournament: each pair plays each opening twice, colours swapped"));
    OptionsTournoi &ot = o.tournoi;
    championnat->add_option("JOUEUR", ot.joueurs,
                            langue::formater(_("players (default: those of --joueurs, or all "
                                               "the ia_* programs of the referee's folder): %s"),
                                             _(AIDE_JOUEUR)));
    championnat->add_option("--gauntlet", ot.gauntlet, _("this player against each of the others"));
    // 0 cannot be typed, which leaves it free for preparerTournoi to mean the whole suite.
    championnat->add_option("--parties", ot.parties, _("openings per pair"))
        ->check(CLI::Range(1, 100000));
    declarerOptionsDeSerie(*championnat, ot, o.sansCoup, o.sansBac);
    championnat->add_option("--journaux", ot.journaux,
                            _("folder where to write the players' output, one per game"));
    championnat->add_option("--tranche", o.tranche, _("I/N: plays only the I-th of N shares"))
        ->check([](const std::string &t) -> std::string {
            int i = 0, n = 0;
            char reste;
            // A count of exactly 2 means nothing follows N, since the extra %c would make it 3:
            // 2/4 passes, 2/4x does not. The width of 4 keeps the numbers from overflowing an int;
            // in 1/12345, the 5 left over falls to %c and the text is refused.
            if (sscanf(t.c_str(), "%4d/%4d%c", &i, &n, &reste) != 2 || n < 1 || i < 1 || i > n)
                return _("expected: I/N with 1 <= I <= N");
            return "";
        });
    declarerCsv(*championnat, ot.csv);
    championnat->add_option("--rapport", ot.rapport, _("prints the standings every N games"))
        ->check(CLI::Range(1, 100000000));
    // Typing --elo0 or --elo1 is what makes this tournament a test, see preparerTournoi; --alpha
    // and --beta alone do not.
    declarerHypotheses(*championnat, ot.hypotheses,
                       _("H0: the --gauntlet player has elo0 Elo more than the other"),
                       _("H1: the --gauntlet player has elo1 Elo more than the other"));
    championnat->add_flag("--verifier", o.verifier,
                          _("plays nothing: starts each player once, waits for its greeting, "
                            "stops it and says whether it is ready (to do on each machine before "
                            "playing a slice there)"));
    return championnat;
}

CLI::App *declarerSprt(CLI::App &app, OptionsSerie &o) {
    CLI::App *test = app.add_subcommand(
        "sprt", _("sequential test: is A stronger than B? (pairs of games, until it concludes)"));
    OptionsTournoi &os = o.tournoi;
    // These defaults are written at declaration, before any parsing, so that --parties and
    // --sortie can still replace them. They are set even if another sub-command is the one chosen:
    // an object shared with declarerTournoi would carry them into a tournament.
    os.sprt = true;
    os.parties = PAIRES_MAX;
    os.sortie = "sprt.jsonl";
    test->add_option(
        "A", o.a,
        langue::formater(_("the player put to the test (default: the first of --joueurs): %s"),
                         _(AIDE_JOUEUR)));
    test->add_option("B", o.b, _("its reference opponent (default: the second of --joueurs)"));
    declarerHypotheses(*test, os.hypotheses, _("H0: A has elo0 Elo more than B"),
                       _("H1: A has elo1 Elo more than B"));
    test->add_option("--parties", os.parties,
                     _("pairs at most (without a conclusion, the test stops)"))
        ->check(CLI::Range(1, 10000000));
    declarerOptionsDeSerie(*test, os, o.sansCoup, o.sansBac);
    return test;
}

// To be called after parsing, with the sub-command that declarerTournoi returned: get_option
// throws on a name it does not know. The order of the steps counts, as parties may be set to 0 for
// a suite, then to PAIRES_MAX if the series proves to be a test.
Erreur preparerTournoi(OptionsSerie &o, const CLI::App &championnat) {
    OptionsTournoi &ot = o.tournoi;
    if (const Erreur e = verifierCsvColle(ot.csv, ot.joueurs)) return e;
    completer(o);
    // The text already passed the check of --tranche, so both numbers are read: 2/4 gives tranche
    // 2 and tranches 4. Without the option, both keep their defaults.
    if (!o.tranche.empty()) sscanf(o.tranche.c_str(), "%d/%d", &ot.tranche, &ot.tranches);
    // From a suite, a pair plays all of its openings unless --parties says otherwise.
    const bool partiesDonnees = championnat.get_option("--parties")->count() > 0;
    if (!ot.fichierOuvertures.empty() && !partiesDonnees) ot.parties = 0;
    // --elo0 or --elo1 turn a gauntlet of two players into a test of its player against the
    // other; --parties then counts pairs at most, as in sprt.
    ot.sprt =
        championnat.get_option("--elo0")->count() + championnat.get_option("--elo1")->count() > 0;
    if (!ot.sprt) return {};
    if (ot.gauntlet.empty()) return echecUsage(_(TEST_DE_GAUNTLET));
    if (Erreur e = verifierHypotheses(ot.hypotheses)) return e;
    if (!ot.csv.classement.empty() || !ot.csv.matrice.empty() || ot.rapport)
        return echecUsage(_("--csv, --csv-matrice and --rapport give standings: a test (--elo0, "
                            "--elo1) makes none"));
    // Replaces the 0 set above for a suite, so that a test has a bound on its pairs wherever its
    // openings come from.
    if (!partiesDonnees) ot.parties = PAIRES_MAX;
    return {};
}

Erreur preparerSprt(OptionsSerie &o) {
    OptionsTournoi &os = o.tournoi;
    completer(o);
    // Refuses one name without the other, and no name at all unless a players file is there to
    // supply the two.
    if (o.a.empty() != o.b.empty() || (o.a.empty() && os.fichierJoueurs.empty()))
        return echecUsage(_("two players are needed, A and B, for example: arbitre sprt "
                            "./nouveau ./ancien (or the two of a --joueurs file)"));
    if (!o.a.empty()) os.joueurs = {o.a, o.b};
    // Two empty names are equal too, but then the players come from the file, hence the second
    // condition.
    if (o.a == o.b && !o.a.empty())
        return echecUsage(langue::formater(_("A and B are the same player; to set it against "
                                             "itself, give it another name (arbitre sprt %s "
                                             "autre=%s)"),
                                           o.a.c_str(), o.a.c_str()));
    return verifierHypotheses(os.hypotheses);
}

} // namespace arbitre
