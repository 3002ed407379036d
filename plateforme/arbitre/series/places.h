// A worker's games: the seats of each game, and the logs. Without logs, each player's program is
// kept from game to game (a player keeps nothing between turns, so one process serves any number
// of games) and started again only after it misbehaved, or ended between games; with logs, each
// game starts its players afresh, their output in the game's own log.
#pragma once

#include "series/calendrier.h"
#include "series/tournoi.h"
#include "series/travailleurs.h"
#include "sieges/siege.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace arbitre {

inline constexpr long JOURNAL_MAX = 1L << 20, JOURNAL_GARDE = 64L << 10;

struct Places : Ouvrage {
    const OptionsTournoi &o;
    const Calendrier &calendrier;
    const std::vector<Rencontre> &aJouer; // game i of the pool is aJouer[i]
    std::map<std::string, Siege> gardes;  // the seats kept, by player and colour
    std::map<std::string, long> servis;   // when each kept seat last played, in games
    long parties = 0;                     // games played by this worker
    size_t gardesMax = SIZE_MAX;          // seats kept at most: past it, the longest idle stops
    // Without a log per game: a folder where each player's error output goes, to NOM.log,
    // whatever game it plays (each line after its colour); empty: nowhere.
    std::string journauxDesJoueurs;
    std::map<std::string, int> journauxOuverts; // by seat

    Places(const OptionsTournoi &o, const Calendrier &c, const std::vector<Rencontre> &aJouer)
        : o(o), calendrier(c), aJouer(aJouer) {}

    // Plays game i of aJouer.
    std::string jouer(size_t i, const std::string &ordre, int interruption) override;
    // Plays the game and answers its record line (empty when interrupted, '!' and the reason
    // when its log cannot be made). Its players are players of o.equipe.
    std::string jouerRencontre(const Rencontre &r, const Ouverture &ouverture, int interruption);
    // Stops the seats kept.
    void finir() override;

  private:
    // The log of a kept seat's player, open for as long as the seat may be kept; -1: none.
    int journalDuJoueur(const std::string &cle, const std::string &nom);
};

} // namespace arbitre
