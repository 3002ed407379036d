#include "evaluation_fort.h"

#include <bit>

namespace fort {

int32_t evaluer(const Plateau &p, const Poids &poids) {
    const uint64_t occ = occupees(p);
    const uint64_t vives = vivantes(p);
    const uint64_t miens = p.tour == JAUNE ? p.jaunes : occ & ~p.jaunes;
    const uint64_t siens = occ & ~miens;
    const uint64_t cinq = p.parHauteur[HAUTEUR_MAX];
    auto difference = [](uint64_t a, uint64_t b) {
        return int32_t(std::popcount(a)) - int32_t(std::popcount(b));
    };
    return poids.reglee * difference(miens & ~vives, siens & ~vives) +
           poids.vivante * difference(miens & vives, siens & vives) +
           poids.cinq * difference(miens & cinq, siens & cinq) + poids.trait;
}

} // namespace fort
