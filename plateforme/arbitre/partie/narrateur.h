// The narration of a game on a terminal: its lines and the pictures of the board, live or replayed.
#pragma once

#include "partie/modele.h"

namespace arbitre {

// The narration on a terminal: the lines and the pictures of the board.
struct NarrateurTerminal : Narrateur {
    bool couleurs = false;
    double pause = 0; // seconds before each move (a replay)

    void debut(const Partie &p, const Position &position) override;
    void refus(const Partie &p, const RefusNote &r) override;
    void coup(const Partie &p, int numero, const CoupJoue &c, const Position &apres) override;
    void forfait(const Partie &p) override;
    void fin(const Partie &p) override;
    void interruption(const Partie &p) override;
};

} // namespace arbitre
