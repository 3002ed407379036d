// The players of a series: named on the command line, in a file of players, or found in the
// referee's own folder; then each program found, before any game is played.
#pragma once

#include "langue.h"
#include "series/tournoi.h"

#include <map>
#include <string>
#include <vector>

namespace arbitre {

// The players' programs by name, as the schedule takes them.
using Programmes = std::map<std::string, std::string>;

// The tournament's players, once each, the gauntlet's first: those of the file of players, then
// those of the command line (a word naming a player of the file is that player); in a test, the
// two of the command line, or else of the file. Without players given, the computer players of
// the referee's folder. An error when fewer than two remain. joueurs then holds their names.
Erreur nommerJoueurs(OptionsTournoi &o);

// The rule of a test inside a tournament (--elo0, --elo1): its players are a gauntlet of two. The
// command line checks that the gauntlet is given; the players, once known, that they are two.
inline constexpr const char *TEST_DE_GAUNTLET =
    N_("--elo0 and --elo1 go with a --gauntlet of two players, for example: arbitre tournoi "
       "--gauntlet A B --elo0 0 --elo1 10");

// The players named, then every one of them found: a missing one stops the series before its
// first game. programmes then holds their programs by name.
Erreur reunirEquipe(OptionsTournoi &o, Programmes &programmes);

// The computer players of the referee's own folder: its programs named ia_*.
std::vector<std::string> joueursDuDossier();

} // namespace arbitre
