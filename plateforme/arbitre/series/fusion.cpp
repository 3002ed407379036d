/*
 * Reads several record files into one list of games and puts into words what does not fit
 * together. lireTournoi appends each file's games and compares its settings with those of the
 * first file that has some; direCeQuiManque then rebuilds the schedule slice by slice from those
 * settings and counts the games found in it. Only a file that cannot be read ends the merge with
 * an error, the other findings being added to the warnings. The lists of files and of registers
 * run in parallel: one index means the same file in both.
 */
#include "series/fusion.h"

#include "commun/texte.h"
#include "langue.h"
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

// "0 games" and "2 games", "1 game": singular for one alone, in every language.
std::string enParties(size_t n) {
    return langue::formater(n == 1 ? _("%zu game") : _("%zu games"), n);
}

void direCeQuiManque(const std::vector<std::string> &fichiers,
                     const std::vector<Registre> &registres, std::vector<std::string> &dits) {
    const Registre *premier = nullptr;
    std::set<int> decoupages;
    for (const Registre &r : registres) {
        // Without settings a file cannot be placed in a slice; its games are merged all the same
        // by lireTournoi, but not counted here.
        if (!r.aReglages) continue;
        // Files of different tournaments make no one schedule: that was said already.
        if (premier && !difference(r.reglages, premier->reglages, false).empty()) return;
        if (!premier) premier = &r;
        decoupages.insert(r.reglages.tranches);
    }
    if (!premier) return;
    // Slice 1 of 2 and slice 1 of 3 hold different games, so counts by slice number would mean
    // nothing across splits.
    if (decoupages.size() > 1) {
        std::string parts;
        for (size_t k = 0; k < registres.size(); ++k)
            if (registres[k].aReglages)
                parts += (parts.empty() ? "" : ", ") +
                         langue::formater(_("%d/%d in %s"), registres[k].reglages.tranche,
                                          registres[k].reglages.tranches,
                                          affichable(fichiers[k]).c_str());
        dits.push_back(langue::formater(
            _("warning: slices of different splits (%s): what is missing is not counted"),
            parts.c_str()));
        return;
    }
    const Reglages &t = premier->reglages;
    std::map<std::string, std::string> programmes; // the schedule needs names alone
    // etablirCalendrier looks names up with at(), which throws on an absent one, so each player
    // needs an entry.
    for (const std::string &j : t.joueurs) programmes[j] = j;
    const int n = t.tranches;
    size_t attendues = 0, faites = 0;
    for (int i = 1; i <= n; ++i) {
        // The openings of a suite are not in the settings (only its digest): its games are then
        // told apart by their players alone, each pair owing one game per opening and colour.
        const bool suite = !t.empreinte.empty();
        // The slices share out the schedule without overlap, so their totals add up to the whole.
        // Three players without a gauntlet and 10 openings make 3 pairs x 2 colours x 10 = 60
        // games, or 15 in each of 4 slices.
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
                // A copy, because the opening may be blanked below and the register must keep its
                // own.
                for (Partie p : registres[k].parties) {
                    // Blank like the placeholder openings given to the schedule, so that restantes
                    // matches on players and colours alone.
                    if (suite) p.depart = Position{}, p.ouverture.clear();
                    jouees.push_back(std::move(p));
                }
            }
        // Counted through what remains, so games beyond the schedule add nothing and ici cannot
        // exceed total: with 15 scheduled and 3 left over, ici is 12.
        const size_t total = c.rencontres.size(), ici = total - restantes(c, jouees).size();
        attendues += total;
        faites += ici;
        // The whole tournament when it has one slice, else the slice.
        const bool seule = n == 1;
        if (siens.size() > 1)
            dits.push_back(
                seule ? langue::formater(_("warning: the tournament in several files (%s): its "
                                           "games count as many times"),
                                         liste(siens).c_str())
                      : langue::formater(_("warning: slice %d/%d in several files (%s): its games "
                                           "count as many times"),
                                         i, n, liste(siens).c_str()));
        if (siens.empty())
            dits.push_back(
                seule ? langue::formater(_("tournament missing (%s)"), enParties(total).c_str())
                      : langue::formater(_("slice %d/%d missing (%s)"), i, n,
                                         enParties(total).c_str()));
        else if (ici < total)
            dits.push_back(
                seule ? langue::formater(_("tournament: %s of %zu"), enParties(ici).c_str(), total)
                      : langue::formater(_("slice %d/%d: %s of %zu"), i, n, enParties(ici).c_str(),
                                         total));
    }
    // Sums up the slices: with one of four slices of 15 missing and the others complete, it says
    // 45 games out of 60.
    if (faites < attendues)
        dits.push_back(langue::formater(_("partial standings: %s of the tournament out of %zu"),
                                        enParties(faites).c_str(), attendues));
}

} // namespace

Erreur lireTournoi(const std::vector<std::string> &fichiers, std::vector<Partie> &parties,
                   std::vector<std::string> &avertissements) {
    const Registre *premier = nullptr;
    // Sized once before reading, because premier points into this vector and growing it would
    // leave that pointer dangling.
    std::vector<Registre> registres(fichiers.size());
    for (size_t k = 0; k < fichiers.size(); ++k) {
        Registre &r = registres[k];
        // On an error, parties already holds the games of the files read before this one.
        if (Erreur e = lireRegistre(fichiers[k], r)) return e;
        parties.insert(parties.end(), r.parties.begin(), r.parties.end());
        // Shares of one tournament merge; files of different tournaments are said to be so.
        if (!r.aReglages) continue;
        if (!premier) {
            premier = &r;
            continue;
        }
        const std::string d = difference(r.reglages, premier->reglages, false);
        // The first file's name is found from the position of premier in registres, which is also
        // its index in fichiers.
        if (!d.empty())
            avertissements.push_back(langue::formater(
                _("warning: %s and %s come from different tournaments (%s)"), fichiers[k].c_str(),
                fichiers[size_t(premier - registres.data())].c_str(), d.c_str()));
    }
    // Runs once all the files are read, since a slice can only be called missing after the last
    // one.
    direCeQuiManque(fichiers, registres, avertissements);
    return {};
}

} // namespace arbitre
