// What a person playing over the network sees on the player's side. In a local game the referee's
// terminal shows the board and every move; a remote person sees only what the player prints. So
// the host draws each position it receives before the player chooses, with the opponent's last
// move marked, and says how the game ended. The frames carry no move, only positions: the move is
// found as the one legal move that leads from the position the host last knew to the new one.
// Internal to the host.
#pragma once

#include "protocole.h"

namespace hote {

struct Vue {
    bool couleurs = false;     // ANSI colours in the pictures
    bool connue = false;       // whether avant holds the position of the host's last turn
    bool monCoupConnu = false; // whether apresMonCoup holds it after the move chosen there
    Position avant{}, apresMonCoup{};
};

// Before the player chooses: the board and the opponent's move since the host's last turn (a
// turn asked again after a refusal shows nothing new).
void montrerTour(Vue &vue, const protocole::Tour &tour);
// After it chose: what the next turn is compared with.
void noterChoix(Vue &vue, const protocole::Tour &tour, const protocole::Reponse &reponse);
// The result, the score and, after a forfeit, who forfeited.
void montrerFin(Vue &vue, const protocole::Fin &fin);

} // namespace hote
