#include "analyse.h"

#include "plateau_fort.h"
#include "recherche_fort.h"

AnalyseFort analyserFort(Position position, int32_t profondeur, int32_t budgetMs) {
    const fort::Plateau p = fort::depuisPosition(position);
    // Neither a depth nor a time: one second, rather than a search that might not end.
    const int64_t ms = budgetMs > 0 ? budgetMs : profondeur > 0 ? 0 : 1000;
    fort::Table table; // 2 MiB on the caller's stack: see table.h
    const fort::Limites limites{profondeur, ms * 1000000, fort::horloge()};
    const fort::Resultat r = fort::chercher(p, limites, table);
    AnalyseFort a{};
    a.valeur = r.valeur;
    a.indice = r.aUnCoup ? r.indice : -1;
    a.prouve = r.prouve ? 1 : 0;
    a.resultat = r.resultat;
    a.profondeur = r.profondeur;
    return a;
}
