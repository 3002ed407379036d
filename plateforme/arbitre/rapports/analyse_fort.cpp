// The strong player's analysis as the referee's analyseur, when ia_fort's engine (moteur_fort) is
// linked in; without it, the referee says the analysis is not built in.
#include "rapports/analyseur.h"
#include "registres/evaluation.h"

#if VASKOR_ANALYSE
#include "analyse.h"

#include <algorithm>
#endif

namespace arbitre {

#if VASKOR_ANALYSE

static_assert(ANALYSE_GAGNE == VALEUR_GAGNEE && ANALYSE_GAGNE_SEUIL == VALEUR_GAGNEE_SEUIL,
              "the record's values are the strong player's");

namespace {

Evaluation analyserAvecFort(const Position &position, const ReglageAnalyse &reglage) {
    const AnalyseFort a = analyserFort(position, reglage.profondeur, reglage.budgetMs);
    const bool rouge = position.tour == ROUGE;
    Evaluation e;
    // Bounded as the record bounds them, whatever the search answers.
    e.valeur = std::clamp(rouge ? -a.valeur : a.valeur, -VALEUR_GAGNEE, VALEUR_GAGNEE);
    const ListeCoups l = getCoupsLegaux(position);
    if (a.indice >= 0 && a.indice < l.nombre) {
        e.aCoup = true;
        e.meilleur = l.coups[a.indice];
    }
    e.prouve = a.prouve != 0;
    if (e.prouve) e.resultat = a.resultat == 0 ? VIDE : (a.resultat > 0) == !rouge ? JAUNE : ROUGE;
    e.profondeur = std::clamp(a.profondeur, 0, PROFONDEUR_ANALYSE_MAX);
    return e;
}

} // namespace

Analyseur analyseurFort() {
    return analyserAvecFort;
}

#else

Analyseur analyseurFort() {
    return nullptr;
}

#endif

} // namespace arbitre
