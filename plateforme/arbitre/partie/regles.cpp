/*
 * Judges a move by looking it up in the list getCoupsLegaux gives, and plays moves in turn on a
 * copy of the start.
 */
#include "partie/regles.h"

namespace arbitre {

bool estLegal(const Position &position, const Coup &c) {
    const ListeCoups l = getCoupsLegaux(position);
    for (int k = 0; k < l.nombre; ++k)
        if (l.coups[k].origine == c.origine && l.coups[k].destination == c.destination) return true;
    return false;
}

Position apresOuverture(const Position &depart, const std::vector<Coup> &coups) {
    Position p = depart;
    for (const Coup &c : coups) p = jouerCoup(p, c.origine, c.destination);
    return p;
}

} // namespace arbitre
