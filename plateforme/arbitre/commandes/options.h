// What the sub-commands' options share: the checks of a number, a seed, a game's number, an
// event's name and a clock; the options of the players' limits, of the CSV tables and of the event;
// how a player is given; the terminal's colours.
#pragma once

#include "langue.h"
#include "rapports/classement.h"
#include "sieges/lancement.h"

#include <CLI/CLI.hpp>
#include <string>
#include <vector>

namespace arbitre {

// A number of seconds: finite (a "nan" would pass any range and lift the limit it sets).
extern const CLI::Validator FINI;
// A seed: a whole number from 0 to 2^64 - 1, written in digits ("-1" would wrap around).
extern const CLI::Validator GRAINE;
// A game's number in its file: digits, from 1 (a file holds fewer than a billion games).
extern const CLI::Validator NUMERO;
// A game clock, "BASE+INC" in seconds.
extern const CLI::Validator CADENCE;

// An event's name, kept in every record of the event.
void declarerEvenement(CLI::App &app, std::string &evenement, const char *aide);

// Where the tables go in CSV: a flag alone is standard output; "=FICHIER" a file. (A flag never
// takes the next argument, which is a record file or a player.)
void declarerCsv(CLI::App &app, SortiesCsv &csv);
// A word of the command line that names a CSV file where a flag alone sends its CSV to standard
// output: the file was meant as the flag's value, which is joined to it by "=". Says so.
Erreur verifierCsvColle(const SortiesCsv &csv, const std::vector<std::string> &mots);

// What the players may use, in a game as in a tournament.
void declarerLimites(CLI::App &app, Limites &limites, bool &sansBac);

// How a player is given on the command line.
inline constexpr const char *AIDE_JOUEUR =
    N_("a program of build/bin or a path; NOM=PROGRAMME names it; \"NOM=PROGRAMME ARG...\" (in "
       "quotes) passes it arguments; or the name of a player of the --joueurs file");

// --couleurs: "oui", "non", or "auto" (a terminal that shows them).
bool enCouleurs(const std::string &choix);

} // namespace arbitre
