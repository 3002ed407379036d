#include "series/fusion.h"

#include "commun/texte.h"
#include "registres/registre.h"
#include "series/calendrier.h"

#include <map>
#include <set>

namespace arbitre {

namespace {

std::string liste(const std::vector<std::string> &noms) {
    std::string s;
    for (const std::string &n : noms) s += (s.empty() ? "" : ", ") + affichable(n);
    return s;
}

std::string enParties(size_t n) {
    return std::to_string(n) + (n == 1 ? " partie" : " parties");
}

void direCeQuiManque(const std::vector<std::string> &fichiers,
                     const std::vector<Registre> &registres, std::vector<std::string> &dits) {
    const Registre *premier = nullptr;
    std::set<int> decoupages;
    for (const Registre &r : registres) {
        if (!r.aReglages) continue;
        // Files of different tournaments make no one schedule: that was said already.
        if (premier && !difference(r.reglages, premier->reglages, false).empty()) return;
        if (!premier) premier = &r;
        decoupages.insert(r.reglages.tranches);
    }
    if (!premier) return;
    if (decoupages.size() > 1) {
        std::string parts;
        for (size_t k = 0; k < registres.size(); ++k)
            if (registres[k].aReglages)
                parts += (parts.empty() ? "" : ", ") +
                         std::to_string(registres[k].reglages.tranche) + "/" +
                         std::to_string(registres[k].reglages.tranches) + " dans " +
                         affichable(fichiers[k]);
        dits.push_back("attention : tranches de découpages différents (" + parts +
                       ") : ce qui manque n'est pas compté");
        return;
    }
    const Reglages &t = premier->reglages;
    std::map<std::string, std::string> programmes; // the schedule needs names alone
    for (const std::string &j : t.joueurs) programmes[j] = j;
    const int n = t.tranches;
    size_t attendues = 0, faites = 0;
    for (int i = 1; i <= n; ++i) {
        // The openings of a suite are not in the settings (only its digest): its games are then
        // told apart by their players alone, each pair owing one game per opening and colour.
        const bool suite = !t.empreinte.empty();
        const Calendrier c =
            etablirCalendrier(t.joueurs, programmes, t.gauntlet,
                              suite ? std::vector<Ouverture>(size_t(t.parties))
                                    : ouverturesTirees(t.parties, t.plis, t.graine),
                              i, n);
        std::vector<std::string> siens;
        std::vector<Partie> jouees;
        for (size_t k = 0; k < registres.size(); ++k)
            if (registres[k].aReglages && registres[k].reglages.tranche == i) {
                siens.push_back(fichiers[k]);
                for (Partie p : registres[k].parties) {
                    if (suite) p.depart = Position{}, p.ouverture.clear();
                    jouees.push_back(std::move(p));
                }
            }
        const size_t total = c.rencontres.size(), ici = total - restantes(c, jouees).size();
        attendues += total;
        faites += ici;
        const std::string nom = n == 1 ? std::string("tournoi")
                                       : "tranche " + std::to_string(i) + "/" + std::to_string(n);
        if (siens.size() > 1)
            dits.push_back("attention : " + nom + " dans plusieurs fichiers (" + liste(siens) +
                           ") : ses parties comptent autant de fois");
        if (siens.empty())
            dits.push_back(nom + " absente (" + enParties(total) + ")");
        else if (ici < total)
            dits.push_back(nom + " : " + enParties(ici) + " sur " + std::to_string(total));
    }
    if (faites < attendues)
        dits.push_back("classement partiel : " + enParties(faites) + " du tournoi sur " +
                       std::to_string(attendues));
}

} // namespace

Erreur lireTournoi(const std::vector<std::string> &fichiers, std::vector<Partie> &parties,
                   std::vector<std::string> &avertissements) {
    const Registre *premier = nullptr;
    std::vector<Registre> registres(fichiers.size());
    for (size_t k = 0; k < fichiers.size(); ++k) {
        Registre &r = registres[k];
        if (Erreur e = lireRegistre(fichiers[k], r)) return e;
        parties.insert(parties.end(), r.parties.begin(), r.parties.end());
        // Shares of one tournament merge; files of different tournaments are said to be so.
        if (!r.aReglages) continue;
        if (!premier) {
            premier = &r;
            continue;
        }
        const std::string d = difference(r.reglages, premier->reglages, false);
        if (!d.empty())
            avertissements.push_back("attention : " + fichiers[k] + " et " +
                                     fichiers[size_t(premier - registres.data())] +
                                     " viennent de tournois différents (" + d + ")");
    }
    direCeQuiManque(fichiers, registres, avertissements);
    return {};
}

} // namespace arbitre
