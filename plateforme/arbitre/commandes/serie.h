// arbitre tournoi and arbitre sprt: the options of a series of games, the rules between them, and
// the tournament's settings they make (series/tournoi.h).
#pragma once

#include "commun/erreur.h"
#include "series/tournoi.h"

#include <string>

namespace CLI {
class App;
}

namespace arbitre {

struct OptionsSerie {
    OptionsTournoi tournoi;
    std::string sansCoup = "hasard"; // --sans-coup
    bool sansBac = false;            // --sans-bac-a-sable
    std::string tranche;             // tournoi --tranche I/N
    bool verifier = false;           // tournoi --verifier
    std::string a, b;                // sprt A B
};

// The most pairs a test plays when --parties does not say.
inline constexpr int PAIRES_MAX = 100000;

CLI::App *declarerTournoi(CLI::App &app, OptionsSerie &options);
// The options every series shares (openings, workers, time, clock, limits, no-move rule, record
// file, players file, event), and what they settle once parsed.
void declarerOptionsDeSerie(CLI::App &app, OptionsTournoi &o, std::string &sansCoup, bool &sansBac);
void completer(OptionsSerie &options);
// A sequential test's hypotheses, --elo0 and --elo1 described by h0 and h1 (how much stronger
// one player is than another), and their risks.
void declarerHypotheses(CLI::App &app, Hypotheses &h, const char *h0, const char *h1);
CLI::App *declarerSprt(CLI::App &app, OptionsSerie &options);

// Checks the options of the sub-command as parsed against each other, and completes the
// tournament's settings from them.
Erreur preparerTournoi(OptionsSerie &options, const CLI::App &tournoi);
Erreur preparerSprt(OptionsSerie &options);

} // namespace arbitre
