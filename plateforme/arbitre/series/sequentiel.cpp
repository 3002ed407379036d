#include "series/sequentiel.h"

#include "commun/processus.h"
#include "commun/texte.h"
#include "langue.h"
#include "rapports/incidents.h"
#include "series/calendrier.h"
#include "series/places.h"
#include "series/progression.h"
#include "series/sprt.h"
#include "series/travailleurs.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace arbitre {

namespace {

// A number as "%g" writes it, with the reader's decimal separator.
std::string enMots(double x) {
    char t[32];
    snprintf(t, sizeof t, "%g", x);
    const char *point = std::strchr(t, '.');
    if (!point || std::strpbrk(t, "eEin")) return t;
    return langue::nombre(x, int(std::strlen(point + 1)));
}

// One round: the pairs of the first `ouvertures` openings not played yet, each game recorded.
Erreur jouerRonde(const OptionsTournoi &o, Preparatifs &p, int ouvertures) {
    const Calendrier calendrier =
        etablirCalendrier(o.joueurs, p.programmes, "", ouverturesDe(o, p.suite, ouvertures), 1, 1);
    const std::vector<Rencontre> aJouer = restantes(calendrier, p.parties);
    Places places(o, calendrier, aJouer);
    Progression progression(o, p.registre, aJouer, p.parties);
    progression.terminal = false;
    progression.silencieux = true;
    const Distribution bilan = faireJouer(aJouer.size(), o.jobs, places, progression);
    faucherOrphelins();
    if (bilan.interrompu) {
        printf("\n%s\n", _("SPRT interrupted: run the same command again to resume it."));
        return interruption(signalRecu());
    }
    if (bilan.erreur) return bilan.erreur;
    return bilan.echecs ? echecDejaDit() : Erreur{};
}

void conclure(const OptionsTournoi &o, const EtatSprt &b, int paires) {
    const std::string premier = affichable(o.joueurs[0]);
    const std::string elo1 = enMots(o.hypotheses.elo1);
    std::string verdict;
    if (b.decision > 0)
        verdict = langue::formater(_("H1 accepted: %s is stronger (by at least %s Elo)."),
                                   premier.c_str(), elo1.c_str());
    else if (b.decision < 0)
        verdict = langue::formater(_("H0 accepted: %s is not stronger by %s Elo."), premier.c_str(),
                                   elo1.c_str());
    else
        verdict = langue::formater(langue::pluriel("No conclusion after %d pair (--parties).",
                                                   "No conclusion after %d pairs (--parties).",
                                                   size_t(paires)),
                                   paires);
    printf("%s\n", verdict.c_str());
}

// The test's line: its state, then what went wrong for each player (forfeits by kind, moves drawn
// at random for it), which the pairs' scores include without saying.
std::string ligneSprt(const std::vector<Partie> &parties, const std::string &premier,
                      const std::string &second, const Pentanomial &paires, const EtatSprt &b) {
    std::string ligne = decrireSprt(paires, b);
    for (const std::string *nom : {&premier, &second}) {
        Incidents siens;
        for (const Partie &p : parties)
            for (uint8_t c : {uint8_t(JAUNE), uint8_t(ROUGE)})
                if (p.nom(c) == *nom) siens += incidentsDe(p, c);
        if (const std::string mots = incidentsEnMots(siens); !mots.empty())
            ligne = langue::formater(_("%s; %s: %s"), ligne.c_str(), affichable(*nom).c_str(),
                                     mots.c_str());
    }
    return ligne;
}

} // namespace

Erreur testerSprt(const OptionsTournoi &o, Preparatifs &p) {
    const std::string &premier = o.joueurs[0], &second = o.joueurs[1];
    // The hypotheses in the settings' own words, as the record file keeps them.
    printf("%s\n",
           langue::formater(_("SPRT: %s against %s (%s)"), affichable(premier).c_str(),
                            affichable(second).c_str(), hypothesesEnMots(o.hypotheses).c_str())
               .c_str());
    // Each round plays a few pairs per worker, so that the test stops soon after it can.
    const int parRonde = std::max(2, 2 * o.jobs);
    int ouvertures = int(compterPaires(p.parties, premier, second).paires());
    EtatSprt b;
    for (;;) {
        const Pentanomial paires = compterPaires(p.parties, premier, second);
        b = evaluerSprt(paires, o.hypotheses);
        if (paires.paires() > 0)
            printf("%s\n", ligneSprt(p.parties, premier, second, paires, b).c_str());
        fflush(stdout);
        if (b.decision != 0 || ouvertures >= o.parties) break;
        ouvertures = std::min(o.parties, ouvertures + parRonde);
        if (const Erreur e = jouerRonde(o, p, ouvertures)) return e;
    }
    conclure(o, b, ouvertures);
    return {};
}

} // namespace arbitre
