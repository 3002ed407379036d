#include "series/tournoi.h"

#include "commun/processus.h"
#include "rapports/classement.h"
#include "series/calendrier.h"
#include "series/places.h"
#include "series/preparation.h"
#include "series/progression.h"
#include "series/sequentiel.h"
#include "series/sortie_csv.h"
#include "series/travailleurs.h"

#include <cstdio>

namespace arbitre {

namespace {

// The tournament's first line: its players, its games, those already played, its workers.
void annoncer(const OptionsTournoi &o, size_t total, size_t dejaFaites) {
    printf("Tournoi : %zu joueurs, %zu parties%s", o.joueurs.size(), total,
           o.tranches > 1
               ? (" (tranche " + std::to_string(o.tranche) + "/" + std::to_string(o.tranches) + ")")
                     .c_str()
               : "");
    if (dejaFaites) printf(", dont %zu déjà jouées dans %s", dejaFaites, o.sortie.c_str());
    printf(" ; %d à la fois.\n", o.jobs);
    fflush(stdout);
}

// After the games: what could not be played, then the interruption with the way to resume, or
// the standings (in text, and in CSV where asked).
Erreur conclure(const OptionsTournoi &o, size_t total, const Distribution &bilan,
                const Progression &progression, int sortieCsv) {
    const size_t aJouer = progression.aJouer.size(), dejaFaites = total - aJouer;
    if (bilan.erreur) avertir(bilan.erreur.raison);
    bool enEchec = bilan.echecs > 0;
    if (!bilan.interrompu && !bilan.arrete && bilan.distribuees < aJouer) {
        avertirEnCours(std::to_string(aJouer - bilan.distribuees) +
                       " parties n'ont pas pu être jouées (plus de travailleur)");
        enEchec = true;
    }
    if (progression.terminal && progression.faites > 0) fprintf(stderr, "\n");
    if (bilan.interrompu) {
        printf("\nTournoi interrompu : %d parties jouées cette fois, %zu sur %zu enregistrées dans "
               "%s.\nRelancez la même commande pour le reprendre.\n",
               progression.faites, dejaFaites + size_t(progression.faites), total,
               o.sortie.c_str());
        return interruption(signalRecu());
    }
    printf("\n");
    fflush(stdout);
    if (!o.csv.surSortieStandard()) ecrireClassement(stdout, progression.parties);
    rendreSortieCsv(sortieCsv);
    if (const Erreur e = ecrireCsv(o.csv, progression.parties))
        return echec(e.raison + " (les parties sont dans " + o.sortie +
                     " : arbitre classement le refera)");
    return enEchec ? echecDejaDit() : Erreur{};
}

} // namespace

Erreur tournoi(OptionsTournoi o) {
    if (const Erreur e = verifierSortiesCsv(o.csv, {o.sortie})) return echecUsage(e.raison);
    const int sortieCsv = reserverSortieCsv(o.csv);
    Preparatifs p;
    if (const Erreur e = preparer(o, p)) return e;
    if (o.sprt) return testerSprt(o, p);
    // The schedule, less the games the record file already holds; a pool of workers plays them,
    // and the harvest records each one as it comes back.
    const Calendrier calendrier =
        etablirCalendrier(o.joueurs, p.programmes, o.gauntlet, ouverturesDe(o, p.suite, o.parties),
                          o.tranche, o.tranches);
    const std::vector<Rencontre> aJouer = restantes(calendrier, p.parties);
    const size_t total = calendrier.rencontres.size();
    annoncer(o, total, total - aJouer.size());
    Places places(o, calendrier, aJouer);
    Progression progression(o, p.registre, aJouer, p.parties);
    const Distribution bilan = faireJouer(aJouer.size(), o.jobs, places, progression);
    faucherOrphelins();
    return conclure(o, total, bilan, progression, sortieCsv);
}

} // namespace arbitre
