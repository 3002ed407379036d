// One game between two seats, refereed move by move: what happens is reported to a narrator as
// it happens, and gathered in the game's record.
#pragma once

#include "partie/modele.h"
#include "sieges/siege.h"

#include <string>
#include <vector>

namespace arbitre {

// How a game is conducted: the time each colour has, the tries it gets, what follows its last
// refusal, the referee's random draws, and the event the game belongs to.
struct ConduitePartie {
    double temps[3] = {};        // seconds per move, by colour; 0: no limit
    Cadence cadence[3];          // game clocks, by colour; inactive: none
    bool hasardSansCoup = false; // after the last refused answer, a random legal move
    int essais = 3;              // answers asked for before a refusal is final
    uint64_t graine = 0;         // the game's random moves
    int delaiAccueilMs = 30000;  // time for a player to start and greet
    std::string evenement;       // the event the game belongs to; empty: none
};

// Plays a game from depart, after the opening moves, between two seats (indexed by colour)
// named noms[colour], greeting those not greeted yet. The seats are left as the game left them:
// the caller stops them, or keeps for another game those that ended it in good health.
Partie jouerPartie(Siege *sieges[3], const std::string noms[3], const Position &depart,
                   const std::vector<Coup> &ouverture, const ConduitePartie &options,
                   Narrateur &narrateur, int interruption);

// A game lost before it began (a player that could not be started): its record.
Partie partieNonJouee(const std::string noms[3], const Position &depart,
                      const std::vector<Coup> &ouverture, const ConduitePartie &options,
                      uint8_t perdant, const MotifDeForfait &motif, Narrateur &narrateur);

// Whether the seat of this colour may play another game: it ended this one in good health (a
// refusal forfeit leaves a player healthy; a crash, a timeout or a broken protocol does not).
bool sainApres(const Partie &partie, uint8_t couleur, const Siege &siege);

} // namespace arbitre
