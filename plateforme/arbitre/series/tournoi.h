// Tournaments: every pair of players plays every opening twice, colours swapped (or one player
// against all the others), several games at once, each game appended to a record file as soon as
// it ends, so that a stopped tournament is resumed by running the same command again.
#pragma once

#include "partie/joueur.h"
#include "partie/modele.h"
#include "rapports/classement.h"
#include "series/sprt.h"
#include "sieges/lancement.h"

#include <cstdint>
#include <string>
#include <vector>

namespace arbitre {

struct OptionsTournoi {
    std::vector<std::string> joueurs; // players as given: words, then their names (nommerJoueurs)
    std::string fichierJoueurs;       // a JSON file of players (--joueurs)
    std::vector<Joueur> equipe;       // the players, in the order of joueurs (nommerJoueurs)
    std::string gauntlet;             // when set: this player against every other
    int parties = 2;                  // openings per pair; 0 with a suite: all of its openings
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
    std::string fichierOuvertures; // openings from this suite file instead of drawn
    bool melanger = false;         // the suite's order shuffled by the seed
};

// Runs the tournament (or, with o.sprt, the test): prepares it, plays the games not yet in its
// record file on a pool of workers, appends each as it ends, and says the standings. An error
// from the command line is a usage error; an interruption is said with the way to resume.
Erreur tournoi(OptionsTournoi options);

} // namespace arbitre
