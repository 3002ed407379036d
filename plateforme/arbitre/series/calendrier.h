// A tournament's schedule: every pair of players plays every opening twice, colours swapped (or
// one player against each of the others), in rounds where each player meets one other; a share
// takes every N-th game of it; games already in the record file are left out, so that running the
// same command again resumes it.
#pragma once

#include "partie/modele.h"
#include "partie/ouvertures.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace arbitre {

// One game of the schedule.
struct Rencontre {
    int numero; // place in the whole schedule, from 0
    std::string noms[3];
    std::string programmes[3];
    int ouverture; // opening number, from 0
};

struct Calendrier {
    std::vector<Ouverture> ouvertures;
    std::vector<Rencontre> rencontres; // this share's games
};

// The openings of a series: `parties` openings of `plis` random moves drawn from the seed.
std::vector<Ouverture> ouverturesTirees(int parties, int plis, uint64_t graine);

// The openings of a series from a suite: its first `parties`, in file order or, with melanger,
// in an order drawn from the seed; past the end of the suite, it is taken again from the start.
std::vector<Ouverture> ouverturesDeSuite(const std::vector<Ouverture> &suite, int parties,
                                         bool melanger, uint64_t graine);

// The seed of game number `numero`'s random moves: drawn apart from the openings' draws.
uint64_t graineDePartie(uint64_t graine, int numero);

// The rounds of a round robin of this many players: in each, every player meets at most one
// other, and every pair meets in exactly one round. A pair is (first, second) in the players'
// order; the first is yellow first.
std::vector<std::vector<std::pair<size_t, size_t>>> rondesDuTournoi(size_t joueurs);

// joueurs: names in order; programmes: their paths by name; every pair plays every opening, in
// rounds: opening by opening, the round robin's rounds in turn, each pair's two games (colours
// swapped) together. So every player has played after the first round, and standings taken at
// any point are fair to all.
Calendrier etablirCalendrier(const std::vector<std::string> &joueurs,
                             const std::map<std::string, std::string> &programmes,
                             const std::string &gauntlet, std::vector<Ouverture> ouvertures,
                             int tranche, int tranches);

// The games of the calendar that are not among those played (each played game counts once).
std::vector<Rencontre> restantes(const Calendrier &calendrier, const std::vector<Partie> &jouees);

} // namespace arbitre
