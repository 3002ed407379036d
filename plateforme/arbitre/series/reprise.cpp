/*
 * Decides whether a record file can be started or continued. The file is opened for writing, then
 * read, then judged: an empty one receives the settings line, one whose settings are absent or
 * different is refused, and a matching one gives back its games.
 */
#include "series/reprise.h"

#include "langue.h"
#include "registres/enregistrement.h"

namespace arbitre {

namespace {

// The settings that make the series: the same settings play the same games.
Reglages reglagesDe(const OptionsTournoi &o, const Suite &suite) {
    Reglages r;
    r.joueurs = o.joueurs;
    for (const Joueur &j : o.equipe)
        if (!joueurSimple(j)) r.configurations.push_back(j);
    r.gauntlet = o.gauntlet;
    r.parties = o.parties;
    // ouverturesDe ignores plis when there is a suite, so it is recorded as 0 and its value cannot
    // make two series differ.
    r.plis = o.fichierOuvertures.empty() ? o.plis : 0;
    if (!o.fichierOuvertures.empty()) {
        r.ouvertures = o.fichierOuvertures;
        r.empreinte = enHexadecimal(suite.empreinte);
        r.melanger = o.melanger;
    }
    r.graine = o.graine;
    r.temps = o.temps;
    if (o.cadence.active()) r.cadence = ecrireCadence(o.cadence);
    r.hasardSansCoup = o.hasardSansCoup;
    r.memoireMio = o.limites.memoireMio;
    r.tranche = o.tranche;
    r.tranches = o.tranches;
    r.evenement = o.evenement;
    if (o.sprt) r.sprt = hypothesesEnMots(o.hypotheses);
    return r;
}

} // namespace

Erreur ouvrirRegistre(const OptionsTournoi &o, const Suite &suite, Ecriture &ecriture,
                      std::vector<Partie> &parties) {
    const Reglages ici = reglagesDe(o, suite);
    // Opened before it is read because opening takes the lock: no other referee can then add games
    // between the reading and the first write.
    if (Erreur e = ouvrirEcriture(o.sortie, ecriture)) return e;
    Registre registre;
    if (Erreur e = lireRegistre(o.sortie, registre)) return e;
    if (!registre.aReglages && registre.parties.empty())
        return ecrireLigne(ecriture, reglagesVersJson(ici));
    if (!registre.aReglages)
        return echec(langue::formater(_("%s does not say which tournament it belongs to (no "
                                        "settings line): choose another --sortie"),
                                      o.sortie.c_str()));
    const std::string d = difference(ici, registre.reglages, true);
    if (!d.empty())
        return echec(langue::formater(_("%s is the file of another tournament (%s): run it again "
                                        "with its settings, or choose another --sortie"),
                                      o.sortie.c_str(), d.c_str()));
    // Handed over only once the settings match; every earlier return leaves the caller's parties
    // as it was.
    parties = std::move(registre.parties);
    return {};
}

} // namespace arbitre
