/*
 * Applies a level in two places: before the search, by cutting its depth and time, and after it,
 * by sometimes swapping its move for a slightly weaker one.
 */
#include "niveaux.h"

#include "evaluation_fort.h"

#include <cstdlib>

namespace fort {

int64_t tempsDuNiveau(const Niveau &niveau, int64_t ms) {
    int64_t t = ms * niveau.partDuTemps / 1000;
    if (niveau.plafondMs > 0 && t > niveau.plafondMs) t = niveau.plafondMs;
    // Zero would mean no time limit to the search: 2 ms at 333 per mille rounds down to 0 and
    // becomes 1.
    return t < 1 ? 1 : t;
}

Limites limitesDuNiveau(const Niveau &niveau, int64_t ms, int64_t debutNs, bool manuelle) {
    Limites l{niveau.profondeurMax, tempsDuNiveau(niveau, ms) * 1000000, debutNs};
    l.issueSeule = niveau.preuve;
    l.manuelle = manuelle;
    return l;
}

namespace {

// The value of move m for the side that plays it, one move deep.
int32_t valeurUnCoup(const Plateau &p, CoupFort m, bool manuelle) {
    Plateau f = p;
    jouer(f, m);
    if (!aDesCoups(f)) {
        const uint8_t g = gagnant(f);
        return g == VIDE ? 0 : g == p.tour ? GAGNE : -GAGNE;
    }
    // The evaluation speaks for the side to move in f, the opponent, hence the sign.
    return -(manuelle ? evaluerManuelle(f) : evaluer(f));
}

} // namespace

int coupsPlusFaibles(const Plateau &p, const ListeFort &l, int32_t meilleur, bool manuelle,
                     int32_t candidats[CANDIDATS_FAIBLES]) {
    int32_t valeurs[CANDIDATS_FAIBLES] = {};
    int n = 0;
    // With a best of 120, candidates under 20 are dropped from the tail at the end.
    int32_t premiere = -INFINI; // the best value by that look, the search's move included
    for (int32_t i = 0; i < l.nombre; ++i) {
        const int32_t v = valeurUnCoup(p, l.coups[i], manuelle);
        if (v > premiere) premiere = v;
        if (i == meilleur) continue;
        // Kept in order, the best first; among equals, the first in the list.
        int k = n < CANDIDATS_FAIBLES ? n++ : CANDIDATS_FAIBLES;
        // With 50, 30, 10 kept, a new 30 replaces the 10 and stays behind the earlier 30.
        if (k == CANDIDATS_FAIBLES && v <= valeurs[k - 1]) continue;
        if (k == CANDIDATS_FAIBLES) --k;
        for (; k > 0 && valeurs[k - 1] < v; --k) {
            valeurs[k] = valeurs[k - 1];
            candidats[k] = candidats[k - 1];
        }
        valeurs[k] = v;
        candidats[k] = i;
    }
    while (n > 0 && valeurs[n - 1] < premiere - MARGE_FAIBLE) --n;
    return n;
}

int32_t coupDuNiveau(const Niveau &niveau, const Plateau &p, const ListeFort &l, int32_t meilleur,
                     bool manuelle, bool &plusFaible) {
    plusFaible = false;
    if (niveau.coupsFaibles <= 0 || meilleur < 0) return meilleur;
    int32_t candidats[CANDIDATS_FAIBLES];
    const int n = coupsPlusFaibles(p, l, meilleur, manuelle, candidats);
    // At 150 per mille, draws 0 to 149 play a weaker move. Testing n first also keeps the modulo
    // below from dividing by zero.
    if (n == 0 || rand() % 1000 >= niveau.coupsFaibles) return meilleur;
    plusFaible = true;
    return candidats[rand() % n];
}

} // namespace fort
