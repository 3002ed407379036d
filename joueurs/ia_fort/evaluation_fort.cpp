#include "evaluation_fort.h"

#include <bit>

namespace fort {

int32_t evaluerManuelle(const Plateau &p, const Poids &poids) {
    const uint64_t occ = occupees(p);
    const Vie v = vie(p);
    const uint64_t miens = p.tour == JAUNE ? p.jaunes : occ & ~p.jaunes;
    const uint64_t siens = occ & ~miens;
    const uint64_t cinq = p.parHauteur[HAUTEUR_MAX];
    auto difference = [](uint64_t a, uint64_t b) {
        return int32_t(std::popcount(a)) - int32_t(std::popcount(b));
    };
    // A side's own pairs leave it one stack each: half of the stacks it has in pairs (a mixed
    // pair adds one stack to each side, so it cancels out there).
    const uint64_t reglees = occ & ~v.vivantes;
    const uint64_t vives = v.vivantes & ~v.paires;
    return poids.reglee * (difference(miens & reglees, siens & reglees) +
                           difference(miens & v.paires, siens & v.paires) / 2) +
           poids.vivante * difference(miens & vives, siens & vives) +
           poids.cinq * difference(miens & cinq, siens & cinq) + poids.trait +
           poids.mixte * int32_t(std::popcount(v.mixtes) / 2);
}

int32_t evaluer(const Plateau &p, const PoidsAppris &poids) {
    const Caracteristiques c = caracteriser(p);
    int32_t debut = 0, fin = 0;
    for (int i = 0; i < NB_CARACTERISTIQUES; ++i) {
        debut += poids.debut[i] * c.valeur[i];
        fin += poids.fin[i] * c.valeur[i];
    }
    return (debut * c.phase + fin * (PHASE_MAX - c.phase)) / PHASE_MAX;
}

} // namespace fort
