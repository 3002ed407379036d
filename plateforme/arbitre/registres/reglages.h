// A tournament's settings: what its record file opens with (enregistrement.h writes and reads
// them as a line), so that a file belongs to one tournament; and what differs between two of
// them, in words, for a resume that is refused and for standings merged across tournaments.
#pragma once

#include "partie/joueur.h"

#include <cstdint>
#include <string>
#include <vector>

namespace arbitre {

// What makes a tournament: the same settings play the same games.
struct Reglages {
    std::vector<std::string> joueurs;
    std::vector<Joueur> configurations; // the players that are more than a program by its name
    std::string gauntlet;
    int parties = 0, plis = 0;
    uint64_t graine = 0;
    double temps = 0;
    bool hasardSansCoup = false;
    long memoireMio = 0;
    std::string sprt;    // a test's hypotheses, in words; empty for a tournament
    std::string cadence; // the game clock, "BASE+INC"; empty: none
    int tranche = 1, tranches = 1;
    // Openings from a suite file (empty: drawn): its name as given, the digest of its openings
    // in hexadecimal (what is compared: the same suite under another path is the same), and
    // whether its order was shuffled.
    std::string ouvertures, empreinte;
    bool melanger = false;
    std::string evenement; // its games carry this name: a resume under another is refused
};

// What differs between the settings here and those of a file, in words ("graine : 1 ici, 2 dans
// le fichier"); empty when nothing does. The share is compared only when avecTranche.
std::string difference(const Reglages &ici, const Reglages &fichier, bool avecTranche);

} // namespace arbitre
