// The turn as a player receives it, and the two readings of a cell that every rule makes: its
// height and whether the stack is ours. Heights and colours are those of the position before any
// move. Internal to the players.
#pragma once

#include "vaskor.h"

#include <cstdint>

namespace commun {

// What a rule answers when it finds no move.
constexpr int32_t AUCUN = -1;

inline uint8_t h(const Position &p, uint8_t c) {
    return p.colonnes[c].hauteur;
}
// Topped by the colour to move. An empty cell (sommet VIDE) is never ours: it counts with the
// opponent's stacks.
inline bool notre(const Position &p, uint8_t c) {
    return p.colonnes[c].sommet == p.tour;
}

struct Tour {
    const Position &position;
    const ListeCoups &liste;

    uint8_t h(uint8_t c) const { return commun::h(position, c); }
    bool notre(uint8_t c) const { return commun::notre(position, c); }
    // The height of the stack the move makes.
    int somme(Coup c) const { return h(c.origine) + h(c.destination); }
    // One of our stacks put on one that is not ours.
    bool notreSurAdverse(Coup c) const { return notre(c.origine) && !notre(c.destination); }
};

} // namespace commun
