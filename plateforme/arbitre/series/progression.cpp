/*
 * Carries each finished game from its record line to the display: recu parses the line, appends it
 * to the record file, then adds the game to memory, to the incidents and to the progress shown.
 * The pace counts the games received by this object alone, while the incidents also include those
 * the record file already held. The rewritten progress line goes to standard error, the lines per
 * game and the standings to standard output. A refused or lost game gives a warning and changes no
 * count.
 */
#include "series/progression.h"

#include "commun/processus.h"
#include "commun/texte.h"
#include "langue.h"
#include "plateau.h"
#include "rapports/classement.h"
#include "rapports/incidents.h"
#include "registres/enregistrement.h"

#include <cstdio>
#include <unistd.h>

namespace arbitre {

namespace {

// Rounds to the nearest second; from one hour up the seconds are dropped: 125 gives 2:05, 3725
// gives 1h02.
std::string duree(double secondes) {
    const long s = long(secondes + 0.5);
    char t[32];
    if (s >= 3600)
        snprintf(t, sizeof t, "%ldh%02ld", s / 3600, s / 60 % 60);
    else
        snprintf(t, sizeof t, "%ld:%02ld", s / 60, s % 60);
    return t;
}

// The pace of the games played this time, in games per second, and the time the rest should take
// at that pace ("?" before the first).
double rythme(const Progression &pr) {
    const double ecoule =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - pr.debut).count();
    // The clock may not have advanced yet, and a pace of 0 then avoids the division.
    return ecoule > 0 ? pr.faites / ecoule : 0;
}

std::string resteEstime(const Progression &pr) {
    const double r = rythme(pr);
    // With 100 games to play and 20 done in 40 s, the pace is 0.5 and the 80 left show as 2:40.
    return r > 0 ? duree((int(pr.aJouer.size()) - pr.faites) / r) : "?";
}

// The line of progress: games done, their pace, the time left, the forfeits and random moves.
void progres(const Progression &pr) {
    const std::string incidents = incidentsEnMots(pr.incidents);
    const int total = int(pr.aJouer.size());
    const std::string parSeconde = langue::nombre(rythme(pr), 1), reste = resteEstime(pr);
    const std::string ligne =
        incidents.empty() ? langue::formater(_("[%d/%d] %s games/s, %s left"), pr.faites, total,
                                             parSeconde.c_str(), reste.c_str())
                          : langue::formater(_("[%d/%d] %s games/s, %s left; %s"), pr.faites, total,
                                             parSeconde.c_str(), reste.c_str(), incidents.c_str());
    // Back to the start of the line and erase to its end, so a shorter text leaves nothing of a
    // longer one; no newline, so the next call overwrites it.
    fprintf(stderr, "\r\033[K%s", ligne.c_str());
    fflush(stderr);
}

// The standings so far, as at the end, with the progress line redrawn below them.
void rapporter(const Progression &pr) {
    // The progress line is erased first, or the standings would start after its text.
    if (pr.terminal) fprintf(stderr, "\r\033[K");
    printf("\n");
    ecrireClassement(stdout, pr.parties);
    if (pr.terminal) progres(pr);
}

void montrer(Progression &pr, const Partie &p) {
    // Counted before anything is shown, and even when silent: the line includes this game, and
    // recu tests faites for its reports.
    ++pr.faites;
    if (pr.silencieux) return;
    if (pr.terminal) {
        progres(pr);
        return;
    }
    // Yellow's score comes first; a result that is neither colour prints as a draw.
    const char *score = p.resultat == JAUNE ? "1-0" : p.resultat == ROUGE ? "0-1" : "1/2-1/2";
    std::string incidents;
    // VIDE as the forfeit's colour means that nobody forfeited.
    if (p.forfait.couleur != VIDE) {
        // The kind in the reader's words, or the record's own word for a kind not known here.
        const std::string genre = nomDuForfait(p.forfait.genre);
        incidents = langue::formater(_("%s forfeit by %s"),
                                     (genre.empty() ? p.forfait.mot() : genre).c_str(),
                                     nomCouleur(p.forfait.couleur));
    }
    for (uint8_t c : {uint8_t(JAUNE), uint8_t(ROUGE)})
        if (const int n = incidentsDe(p, c).auHasard)
            incidents += (incidents.empty() ? "" : ", ") +
                         langue::formater(langue::pluriel("%d move at random for %s",
                                                          "%d moves at random for %s", size_t(n)),
                                          n, nomCouleur(c));
    const int total = int(pr.aJouer.size());
    const std::string jaune = affichable(p.jaune), rouge = affichable(p.rouge),
                      reste = resteEstime(pr);
    const std::string ligne =
        incidents.empty()
            ? langue::formater(_("Game %d/%d: %s (yellow) - %s (red): %s; %s left"), pr.faites,
                               total, jaune.c_str(), rouge.c_str(), score, reste.c_str())
            : langue::formater(_("Game %d/%d: %s (yellow) - %s (red): %s (%s); %s left"), pr.faites,
                               total, jaune.c_str(), rouge.c_str(), score, incidents.c_str(),
                               reste.c_str());
    printf("%s\n", ligne.c_str());
    fflush(stdout);
}

} // namespace

Progression::Progression(const OptionsTournoi &o, Ecriture &registre,
                         const std::vector<Rencontre> &aJouer, std::vector<Partie> &parties)
    : o(o), registre(registre), aJouer(aJouer), parties(parties),
      terminal(terminalEnCouleurs(STDERR_FILENO)) {
    // Games from earlier runs enter the incidents but not faites, which would otherwise inflate
    // the pace.
    for (const Partie &p : parties) compter(p);
}

void Progression::compter(const Partie &p) {
    for (uint8_t c : {uint8_t(JAUNE), uint8_t(ROUGE)}) incidents += incidentsDe(p, c);
}

bool Progression::recu(size_t, const std::string &ligne) {
    Partie p;
    Erreur e = depuisJson(ligne, p);
    // The line is stored exactly as received, and only once it has parsed, so an unreadable one
    // never reaches the file.
    if (!e) e = ecrireLigne(registre, ligne);
    if (e) {
        avertirEnCours(e.raison);
        return false;
    }
    // Memory follows the file: after a failed write, the game is neither kept nor counted.
    parties.push_back(p);
    compter(p);
    montrer(*this, p);
    // The end's standings follow the last game: no report just before them.
    if (!silencieux && o.rapport > 0 && faites % o.rapport == 0 && faites < int(aJouer.size()))
        rapporter(*this);
    return true;
}

// The total shown still includes the refused game, so the count ends below it.
void Progression::refusee(size_t, const std::string &raison) {
    avertirEnCours(raison);
}

void Progression::perdue(size_t i) {
    // i is a position in aJouer, not the game's number, which is counted from 0 and shown from 1.
    const Rencontre &r = aJouer[i];
    avertirEnCours(langue::formater(_("game %d (%s - %s) did not finish"), r.numero + 1,
                                    r.noms[JAUNE].c_str(), r.noms[ROUGE].c_str()));
}

void avertirEnCours(const std::string &texte) {
    // progres leaves its line without a newline; this ends it, or the warning would follow on the
    // same line.
    fputc('\n', stderr);
    avertir(texte);
}

} // namespace arbitre
