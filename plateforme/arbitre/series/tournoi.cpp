/*
 * Takes a tournament from its options to its standings. The entry point checks the outputs,
 * prepares the players and the record, then either passes everything to the sequential test or
 * builds the schedule and plays what the record lacks on a pool of workers. The progression object
 * gathers the results in the referee while the pool runs, and the closing step reads it together
 * with the pool's tally to choose between a resume message, the standings and an error.
 */
#include "series/tournoi.h"

#include "commun/processus.h"
#include "langue.h"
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
    std::string ligne =
        o.tranches > 1
            ? langue::formater(_("Tournament: %zu players, %zu games (slice %d/%d)"),
                               o.joueurs.size(), total, o.tranche, o.tranches)
            : langue::formater(_("Tournament: %zu players, %zu games"), o.joueurs.size(), total);
    // The line grows by wrapping itself: "Tournament: 4 players, 12 games" becomes "..., of which
    // 5 already played in tournoi.jsonl", then "...; 8 at a time."
    if (dejaFaites)
        ligne = langue::formater(_("%s, of which %zu already played in %s"), ligne.c_str(),
                                 dejaFaites, o.sortie.c_str());
    printf("%s\n", langue::formater(_("%s; %d at a time."), ligne.c_str(), o.jobs).c_str());
    fflush(stdout);
}

// After the games: what could not be played, then the interruption with the way to resume, or
// the standings (in text, and in CSV where asked).
Erreur conclure(const OptionsTournoi &o, size_t total, const Distribution &bilan,
                const Progression &progression, int sortieCsv) {
    const size_t aJouer = progression.aJouer.size(), dejaFaites = total - aJouer;
    if (bilan.erreur) avertir(bilan.erreur.raison);
    bool enEchec = bilan.echecs > 0;
    // Workers that die are not replaced in a tournament, so the pool can run dry with games left:
    // 40 to play and 25 handed out gives 15 here. After an interruption or a stop on an error,
    // leftovers are expected and not reported.
    if (!bilan.interrompu && !bilan.arrete && bilan.distribuees < aJouer) {
        avertirEnCours(langue::formater(_("%zu games could not be played (no worker left)"),
                                        aJouer - bilan.distribuees));
        enEchec = true;
    }
    if (progression.terminal && progression.faites > 0) fprintf(stderr, "\n");
    if (bilan.interrompu) {
        // With 100 games, 60 of them recorded earlier and 10 played now, this says 10 played and
        // 70 of 100 recorded.
        printf("\n%s\n",
               langue::formater(_("Tournament interrupted: %d games played this time, %zu "
                                  "of %zu recorded in %s.\nRun the same command again "
                                  "to resume it."),
                                progression.faites, dejaFaites + size_t(progression.faites), total,
                                o.sortie.c_str())
                   .c_str());
        return interruption(signalRecu());
    }
    printf("\n");
    fflush(stdout);
    // The text table would mix with the CSV if both went to standard output.
    if (!o.csv.surSortieStandard()) ecrireClassement(stdout, progression.parties);
    rendreSortieCsv(sortieCsv);
    if (const Erreur e = ecrireCsv(o.csv, progression.parties))
        return echec(langue::formater(_("%s (the games are in %s: arbitre classement will make "
                                        "it again)"),
                                      e.raison.c_str(), o.sortie.c_str()));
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
    // The pool knows a game only by its index in aJouer, not in the schedule, so both objects must
    // receive this same list.
    Places places(o, calendrier, aJouer);
    Progression progression(o, p.registre, aJouer, p.parties);
    // Workers are forks with their own copy of places; only progression, called in the referee,
    // keeps what comes back.
    const Distribution bilan = faireJouer(aJouer.size(), o.jobs, places, progression);
    faucherOrphelins();
    return conclure(o, total, bilan, progression, sortieCsv);
}

} // namespace arbitre
