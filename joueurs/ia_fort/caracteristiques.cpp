/*
 * Builds the features from bit masks with one bit per stack, counting the mover's bits less the
 * other side's. Pairs leave the live mask first, so the height counts do not see them again.
 */
#include "caracteristiques.h"

#include <bit>

namespace fort {

Caracteristiques caracteriser(const Plateau &p) {
    const uint64_t occ = occupees(p);
    const Vie v = vie(p);
    const uint64_t miens = p.tour == JAUNE ? p.jaunes : occ & ~p.jaunes;
    const uint64_t siens = occ & ~miens;
    auto difference = [&](uint64_t m) {
        return int32_t(std::popcount(m & miens)) - int32_t(std::popcount(m & siens));
    };
    const uint64_t cinq = p.parHauteur[HAUTEUR_MAX];
    const uint64_t vives = v.vivantes & ~v.paires;
    Caracteristiques c{};
    c.valeur[REGLEES] = difference(occ & ~v.vivantes & ~cinq);
    c.valeur[CINQ] = difference(cinq);
    // The mask holds both stacks of each pair: two own pairs against one give (4 - 2) / 2 = 1.
    c.valeur[PAIRES] = difference(v.paires & ~v.mixtes) / 2;
    c.valeur[MIXTES] = int32_t(std::popcount(v.mixtes)) / 2;
    for (int h = 1; h < HAUTEUR_MAX; ++h)
        c.valeur[HAUTEUR_1 + h - 1] = difference(vives & p.parHauteur[h]);
    c.valeur[SEULES] = difference(vives & v.seules);
    c.valeur[VERS_CINQ] = difference(vives & v.versCinq);
    c.valeur[TRAIT] = 1;
    c.phase = int32_t(std::popcount(v.vivantes));
    return c;
}

} // namespace fort
