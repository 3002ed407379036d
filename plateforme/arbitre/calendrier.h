// A tournament's schedule: every pair of players plays every opening twice, colours swapped (or
// one player against each of the others); a share takes every N-th game of it; games already
// in the record file are left out, so that running the same command again resumes it.
#pragma once

#include "partie.h"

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
    std::vector<std::vector<Coup>> ouvertures;
    std::vector<Rencontre> rencontres; // this share's games
};

// An opening: plis random legal moves from the start, drawn from the seed and the opening number
// alone, so that every pair plays the same openings and a rerun draws them again.
std::vector<Coup> tirerOuverture(uint64_t graine, int numero, int plis);

// The seed of game number `numero`'s random moves: drawn apart from the openings' draws.
uint64_t graineDePartie(uint64_t graine, int numero);

// joueurs: names in order; programmes: their paths by name.
Calendrier etablirCalendrier(const std::vector<std::string> &joueurs,
                             const std::map<std::string, std::string> &programmes,
                             const std::string &gauntlet, int parties, int plis, uint64_t graine,
                             int tranche, int tranches);

// The games of the calendar that are not among those played (each played game counts once).
std::vector<Rencontre> restantes(const Calendrier &calendrier, const std::vector<Partie> &jouees);

} // namespace arbitre
