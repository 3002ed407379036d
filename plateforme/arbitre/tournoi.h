// Tournaments: every pair of players plays every opening twice, colours swapped (or one player
// against all the others), several games at once, each game appended to a record file as soon as
// it ends, so that a stopped tournament is resumed by running the same command again.
#pragma once

#include "classement.h"
#include "partie.h"
#include "siege.h"
#include "sprt.h"

#include <cstdint>
#include <string>
#include <vector>

namespace arbitre {

struct OptionsTournoi {
    std::vector<std::string> joueurs; // names of programs of the referee's folder, or paths
    std::string gauntlet;             // when set: this player against every other
    int parties = 2;                  // openings per pair
    int plis = 4;                     // random moves of each opening
    uint64_t graine = 1;              // the openings' draws
    int jobs = 0;                     // games at once; 0: the number of cores
    double temps = 30;                // seconds per move
    bool tempsDonne = false;          // asked for: else a clock is the only limit
    Cadence cadence;                  // every player's game clock; inactive: none
    Limites limites;                  // what each player may use
    bool bacASable = true;            // each player in its own sandbox
    bool hasardSansCoup = false;
    std::string sortie = "tournoi.jsonl";
    std::string journaux;          // folder for the players' output; empty: nowhere
    int tranche = 1, tranches = 1; // play only share `tranche` of `tranches`
    SortiesCsv csv;                // the standings and the matrix in CSV, at the end
    int rapport = 0;               // the standings every this many finished games; 0: at the end
    std::string evenement;         // the event's name, in every record; empty: none
    bool sprt = false;             // a test of the first player against the second, pair after pair
    Hypotheses hypotheses;         // its hypotheses; `parties` is then the most pairs it may play
};

// Runs the tournament; returns the exit status (0, 1 on an error, 128+signal when interrupted).
int tournoi(OptionsTournoi options);

// The tournament's players, once each, the gauntlet's first; without players named, the computer
// players of the referee's folder. An error when fewer than two remain.
Erreur nommerJoueurs(OptionsTournoi &o);

// The computer players of the referee's own folder: its programs named ia_*.
std::vector<std::string> joueursDuDossier();

} // namespace arbitre
