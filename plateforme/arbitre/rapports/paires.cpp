#include "rapports/paires.h"

#include "partie/ouvertures.h"

#include <map>

namespace arbitre {

Pentanomial compterPaires(const std::vector<Partie> &parties, const std::string &premier,
                          const std::string &second) {
    // The first player's points (in halves) in each colour of each opening, in the order played:
    // an opening played more than once (a suite taken again from its start, or the same moves
    // drawn twice) makes as many pairs, its k-th yellow game with its k-th red game.
    std::map<std::string, std::vector<int>> enJaune, enRouge;
    for (const Partie &p : parties) {
        const bool jaune = p.jaune == premier && p.rouge == second;
        if (!jaune && !(p.rouge == premier && p.jaune == second)) continue;
        const uint8_t couleur = jaune ? JAUNE : ROUGE;
        const int demis = p.resultat == VIDE ? 1 : p.resultat == couleur ? 2 : 0;
        (jaune ? enJaune : enRouge)[cleOuverture(p.depart, p.ouverture)].push_back(demis);
    }
    Pentanomial r;
    for (const auto &[ouverture, a] : enJaune) {
        const auto b = enRouge.find(ouverture);
        if (b == enRouge.end()) continue;
        for (size_t k = 0; k < a.size() && k < b->second.size(); ++k) ++r.n[a[k] + b->second[k]];
    }
    return r;
}

} // namespace arbitre
