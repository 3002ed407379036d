// A worker's games: the seats of each game, and the logs. Without logs, each player's program is
// kept from game to game (a player keeps nothing between turns, so one process serves any number
// of games) and started again only after it misbehaved, or ended between games; with logs, each
// game starts its players afresh, their output in the game's own log.
#pragma once

#include "series/calendrier.h"
#include "series/tournoi.h"
#include "series/travailleurs.h"
#include "sieges/siege.h"

#include <map>
#include <string>
#include <vector>

namespace arbitre {

struct Places : Ouvrage {
    const OptionsTournoi &o;
    const Calendrier &calendrier;
    const std::vector<Rencontre> &aJouer; // game i of the pool is aJouer[i]
    std::map<std::string, Siege> gardes;  // the seats kept, by player and colour

    Places(const OptionsTournoi &o, const Calendrier &c, const std::vector<Rencontre> &aJouer)
        : o(o), calendrier(c), aJouer(aJouer) {}

    // Plays the game and answers its record line (empty when interrupted, '!' and the reason
    // when its log cannot be made).
    std::string jouer(size_t i, int interruption) override;
    // Stops the seats kept.
    void finir() override;
};

} // namespace arbitre
