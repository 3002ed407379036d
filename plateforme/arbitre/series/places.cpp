#include "series/places.h"

#include "commun/fichiers.h"
#include "commun/processus.h"
#include "commun/texte.h"
#include "partie/jeu.h"
#include "plateau.h"
#include "registres/enregistrement.h"
#include "series/journal.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace arbitre {

namespace {

// Whether a kept player's program ended, or closed its connection, since its last game. Such a
// seat is started again before its next game: that game is its own, and a forfeit for a process
// that was already gone would charge it for the one it left.
bool finiDepuis(const Siege &s) {
    pollfd fds[2] = {{s.pidfd, POLLIN, 0}, {s.fd, POLLRDHUP, 0}};
    if (poll(fds, 2, 0) <= 0) return false;
    return (fds[0].revents & POLLIN) || (fds[1].revents & (POLLHUP | POLLRDHUP | POLLERR));
}

const Joueur &joueurDe(const OptionsTournoi &o, const std::string &nom) {
    for (const Joueur &j : o.equipe)
        if (j.nom == nom) return j;
    return o.equipe.at(0); // never: every game of the schedule is between its players
}

ConduitePartie optionsDe(const OptionsTournoi &o, const Rencontre &r,
                         const Joueur *const joueurs[3]) {
    ConduitePartie options;
    for (uint8_t c : {uint8_t(JAUNE), uint8_t(ROUGE)}) {
        // A player's own clock takes the place of the common one.
        options.cadence[c] = joueurs[c]->cadence ? *joueurs[c]->cadence : o.cadence;
        options.temps[c] = options.cadence[c].active() && !o.tempsDonne ? 0 : o.temps;
    }
    options.hasardSansCoup = o.hasardSansCoup;
    options.graine = graineDePartie(o.graine, r.numero);
    options.evenement = o.evenement;
    return options;
}

// A player's seat for the game: the one kept from its last game while its program is still
// there, else started now (its output, after its colour, in the game's log when there is one;
// else its error output alone in the player's own log, when there is one).
Erreur asseoir(const OptionsTournoi &o, Siege &s, const Joueur &joueur, uint8_t c, int journal,
               int journalDuJoueur) {
    if (s.enJeu() && finiDepuis(s)) arreter(s, 0);
    if (s.enJeu()) return {};
    Lancement l = lancementDe(joueur, o.bacASable, o.limites);
    l.destination = journal;
    if (journal < 0) l.journalErreurs = journalDuJoueur;
    if (journal >= 0 || journalDuJoueur >= 0) l.prefixe = std::string(nomCouleur(c)) + " | ";
    return lancer(l, s);
}

// After the game, a seat is kept for the next one or stopped: at once when it forfeited or the
// game was interrupted, else with time to end on its own.
void lever(const OptionsTournoi &o, Siege &s, const Partie &p, uint8_t c, bool avecJournal) {
    // A seat the game ended before greeting (its opponent never greeted the referee) was told
    // nothing and is charged nothing; its host waits for the welcome on a timer of its own, so
    // it is started afresh for its next game rather than kept.
    const bool garder = !avecJournal && s.accueilli && sainApres(p, c, s) &&
                        s.tempsUtilise < o.limites.processeurSecondes / 2.0;
    if (!garder) arreter(s, p.forfait.couleur == c || p.interrompue ? 0 : 2000);
}

std::vector<pid_t> pidsGardes(const std::map<std::string, Siege> &gardes) {
    std::vector<pid_t> pids;
    for (const auto &[nom, s] : gardes)
        if (!s.termine && s.pid > 0) pids.push_back(s.pid);
    return pids;
}

} // namespace

std::string Places::jouer(size_t i, const std::string &, int interruption) {
    const Rencontre &r = aJouer[i];
    return jouerRencontre(r, calendrier.ouvertures[size_t(r.ouverture)], interruption);
}

std::string Places::jouerRencontre(const Rencontre &r, const Ouverture &ouverture,
                                   int interruption) {
    int journal = VERS_NULLE_PART; // without a log, the players' output goes nowhere
    if (!o.journaux.empty())
        if (const Erreur e = ouvrirJournal(o, r, ouverture, journal)) return "!" + e.raison;
    const Joueur *joueurs[3] = {nullptr, &joueurDe(o, r.noms[JAUNE]), &joueurDe(o, r.noms[ROUGE])};
    const ConduitePartie options = optionsDe(o, r, joueurs);
    Siege propres[3];
    Siege *sieges[3] = {};
    Narrateur silence;
    Partie p;
    bool assis = true;
    for (uint8_t c : {uint8_t(JAUNE), uint8_t(ROUGE)}) {
        const std::string cle = r.noms[c] + '\n' + nomCouleur(c);
        sieges[c] = journal >= 0 ? &propres[c] : &gardes[cle];
        const int sien = journal >= 0 ? -1 : journalDuJoueur(cle, r.noms[c]);
        if (const Erreur e = asseoir(o, *sieges[c], *joueurs[c], c, journal, sien)) {
            // A player that cannot be started loses the game before it begins.
            p = partieNonJouee(r.noms, ouverture.depart, ouverture.coups, options, c,
                               {GenreForfait::LANCEMENT, e.raison}, silence);
            assis = false;
            break;
        }
    }
    if (assis)
        p = jouerPartie(sieges, r.noms, ouverture.depart, ouverture.coups, options, silence,
                        interruption);
    for (uint8_t c : {uint8_t(JAUNE), uint8_t(ROUGE)})
        if (sieges[c]) lever(o, *sieges[c], p, c, journal >= 0);
    if (journal >= 0) fermerJournal(journal, p);
    ++parties;
    if (journal < 0)
        for (uint8_t c : {uint8_t(JAUNE), uint8_t(ROUGE)})
            servis[r.noms[c] + '\n' + nomCouleur(c)] = parties;
    while (gardes.size() > gardesMax && !servis.empty()) { // the seat idle the longest stops
        auto plusVieux = servis.begin();
        for (auto it = servis.begin(); it != servis.end(); ++it)
            if (it->second < plusVieux->second) plusVieux = it;
        arreter(gardes[plusVieux->first], 0);
        gardes.erase(plusVieux->first);
        if (const auto j = journauxOuverts.find(plusVieux->first); j != journauxOuverts.end()) {
            close(j->second);
            journauxOuverts.erase(j);
        }
        servis.erase(plusVieux);
    }
    if (!o.bacASable) faucherOrphelins(pidsGardes(gardes));
    return p.interrompue ? "" : versJson(p);
}

void Places::finir() {
    for (auto &[nom, s] : gardes) arreter(s, 0);
    for (auto &[cle, fd] : journauxOuverts) close(fd);
    journauxOuverts.clear();
}

int Places::journalDuJoueur(const std::string &cle, const std::string &nom) {
    if (journauxDesJoueurs.empty()) return -1;
    auto j = journauxOuverts.find(cle);
    if (j == journauxOuverts.end()) {
        const std::string chemin = journauxDesJoueurs + "/" + nom + ".log";
        const int fd =
            open(chemin.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
        if (fd < 0) return VERS_NULLE_PART;
        j = journauxOuverts.emplace(cle, fd).first;
    }
    // A log kept for days keeps its last JOURNAL_GARDE bytes once it has grown past
    // JOURNAL_MAX (O_APPEND: the writes go on at its new end).
    struct stat etat;
    if (fstat(j->second, &etat) == 0 && etat.st_size > JOURNAL_MAX) {
        std::string fin(JOURNAL_GARDE, '\0');
        const ssize_t lu = pread(j->second, fin.data(), fin.size(), etat.st_size - JOURNAL_GARDE);
        if (lu > 0 && ftruncate(j->second, 0) == 0)
            ecrireTout(j->second, fin.substr(0, size_t(lu)));
    }
    return j->second;
}

} // namespace arbitre
