// What a series sets up before its first game, each step refused before anything is played or
// written: its players named and found, the folder of logs made, the suite of openings read and
// checked, the record file opened with the games it already holds.
#pragma once

#include "partie/modele.h"
#include "partie/ouvertures.h"
#include "registres/registre.h"
#include "series/equipe.h"
#include "series/tournoi.h"

#include <vector>

namespace arbitre {

struct Preparatifs {
    Programmes programmes;
    Suite suite;                 // the suite of openings, when the series has one
    Ecriture registre;           // the record file, open and locked
    std::vector<Partie> parties; // the games it already holds
};

// Prepares the series, and completes its options: the number of workers (0: one per core), the
// sandbox (none where the machine cannot make one), the openings (0 with a suite: all of it).
// The referee then reaps the orphans its players leave. A step the command line asked for and
// that cannot be done is a usage error.
Erreur preparer(OptionsTournoi &o, Preparatifs &p);

// The first n openings of the series: drawn, or from its suite.
std::vector<Ouverture> ouverturesDe(const OptionsTournoi &o, const Suite &suite, int n);

} // namespace arbitre
