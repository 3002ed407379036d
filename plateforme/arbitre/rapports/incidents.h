// What went wrong for a player over some games, as the standings, the SPRT lines and the progress
// lines count it: the games it lost by forfeit, by kind, and the moves the referee drew at random
// for it after all its answers to a move were refused.
#pragma once

#include "commun/forfait.h"
#include "partie/modele.h"

#include <string>

namespace arbitre {

// The kinds counted apart, the three a player causes most; every other kind (connexion,
// protocole, lancement, and any kind a later referee may add) is counted together after them.
inline constexpr GenreForfait GENRES_COMPTES[] = {GenreForfait::TEMPS, GenreForfait::PLANTAGE,
                                                  GenreForfait::REFUS};
inline constexpr int NB_GENRES = 4; // those above, then "autres"

struct Incidents {
    int forfaits[NB_GENRES] = {};
    int auHasard = 0;

    int totalForfaits() const;
    Incidents &operator+=(const Incidents &autres);
};

// The column of a kind of forfeit: its place in GENRES_COMPTES, else the last.
int indiceGenre(GenreForfait genre);

// A kind's word for a person, in their language; records and CSV keep motDuForfait's word. A
// kind this referee does not know has none ("").
std::string nomDuForfait(GenreForfait genre);

// One colour's incidents in one game.
Incidents incidentsDe(const Partie &partie, uint8_t couleur);

// In words, "" when there were none: "1 forfeit (time), 3 moves at random".
std::string incidentsEnMots(const Incidents &incidents);

} // namespace arbitre
