#include "series/sequentiel.h"

#include "commun/processus.h"
#include "commun/texte.h"
#include "rapports/incidents.h"
#include "series/calendrier.h"
#include "series/places.h"
#include "series/progression.h"
#include "series/sprt.h"
#include "series/travailleurs.h"

#include <algorithm>
#include <cstdio>

namespace arbitre {

namespace {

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
        printf("\nSPRT interrompu : relancez la même commande pour le reprendre.\n");
        return interruption(signalRecu());
    }
    if (bilan.erreur) return bilan.erreur;
    return bilan.echecs ? echecDejaDit() : Erreur{};
}

void conclure(const OptionsTournoi &o, const EtatSprt &b, int paires) {
    const std::string premier = affichable(o.joueurs[0]);
    if (b.decision > 0)
        printf("H1 acceptée : %s est plus fort (au moins %g Elo).\n", premier.c_str(),
               o.hypotheses.elo1);
    else if (b.decision < 0)
        printf("H0 acceptée : %s n'est pas plus fort de %g Elo.\n", premier.c_str(),
               o.hypotheses.elo1);
    else
        printf("Aucune conclusion après %d paires (--parties).\n", paires);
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
            ligne += " ; " + affichable(*nom) + " : " + mots;
    }
    return ligne;
}

} // namespace

Erreur testerSprt(const OptionsTournoi &o, Preparatifs &p) {
    const std::string &premier = o.joueurs[0], &second = o.joueurs[1];
    printf("SPRT : %s contre %s (%s)\n", affichable(premier).c_str(), affichable(second).c_str(),
           hypothesesEnMots(o.hypotheses).c_str());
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
