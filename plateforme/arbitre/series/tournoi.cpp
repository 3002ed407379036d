#include "series/tournoi.h"

#include "series/joueurs_du_projet.h"

#include "commun/processus.h"
#include "commun/texte.h"
#include "partie/jeu.h"
#include "plateau.h"
#include "rapports/classement.h"
#include "registres/enregistrement.h"
#include "registres/registre.h"
#include "series/calendrier.h"
#include "series/travailleurs.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <poll.h>
#include <set>
#include <sstream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace arbitre {

namespace {

using Horloge = std::chrono::steady_clock;

std::string nomDeFichier(std::string s) {
    for (char &c : s)
        if (c == '/' || c == ' ') c = '_';
    return s;
}

// Whether a kept player's program ended, or closed its connection, since its last game. Such a
// seat is started again before its next game: that game is its own, and a forfeit for a process
// that was already gone would charge it for the one it left.
bool finiDepuis(const Siege &s) {
    pollfd fds[2] = {{s.pidfd, POLLIN, 0}, {s.fd, POLLRDHUP, 0}};
    if (poll(fds, 2, 0) <= 0) return false;
    return (fds[0].revents & POLLIN) || (fds[1].revents & (POLLHUP | POLLRDHUP | POLLERR));
}

// A worker's games. Without logs, each player's program is kept from game to game (a player
// keeps nothing between turns, so one process serves any number of games) and started again
// only after it misbehaved, or ended between games; with logs, each game starts its players
// afresh, their output in the game's own log.
struct Parties : Ouvrage {
    const OptionsTournoi &o;
    const Calendrier &calendrier;
    const std::vector<Rencontre> &aJouer;
    std::map<std::string, Siege> gardes; // by player and colour

    const Joueur &joueurDe(const std::string &nom) const {
        for (const Joueur &j : o.equipe)
            if (j.nom == nom) return j;
        return o.equipe.at(0); // never: every game of the schedule is between its players
    }

    Parties(const OptionsTournoi &o, const Calendrier &c, const std::vector<Rencontre> &r)
        : o(o), calendrier(c), aJouer(r) {}

    std::string jouer(size_t i, int interruption) override {
        const Rencontre &r = aJouer[i];
        int journal = VERS_NULLE_PART;
        if (!o.journaux.empty()) {
            const std::string chemin = o.journaux + "/" + std::to_string(r.numero + 1) + "-" +
                                       nomDeFichier(r.noms[JAUNE]) + "-" +
                                       nomDeFichier(r.noms[ROUGE]) + ".log";
            journal = open(chemin.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            if (journal < 0) return "!" + chemin + " : " + strerror(errno);
            ouvrirJournal(journal, r);
        }
        const Joueur *joueurs[3] = {nullptr, &joueurDe(r.noms[JAUNE]), &joueurDe(r.noms[ROUGE])};
        const Ouverture &ouverture = calendrier.ouvertures[size_t(r.ouverture)];
        Options options;
        for (uint8_t c : {uint8_t(JAUNE), uint8_t(ROUGE)}) {
            // A player's own clock takes the place of the common one.
            options.cadence[c] = joueurs[c]->cadence ? *joueurs[c]->cadence : o.cadence;
            options.temps[c] = options.cadence[c].active() && !o.tempsDonne ? 0 : o.temps;
        }
        options.hasardSansCoup = o.hasardSansCoup;
        options.graine = graineDePartie(o.graine, r.numero);
        options.evenement = o.evenement;
        Siege propres[3];
        Siege *sieges[3] = {};
        Narrateur silence;
        Partie p;
        bool lances = true;
        for (uint8_t c : {uint8_t(JAUNE), uint8_t(ROUGE)}) {
            Siege &s = journal >= 0 ? propres[c] : gardes[r.noms[c] + '\n' + nomCouleur(c)];
            sieges[c] = &s;
            if (s.enJeu() && finiDepuis(s)) arreter(s, 0);
            if (s.enJeu()) continue;
            Lancement l = lancementDe(*joueurs[c], o.bacASable, o.limites);
            l.destination = journal;
            if (journal >= 0) l.prefixe = std::string(nomCouleur(c)) + " | ";
            if (const Erreur e = lancer(l, s)) {
                p = partieNonJouee(r.noms, ouverture.depart, ouverture.coups, options, c,
                                   {GenreForfait::LANCEMENT, e.raison}, silence);
                lances = false;
                break;
            }
        }
        if (lances)
            p = jouerPartie(sieges, r.noms, ouverture.depart, ouverture.coups, options, silence,
                            interruption);
        for (uint8_t c : {uint8_t(JAUNE), uint8_t(ROUGE)}) {
            if (!sieges[c]) continue;
            Siege &s = *sieges[c];
            // A seat the game ended before greeting (its opponent never greeted the referee)
            // was told nothing and is charged nothing; its host waits for the welcome on a
            // timer of its own, so it is started afresh for its next game rather than kept.
            const bool garder = journal < 0 && s.accueilli && sainApres(p, c, s) &&
                                s.tempsUtilise < o.limites.processeurSecondes / 2.0;
            if (!garder) arreter(s, p.forfait.couleur == c || p.interrompue ? 0 : 2000);
        }
        if (journal >= 0) {
            fermerJournal(journal, p);
            close(journal);
        }
        if (!o.bacASable) faucherOrphelins(pidsGardes());
        return p.interrompue ? "" : versJson(p);
    }

    // A log opens with the game it is of, and says how its lines are told apart.
    void ouvrirJournal(int journal, const Rencontre &r) const {
        const Ouverture &jouee = calendrier.ouvertures[size_t(r.ouverture)];
        std::string ouverture;
        if (!o.fichierOuvertures.empty())
            ouverture =
                "Ouverture de " + affichable(o.fichierOuvertures) + " : " + ouvertureEnTexte(jouee);
        else {
            for (const Coup &c : jouee.coups)
                ouverture += " " + std::to_string(c.origine) + "-" + std::to_string(c.destination);
            ouverture =
                "Ouverture tirée par l'arbitre :" + (jouee.coups.empty() ? " aucune" : ouverture);
        }
        dprintf(journal,
                "Partie %d du tournoi : jaune = %s, rouge = %s\n%s\n"
                "Chaque ligne d'un joueur commence par sa couleur (« jaune | », « rouge | »).\n\n",
                r.numero + 1, r.noms[JAUNE].c_str(), r.noms[ROUGE].c_str(), ouverture.c_str());
    }

    // And ends with how the game ended.
    static void fermerJournal(int journal, const Partie &p) {
        std::string fin =
            "\nFin de la partie après " + std::to_string(p.coups.size()) + " coups : ";
        if (p.interrompue)
            fin += "interrompue";
        else if (p.resultat == VIDE)
            fin += "partie nulle";
        else
            fin += std::string("vainqueur ") + nomCouleur(uint8_t(p.resultat)) + " (" +
                   p.nom(uint8_t(p.resultat)) + ")";
        if (p.forfait.couleur != VIDE)
            fin += std::string(", forfait de ") + nomCouleur(p.forfait.couleur) + " : " +
                   p.forfait.detail;
        dprintf(journal, "%s\n", fin.c_str());
    }

    std::vector<pid_t> pidsGardes() const {
        std::vector<pid_t> pids;
        for (const auto &[nom, s] : gardes)
            if (!s.termine && s.pid > 0) pids.push_back(s.pid);
        return pids;
    }

    void finir() override {
        for (auto &[nom, s] : gardes) arreter(s, 0);
    }
};

std::string duree(double secondes) {
    const long s = long(secondes + 0.5);
    char t[32];
    if (s >= 3600)
        snprintf(t, sizeof t, "%ldh%02ld", s / 3600, s / 60 % 60);
    else
        snprintf(t, sizeof t, "%ld:%02ld", s / 60, s % 60);
    return t;
}

// Each game that comes back is appended to the record file at once, and the progress shown.
struct Enregistrement : Recolte {
    const OptionsTournoi &o;
    Ecriture &ecriture;
    const std::vector<Rencontre> &aJouer;
    std::vector<Partie> &parties;
    bool terminal;
    bool silencieux = false; // no line per game (a test prints its own)
    int faites = 0;
    Horloge::time_point debut = Horloge::now();

    Enregistrement(const OptionsTournoi &o, Ecriture &e, const std::vector<Rencontre> &r,
                   std::vector<Partie> &p)
        : o(o), ecriture(e), aJouer(r), parties(p), terminal(terminalEnCouleurs(STDERR_FILENO)) {}

    bool recu(size_t, const std::string &ligne) override {
        Partie p;
        Erreur e = depuisJson(ligne, p);
        if (!e) e = ecrireLigne(ecriture, ligne);
        if (e) {
            fprintf(stderr, "\narbitre : %s\n", e.raison.c_str());
            return false;
        }
        parties.push_back(p);
        montrer(p);
        // The end's standings follow the last game: no report just before them.
        if (!silencieux && o.rapport > 0 && faites % o.rapport == 0 && faites < int(aJouer.size()))
            rapporter();
        return true;
    }

    // The standings so far, as at the end, with the progress line redrawn below them.
    void rapporter() {
        if (terminal) fprintf(stderr, "\r\033[K");
        printf("\n");
        ecrireClassement(stdout, parties);
        if (terminal) progres();
    }

    void perdue(size_t i) override {
        const Rencontre &r = aJouer[i];
        fprintf(stderr, "\narbitre : la partie %d (%s - %s) n'a pas abouti\n", r.numero + 1,
                r.noms[JAUNE].c_str(), r.noms[ROUGE].c_str());
    }

    // On a terminal, one line of progress that each game rewrites.
    void progres() const {
        const int total = int(aJouer.size());
        const double ecoule = std::chrono::duration<double>(Horloge::now() - debut).count();
        const double rythme = ecoule > 0 ? faites / ecoule : 0;
        fprintf(stderr, "\r\033[K[%d/%d] %.1f parties/s, reste %s", faites, total, rythme,
                rythme > 0 ? duree((total - faites) / rythme).c_str() : "?");
        fflush(stderr);
    }

    void montrer(const Partie &p) {
        ++faites;
        const int total = int(aJouer.size());
        if (silencieux) return;
        if (terminal) {
            progres();
            return;
        }
        printf("Partie %d/%d : %s (jaune) - %s (rouge) : %s", faites, total,
               affichable(p.jaune).c_str(), affichable(p.rouge).c_str(),
               p.resultat == JAUNE   ? "1-0"
               : p.resultat == ROUGE ? "0-1"
                                     : "1/2-1/2");
        if (p.forfait.couleur != VIDE)
            printf(" (forfait %s de %s)", p.forfait.mot().c_str(), nomCouleur(p.forfait.couleur));
        printf("\n");
        fflush(stdout);
    }
};

// Without players named, the computer players of the referee's folder: it says where it took
// them from, and names those of the project that are not there (not built yet).
void prendreJoueursDuDossier(OptionsTournoi &o) {
    o.joueurs = joueursDuDossier();
    printf("Joueurs : les %zu programmes ia_* de %s\n", o.joueurs.size(),
           dossierDuProgramme().c_str());
    std::string manquants;
    int n = 0;
    std::istringstream projet(joueursDuProjet());
    for (std::string j; projet >> j;)
        if (std::find(o.joueurs.begin(), o.joueurs.end(), j) == o.joueurs.end()) {
            manquants += (n++ ? ", " : "") + j;
        }
    if (n)
        fprintf(stderr,
                "arbitre : %d joueur(s) du projet absent(s) de %s : %s (construisez-les : make "
                "test, ou cmake --build build)\n",
                n, dossierDuProgramme().c_str(), manquants.c_str());
}

// The players, once each, the gauntlet's first; their programs by name.
Erreur choisirJoueurs(OptionsTournoi &o, std::map<std::string, std::string> &programmes) {
    if (const Erreur e = nommerJoueurs(o)) return e;
    // Every player is found before any game: a missing one stops the tournament at once.
    for (Joueur &j : o.equipe) {
        if (const Erreur e = preparerJoueur(j)) return e;
        programmes[j.nom] = j.chemin;
    }
    return {};
}

std::string hypothesesEnMots(const Hypotheses &h) {
    char t[128];
    snprintf(t, sizeof t, "elo0 %g, elo1 %g, alpha %g, beta %g", h.elo0, h.elo1, h.alpha, h.beta);
    return t;
}

// The record file, locked for this referee alone: a new one starts with the tournament's
// settings; an existing one must hold the same, and its games are those already played.
Erreur ouvrirRegistre(const OptionsTournoi &o, const Suite &suite, Ecriture &ecriture,
                      std::vector<Partie> &parties) {
    Reglages ici;
    ici.joueurs = o.joueurs;
    for (const Joueur &j : o.equipe)
        if (!joueurSimple(j)) ici.configurations.push_back(j);
    ici.gauntlet = o.gauntlet;
    ici.parties = o.parties;
    ici.plis = o.fichierOuvertures.empty() ? o.plis : 0;
    if (!o.fichierOuvertures.empty()) {
        ici.ouvertures = o.fichierOuvertures;
        ici.empreinte = enHexadecimal(suite.empreinte);
        ici.melanger = o.melanger;
    }
    ici.graine = o.graine;
    ici.temps = o.temps;
    if (o.cadence.active()) ici.cadence = ecrireCadence(o.cadence);
    ici.hasardSansCoup = o.hasardSansCoup;
    ici.memoireMio = o.limites.memoireMio;
    ici.tranche = o.tranche;
    ici.tranches = o.tranches;
    ici.evenement = o.evenement;
    if (o.sprt) ici.sprt = hypothesesEnMots(o.hypotheses);
    if (Erreur e = ouvrirEcriture(o.sortie, ecriture)) return e;
    Registre registre;
    if (Erreur e = lireRegistre(o.sortie, registre)) return e;
    if (!registre.aReglages && registre.parties.empty())
        return ecrireLigne(ecriture, reglagesVersJson(ici));
    if (!registre.aReglages)
        return echec(o.sortie + " ne dit pas de quel tournoi il est (pas de ligne de réglages) : "
                                "choisissez un autre --sortie");
    const std::string d = difference(ici, registre.reglages, true);
    if (!d.empty())
        return echec(o.sortie + " est le fichier d'un autre tournoi (" + d +
                     ") : relancez avec ses réglages, ou choisissez un autre --sortie");
    parties = std::move(registre.parties);
    return {};
}

// The first `parties` openings of the series: drawn, or from the suite.
std::vector<Ouverture> ouverturesDe(const OptionsTournoi &o, const Suite &suite, int parties) {
    if (o.fichierOuvertures.empty()) return ouverturesTirees(parties, o.plis, o.graine);
    return ouverturesDeSuite(suite.ouvertures, parties, o.melanger, o.graine);
}

// A test of the first player against the second: pairs of games on one opening, a few at a time,
// until the ratio crosses a bound (or the most pairs allowed are played). The file holds its
// settings and games like a tournament's, so that it resumes the same way.

int testerSprt(const OptionsTournoi &o, const Suite &suite,
               const std::map<std::string, std::string> &programmes, Ecriture &ecriture,
               std::vector<Partie> &parties) {
    const std::string &premier = o.joueurs[0];
    printf("SPRT : %s contre %s (%s)\n", affichable(premier).c_str(),
           affichable(o.joueurs[1]).c_str(), hypothesesEnMots(o.hypotheses).c_str());
    // Each round plays a few pairs per worker, so that the test stops soon after it can.
    const int parRonde = std::max(2, 2 * o.jobs);
    int ouvertures = int(compterPaires(parties, premier, o.joueurs[1]).paires());
    Bilan5 b;
    for (;;) {
        const Pentanomial p = compterPaires(parties, premier, o.joueurs[1]);
        b = evaluerSprt(p, o.hypotheses);
        if (p.paires() > 0) printf("%s\n", decrireSprt(p, b).c_str());
        fflush(stdout);
        if (b.decision != 0 || ouvertures >= o.parties) break;
        ouvertures = std::min(o.parties, ouvertures + parRonde);
        const Calendrier calendrier =
            etablirCalendrier(o.joueurs, programmes, "", ouverturesDe(o, suite, ouvertures), 1, 1);
        const std::vector<Rencontre> aJouer = restantes(calendrier, parties);
        Parties ouvrage(o, calendrier, aJouer);
        Enregistrement recolte(o, ecriture, aJouer, parties);
        recolte.terminal = false;
        recolte.silencieux = true;
        const Bilan bilan = faireJouer(aJouer.size(), o.jobs, ouvrage, recolte);
        faucherOrphelins();
        if (bilan.interrompu) {
            fermerEcriture(ecriture);
            printf("\nSPRT interrompu : relancez la même commande pour le reprendre.\n");
            return 128 + signalRecu();
        }
        if (bilan.echecs) {
            fermerEcriture(ecriture);
            return 1;
        }
    }
    fermerEcriture(ecriture);
    if (b.decision > 0)
        printf("H1 acceptée : %s est plus fort (au moins %g Elo).\n", affichable(premier).c_str(),
               o.hypotheses.elo1);
    else if (b.decision < 0)
        printf("H0 acceptée : %s n'est pas plus fort de %g Elo.\n", affichable(premier).c_str(),
               o.hypotheses.elo1);
    else
        printf("Aucune conclusion après %d paires (--parties).\n", ouvertures);
    return 0;
}

} // namespace

Erreur nommerJoueurs(OptionsTournoi &o) {
    std::vector<Joueur> fichier;
    if (!o.fichierJoueurs.empty())
        if (Erreur e = lireFichierJoueurs(o.fichierJoueurs, fichier)) return e;
    if (o.joueurs.empty() && fichier.empty()) prendreJoueursDuDossier(o);
    std::vector<Joueur> equipe;
    // A test takes the two players of its command line, or else those of the file.
    if (!(o.sprt && !o.joueurs.empty()))
        for (const Joueur &j : fichier)
            if (Erreur e = ajouterJoueur(equipe, j)) return e;
    if (Erreur e = choisirJoueurs(o.joueurs, fichier, equipe)) return e;
    if (!o.gauntlet.empty()) {
        // The gauntlet is one of the players by its name, or a player of its own, put first.
        std::vector<Joueur> seul;
        bool present = false;
        for (const Joueur &j : equipe) present = present || j.nom == o.gauntlet;
        if (!present) {
            if (Erreur e = choisirJoueurs({o.gauntlet}, fichier, seul)) return e;
            for (const Joueur &j : equipe)
                if (Erreur e = ajouterJoueur(seul, j)) return e;
            equipe = std::move(seul);
            o.gauntlet = equipe[0].nom;
        }
    }
    if (equipe.size() < 2) return echec("il faut au moins deux joueurs pour un tournoi");
    if (o.sprt && !o.gauntlet.empty()) {
        // A test inside a gauntlet: its first player is the gauntlet's.
        if (equipe.size() != 2)
            return echec("--elo0 et --elo1 vont avec un --gauntlet de deux joueurs, par exemple : "
                         "arbitre tournoi --gauntlet A B --elo0 0 --elo1 10");
        if (equipe[0].nom != o.gauntlet) std::swap(equipe[0], equipe[1]);
    }
    if (o.sprt && equipe.size() != 2)
        return echec("un test oppose deux joueurs, pas " + std::to_string(equipe.size()) +
                     " : nommez A et B");
    o.equipe = std::move(equipe);
    o.joueurs.clear();
    for (const Joueur &j : o.equipe) o.joueurs.push_back(j.nom);
    return {};
}

std::vector<std::string> joueursDuDossier() {
    std::vector<std::string> noms;
    const std::string dossier = dossierDuProgramme();
    if (DIR *d = opendir(dossier.c_str())) {
        while (dirent *e = readdir(d)) {
            const std::string nom = e->d_name;
            const std::string chemin = dossier + "/" + nom;
            if (nom.rfind("ia_", 0) == 0 && access(chemin.c_str(), X_OK) == 0) noms.push_back(nom);
        }
        closedir(d);
    }
    std::sort(noms.begin(), noms.end());
    return noms;
}

// With a CSV table on standard output, that output carries the CSV alone: until the end,
// standard output is standard error, so that nothing else the tournament prints (players found,
// progress, reports, standings in text) can reach the CSV. Returns the CSV's descriptor, or -1.
int reserverSortieCsv(const SortiesCsv &csv) {
    if (!csv.surSortieStandard()) return -1;
    fflush(stdout);
    const int fd = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
    if (fd >= 0) dup2(STDERR_FILENO, STDOUT_FILENO);
    return fd;
}

void rendreSortieCsv(int fd) {
    if (fd < 0) return;
    fflush(stdout);
    dup2(fd, STDOUT_FILENO);
    close(fd);
}

int tournoi(OptionsTournoi o) {
    if (const Erreur e = verifierSortiesCsv(o.csv, {o.sortie})) {
        fprintf(stderr, "arbitre : %s\n", e.raison.c_str());
        return 2;
    }
    const int sortieCsv = reserverSortieCsv(o.csv);
    std::map<std::string, std::string> programmes;
    if (const Erreur e = choisirJoueurs(o, programmes)) {
        fprintf(stderr, "arbitre : %s\n", e.raison.c_str());
        return 2;
    }
    if (!o.journaux.empty() && mkdir(o.journaux.c_str(), 0755) != 0 && errno != EEXIST) {
        fprintf(stderr, "arbitre : %s : %s\n", o.journaux.c_str(), strerror(errno));
        return 1;
    }
    if (o.jobs <= 0) o.jobs = int(std::max(1u, std::thread::hardware_concurrency()));
    if (o.bacASable) o.bacASable = bacASableDisponible();

    // A suite is read, and every opening of it checked, before anything is written or played.
    Suite suite;
    if (!o.fichierOuvertures.empty()) {
        if (const Erreur e = lireSuite(o.fichierOuvertures, suite)) {
            fprintf(stderr, "arbitre : %s\n", e.raison.c_str());
            return 2;
        }
        if (o.parties == 0) o.parties = int(suite.ouvertures.size());
    }
    Ecriture ecriture;
    std::vector<Partie> parties;
    if (const Erreur e = ouvrirRegistre(o, suite, ecriture, parties)) {
        fprintf(stderr, "arbitre : %s\n", e.raison.c_str());
        fermerEcriture(ecriture);
        return 1;
    }
    devenirFaucheur();
    if (o.sprt) return testerSprt(o, suite, programmes, ecriture, parties);
    const Calendrier calendrier =
        etablirCalendrier(o.joueurs, programmes, o.gauntlet, ouverturesDe(o, suite, o.parties),
                          o.tranche, o.tranches);
    const std::vector<Rencontre> aJouer = restantes(calendrier, parties);
    const size_t total = calendrier.rencontres.size();
    const size_t dejaFaites = total - aJouer.size();
    printf("Tournoi : %zu joueurs, %zu parties%s", o.joueurs.size(), total,
           o.tranches > 1
               ? (" (tranche " + std::to_string(o.tranche) + "/" + std::to_string(o.tranches) + ")")
                     .c_str()
               : "");
    if (dejaFaites) printf(", dont %zu déjà jouées dans %s", dejaFaites, o.sortie.c_str());
    printf(" ; %d à la fois.\n", o.jobs);
    fflush(stdout);

    Parties ouvrage(o, calendrier, aJouer);
    Enregistrement recolte(o, ecriture, aJouer, parties);
    const Bilan bilan = faireJouer(aJouer.size(), o.jobs, ouvrage, recolte);
    fermerEcriture(ecriture);
    faucherOrphelins();
    int echecs = bilan.echecs;
    if (!bilan.interrompu && !bilan.arrete && bilan.distribuees < aJouer.size()) {
        fprintf(stderr, "\narbitre : %zu parties n'ont pas pu être jouées (plus de travailleur)\n",
                aJouer.size() - bilan.distribuees);
        ++echecs;
    }
    if (recolte.terminal && recolte.faites > 0) fprintf(stderr, "\n");
    if (bilan.interrompu) {
        printf("\nTournoi interrompu : %d parties jouées cette fois, %zu sur %zu enregistrées dans "
               "%s.\nRelancez la même commande pour le reprendre.\n",
               recolte.faites, dejaFaites + size_t(recolte.faites), total, o.sortie.c_str());
        return 128 + signalRecu();
    }
    printf("\n");
    fflush(stdout);
    if (!o.csv.surSortieStandard()) ecrireClassement(stdout, parties);
    rendreSortieCsv(sortieCsv);
    if (const Erreur e = ecrireCsv(o.csv, parties)) {
        fprintf(stderr, "arbitre : %s (les parties sont dans %s : arbitre classement le refera)\n",
                e.raison.c_str(), o.sortie.c_str());
        return 1;
    }
    return echecs ? 1 : 0;
}

} // namespace arbitre
