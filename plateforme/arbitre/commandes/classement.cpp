#include "commandes/classement.h"

#include "commandes/terminer.h"
#include "series/fusion.h"

#include <cstdio>

namespace arbitre {

Erreur classement(const std::vector<std::string> &fichiers, const SortiesCsv &csv) {
    if (Erreur e = verifierSortiesCsv(csv, fichiers)) return e.usage = true, e;
    std::vector<Partie> parties;
    std::vector<std::string> avertissements;
    const Erreur e = lireTournoi(fichiers, parties, avertissements);
    for (const std::string &a : avertissements) avertir(a);
    if (e) return e;
    if (!csv.surSortieStandard()) ecrireClassement(stdout, parties);
    return ecrireCsv(csv, parties);
}

} // namespace arbitre
