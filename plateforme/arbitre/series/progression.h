// The harvest of a series: each game that comes back is appended to the record file at once, and
// the progress shown: on a terminal, one line of progress that each game rewrites; elsewhere, one
// line per game; with --rapport, the standings so far every so many games.
#pragma once

#include "partie/modele.h"
#include "rapports/incidents.h"
#include "registres/registre.h"
#include "series/calendrier.h"
#include "series/tournoi.h"
#include "series/travailleurs.h"

#include <chrono>
#include <string>
#include <vector>

namespace arbitre {

struct Progression : Recolte {
    const OptionsTournoi &o;
    Ecriture &registre;
    const std::vector<Rencontre> &aJouer; // game i of the pool is aJouer[i]
    std::vector<Partie> &parties;         // every game of the record file, these appended
    bool terminal;                        // standard error is a terminal: the progress line
    bool silencieux = false;              // no line per game (a test prints its own)
    int faites = 0;                       // games of aJouer recorded
    Incidents incidents;                  // forfeits and random moves of all the games so far
    std::chrono::steady_clock::time_point debut = std::chrono::steady_clock::now();

    Progression(const OptionsTournoi &o, Ecriture &registre, const std::vector<Rencontre> &aJouer,
                std::vector<Partie> &parties);

    void compter(const Partie &p); // adds its forfeit and random moves to incidents
    bool recu(size_t i, const std::string &ligne) override;
    void refusee(size_t i, const std::string &raison) override;
    void perdue(size_t i) override;
};

// A warning while games go on: on a line of its own, below the progress line.
void avertirEnCours(const std::string &texte);

} // namespace arbitre
