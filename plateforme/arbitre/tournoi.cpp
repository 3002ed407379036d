/*
 * Plays a round robin or a gauntlet between computer players and prints the standings. The referee
 * numbers the whole schedule, drops the games already in the record file, then forks workers that
 * each share a socket pair with it. It sends a worker the index of a game and gets back one line
 * of JSON, which it appends to the file before counting the game. Workers inherit the game list
 * and the openings through the fork, so both must be complete before the first one starts. Since
 * only the referee writes the record file, an interrupted tournament resumes from that file alone.
 */
#include "tournoi.h"

#include "classement.h"
#include "enregistrement.h"
#include "partie.h"
#include "plateau.h"
#include "processus.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <poll.h>
#include <random>
#include <set>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace arbitre {

namespace {

using Horloge = std::chrono::steady_clock;

// One game of the schedule.
struct Rencontre {
    // Counted over all shares, so log names and game seeds stay the same whether the game is
    // played in a share, in a resumed run or in one go.
    int numero; // place in the whole schedule, from 0
    // Indexed by colour, as programmes is; slot 0 stays empty.
    std::string noms[3];
    std::string programmes[3];
    int ouverture; // opening number, from 0
};

// An opening: plis random legal moves from the start, drawn from the seed and the opening number
// alone, so that every pair plays the same openings and a rerun draws them again.
std::vector<Coup> tirerOuverture(uint64_t graine, int numero, int plis) {
    // Unsigned arithmetic, so a large seed wraps instead of overflowing. Seed 1 and opening 2 give
    // 1000005.
    std::mt19937_64 hasard(graine * 1000003u + uint64_t(numero));
    std::vector<Coup> coups;
    Position p = plateau::POSITION_DEPART;
    for (int i = 0; i < plis; ++i) {
        const ListeCoups l = getCoupsLegaux(p);
        // A position without legal moves ends the opening early, so the list may hold fewer than
        // plis moves; with plis at 0 it is empty.
        if (l.nombre == 0) break;
        const Coup c = l.coups[hasard() % uint64_t(l.nombre)];
        coups.push_back(c);
        p = jouerCoup(p, c.origine, c.destination);
    }
    return coups;
}

// What identifies a game in the record file: its players by colour and its opening.
std::string cle(const std::string &jaune, const std::string &rouge, const std::vector<Coup> &ouv) {
    // Two openings with the same moves give the same key, so a key may stand for several games of
    // the schedule.
    std::string k = jaune + '\n' + rouge + '\n';
    for (const Coup &c : ouv)
        k += std::to_string(c.origine) + '-' + std::to_string(c.destination) + ' ';
    return k;
}

// The folder that holds the running executable, wherever it was started from, or "." when the link
// cannot be read. readlink adds no final zero, hence the byte kept back for it.
std::string dossierDuProgramme() {
    char chemin[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", chemin, sizeof chemin - 1);
    if (n <= 0) return ".";
    chemin[n] = 0;
    std::string s(chemin);
    return s.substr(0, s.rfind('/'));
}

// A player may be named by its path; without its slashes the name stays a single component of the
// log's file name: "/tmp/a b" becomes "_tmp_a_b".
std::string nomDeFichier(std::string s) {
    for (char &c : s)
        if (c == '/' || c == ' ') c = '_';
    return s;
}

// Reads exactly n bytes, watching the interruption descriptor; false on end, error or signal.
bool lireTout(int fd, void *tampon, size_t n, int interruption) {
    auto *p = static_cast<uint8_t *>(tampon);
    while (n > 0) {
        pollfd fds[2] = {{fd, POLLIN, 0}, {interruption, POLLIN, 0}};
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        // Looked at before the data, so an interruption wins even when a game number is already
        // waiting.
        if (fds[1].revents & POLLIN) return false;
        const ssize_t lu = read(fd, p, n);
        if (lu < 0 && errno == EINTR) continue;
        if (lu <= 0) return false;
        // A stream may deliver fewer bytes than asked for; the loop goes on from where the last
        // read stopped.
        p += lu;
        n -= size_t(lu);
    }
    return true;
}

// Writes the whole text, taking up again after a short write or a signal; false as soon as a write
// fails.
bool ecrireTout(int fd, const std::string &texte) {
    size_t ecrit = 0;
    while (ecrit < texte.size()) {
        const ssize_t n = write(fd, texte.data() + ecrit, texte.size() - ecrit);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        ecrit += size_t(n);
    }
    return true;
}

// A worker process: plays the games the referee hands it, one at a time, and sends back each
// game's record line. Without logs, it keeps each player's process from game to game (a player
// keeps nothing between turns, so one process serves any number of games); with logs, each game
// starts its players afresh with their output in the game's own log. The worker reaps whatever
// its players leave behind, and dies with the referee.
[[noreturn]] void travailler(const std::vector<Rencontre> &aJouer,
                             const std::vector<std::vector<Coup>> &ouvertures,
                             const OptionsTournoi &o, int canal) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // The comma operator makes reprendreInterruption run in the worker before the descriptor is
    // fetched.
    const int interruption = (reprendreInterruption(), descripteurInterruption());
    devenirFaucheur();
    const int nulle = open("/dev/null", O_RDWR | O_CLOEXEC);
    // jouerPartie receives pointers to these entries. A std::map does not move its elements when
    // others are inserted, so a pointer taken for one colour survives the insertion for the other.
    std::map<std::string, Processus> gardes; // by program and colour
    int code = 0;
    int32_t numero;
    // The number is an index into aJouer, not the game's place in the schedule. The loop ends when
    // the referee shuts its side of the channel, or on an interruption.
    while (lireTout(canal, &numero, sizeof numero, interruption)) {
        if (numero < 0 || size_t(numero) >= aJouer.size()) break;
        const Rencontre &r = aJouer[size_t(numero)];
        int sortie = nulle;
        if (!o.journaux.empty()) {
            const std::string journal = o.journaux + "/" + std::to_string(r.numero + 1) + "-" +
                                        nomDeFichier(r.noms[JAUNE]) + "-" +
                                        nomDeFichier(r.noms[ROUGE]) + ".log";
            sortie = open(journal.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        }
        Options options;
        options.temps = o.temps;
        options.hasardSansCoup = o.hasardSansCoup;
        // Built on the place in the schedule, not on the index in aJouer, which changes once some
        // games are recorded. Seed 1 and game 7 give 1000010 in every run.
        options.graine = o.graine * 1000003u + uint64_t(r.numero);
        options.afficher = false;
        options.entree = nulle;
        options.sortie = options.erreurs = sortie;
        Adversaires adversaires;
        for (uint8_t c : {uint8_t(JAUNE), uint8_t(ROUGE)}) {
            adversaires.programmes[c] = r.programmes[c];
            if (o.journaux.empty())
                adversaires.gardes[c] = &gardes[r.programmes[c] + nomCouleur(c)];
        }
        const Partie p = jouerPartie(adversaires, r.noms, plateau::POSITION_DEPART,
                                     ouvertures[size_t(r.ouverture)], options);
        // nulle serves all the games of this worker and must stay open; only a log opened for this
        // game is closed.
        if (sortie != nulle && sortie >= 0) close(sortie);
        if (p.interrompue) {
            code = 128 + signalRecu();
            break;
        }
        // The newline marks the end of the record for the referee, which cuts what it receives at
        // each one.
        if (!ecrireTout(canal, versJson(p) + "\n")) break;
    }
    // Kept players are stopped first, then remaining descendants are reaped. _exit leaves without
    // running the exit handlers or flushing the stdio buffers inherited from the referee.
    for (auto &[nom, processus] : gardes) arreter(processus, 0);
    faucherDescendants();
    _exit(code);
}

// A worker as the referee sees it.
struct Travailleur {
    pid_t pid = -1;
    // The referee's end of the socket pair; back to -1 once the worker is gone.
    int canal = -1;
    int partie = -1; // index into aJouer of the game it plays, -1 when idle
    // Bytes received after the last newline: a record may arrive in several reads.
    std::string recu;
};

// Rounds to the nearest second, then shows hours and minutes from one hour up, minutes and seconds
// below: 3725 gives "1h02", 125 gives "2:05".
std::string duree(double secondes) {
    const long s = long(secondes + 0.5);
    char t[32];
    if (s >= 3600)
        snprintf(t, sizeof t, "%ldh%02ld", s / 3600, s / 60 % 60);
    else
        snprintf(t, sizeof t, "%ld:%02ld", s / 60, s % 60);
    return t;
}

// Counts the games of this run only; those found in the record file are in neither total nor
// faites, which would distort the rate.
struct Progression {
    bool terminal;
    int total, faites = 0;
    Horloge::time_point debut = Horloge::now();

    // The time left assumes the average rate so far: 10 games of 40 in 5 seconds make 2 per
    // second, so the 30 others need "0:15". On a terminal, one line of stderr is erased and
    // rewritten; otherwise each game gets its own line on stdout.
    void partieFinie(const Partie &p) {
        ++faites;
        const double ecoule = std::chrono::duration<double>(Horloge::now() - debut).count();
        const double rythme = ecoule > 0 ? faites / ecoule : 0;
        if (terminal) {
            fprintf(stderr, "\r\033[K[%d/%d] %.1f parties/s, reste %s", faites, total, rythme,
                    rythme > 0 ? duree((total - faites) / rythme).c_str() : "?");
            fflush(stderr);
            return;
        }
        printf("Partie %d/%d : %s (jaune) - %s (rouge) : %s", faites, total, p.jaune.c_str(),
               p.rouge.c_str(),
               p.resultat == JAUNE   ? "1-0"
               : p.resultat == ROUGE ? "0-1"
                                     : "1/2-1/2");
        if (p.forfait.couleur != VIDE)
            printf(" (forfait %s de %s)", p.forfait.genre.c_str(), nomCouleur(p.forfait.couleur));
        printf("\n");
        fflush(stdout);
    }
    // The progress line has no newline of its own; this one keeps later text off it.
    void fin() {
        if (terminal && faites > 0) fprintf(stderr, "\n");
    }
};

} // namespace

// Sorted because readdir promises no order, and the order of the players decides the number of
// each game in the schedule.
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

// Takes its options by value, since it fills in and cleans up the players and the number of jobs.
// Returns 2 for unusable players, 1 for a failure, 128 plus the signal when interrupted, and 0
// otherwise.
int tournoi(OptionsTournoi o) {
    if (o.joueurs.empty()) o.joueurs = joueursDuDossier();
    if (!o.gauntlet.empty() &&
        std::find(o.joueurs.begin(), o.joueurs.end(), o.gauntlet) == o.joueurs.end())
        o.joueurs.insert(o.joueurs.begin(), o.gauntlet);
    {
        // A player named twice would otherwise be paired with itself. The first mention keeps its
        // place.
        std::set<std::string> vus;
        std::vector<std::string> uniques;
        for (const std::string &j : o.joueurs)
            if (vus.insert(j).second) uniques.push_back(j);
        o.joueurs = uniques;
    }
    if (o.joueurs.size() < 2) {
        fprintf(stderr, "arbitre : il faut au moins deux joueurs pour un tournoi\n");
        return 2;
    }
    // Every name is resolved before any game starts, so an unknown player stops the tournament at
    // once.
    std::map<std::string, std::string> programmes;
    for (const std::string &j : o.joueurs) {
        std::string erreur;
        programmes[j] = trouverProgramme(j, erreur);
        if (programmes[j].empty()) {
            fprintf(stderr, "arbitre : %s\n", erreur.c_str());
            return 2;
        }
    }
    if (!o.journaux.empty() && mkdir(o.journaux.c_str(), 0755) != 0 && errno != EEXIST) {
        fprintf(stderr, "arbitre : %s : %s\n", o.journaux.c_str(), strerror(errno));
        return 1;
    }
    // hardware_concurrency may return 0 when it cannot tell, hence the floor of one.
    if (o.jobs <= 0) o.jobs = int(std::max(1u, std::thread::hardware_concurrency()));

    // The whole schedule, in a fixed order; a share takes every tranches-th game of it.
    std::vector<std::pair<std::string, std::string>> paires;
    // Each pair appears once, the colours being swapped further down. Four players make 6 pairs,
    // or 3 in a gauntlet; with 3 openings the 6 pairs give 6 x 3 x 2 = 36 games.
    for (size_t i = 0; i < o.joueurs.size(); ++i)
        for (size_t j = i + 1; j < o.joueurs.size(); ++j)
            if (o.gauntlet.empty() || o.joueurs[i] == o.gauntlet || o.joueurs[j] == o.gauntlet)
                paires.push_back({o.joueurs[i], o.joueurs[j]});
    std::vector<std::vector<Coup>> ouvertures;
    for (int k = 0; k < o.parties; ++k) ouvertures.push_back(tirerOuverture(o.graine, k, o.plis));
    std::vector<Rencontre> calendrier;
    for (const auto &[a, b] : paires)
        for (int k = 0; k < o.parties; ++k)
            for (const auto &[jaune, rouge] : {std::pair{a, b}, std::pair{b, a}}) {
                Rencontre r{int(calendrier.size()),
                            {"", jaune, rouge},
                            {"", programmes[jaune], programmes[rouge]},
                            k};
                // Shares count from 1: share 2 of 3 takes games 1, 4, 7 and so on. Games of other
                // shares still go in as placeholders with opening -1, because the list's size
                // supplies the next number; they are removed once numbering is over.
                if (r.numero % o.tranches == o.tranche - 1)
                    calendrier.push_back(r);
                else
                    calendrier.push_back(Rencontre{r.numero, {}, {}, -1});
            }
    std::erase_if(calendrier, [](const Rencontre &r) { return r.ouverture < 0; });

    // Games already in the record file are not played again.
    std::vector<Partie> parties;
    // A multiset, because several games can share a key, for instance when openings have no moves.
    // Each recorded game then cancels one scheduled game, not all those with its key.
    std::multiset<std::string> faites;
    {
        std::vector<std::string> lignes;
        std::string erreur;
        if (access(o.sortie.c_str(), F_OK) == 0 && !lireLignes(o.sortie, lignes, erreur)) {
            fprintf(stderr, "arbitre : %s\n", erreur.c_str());
            return 1;
        }
        for (size_t i = 0; i < lignes.size(); ++i) {
            Partie p;
            if (!depuisJson(lignes[i], p, erreur)) {
                fprintf(stderr, "arbitre : %s, ligne %zu : enregistrement invalide : %s\n",
                        o.sortie.c_str(), i + 1, erreur.c_str());
                return 1;
            }
            faites.insert(cle(p.jaune, p.rouge, p.ouverture));
            // Every recorded game counts in the final standings, even one that this schedule does
            // not contain.
            parties.push_back(p);
        }
    }
    std::vector<Rencontre> aJouer;
    for (const Rencontre &r : calendrier) {
        auto it = faites.find(cle(r.noms[JAUNE], r.noms[ROUGE], ouvertures[size_t(r.ouverture)]));
        if (it != faites.end())
            faites.erase(it);
        else
            aJouer.push_back(r);
    }
    const size_t dejaFaites = calendrier.size() - aJouer.size();
    printf("Tournoi : %zu joueurs, %zu parties%s", o.joueurs.size(), calendrier.size(),
           o.tranches > 1
               ? (" (tranche " + std::to_string(o.tranche) + "/" + std::to_string(o.tranches) + ")")
                     .c_str()
               : "");
    if (dejaFaites) printf(", dont %zu déjà jouées dans %s", dejaFaites, o.sortie.c_str());
    printf(" ; %d à la fois.\n", o.jobs);
    fflush(stdout);

    const int interruption = descripteurInterruption();
    Progression progression{isatty(STDERR_FILENO) != 0, int(aJouer.size())};
    std::vector<Travailleur> travailleurs;
    bool interrompu = false;
    int echecs = 0;
    // Emptied before the forks, so that no worker inherits a copy of text still waiting to be
    // written.
    fflush(stdout);
    fflush(stderr);
    for (int j = 0; j < o.jobs && size_t(j) < aJouer.size(); ++j) {
        int paire[2];
        if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, paire) != 0) break;
        const pid_t pid = fork();
        if (pid == 0) {
            close(paire[0]);
            // Copies of the earlier workers' channels came with the fork. Left open here, they
            // would keep those workers from seeing the end of their channel if the referee died.
            for (Travailleur &t : travailleurs) close(t.canal);
            travailler(aJouer, ouvertures, o, paire[1]);
        }
        // With the referee's copy closed, the worker holds the only one, and its death shows up as
        // an end of file on paire[0].
        close(paire[1]);
        if (pid < 0) {
            close(paire[0]);
            break;
        }
        // When a later socket pair or fork fails, the tournament goes on with the workers already
        // started.
        travailleurs.push_back({pid, paire[0], -1, ""});
    }
    if (travailleurs.empty()) {
        fprintf(stderr, "arbitre : impossible de lancer les parties : %s\n", strerror(errno));
        return 1;
    }

    size_t prochaine = 0;
    auto occupes = [&] {
        return std::count_if(travailleurs.begin(), travailleurs.end(),
                             [](const Travailleur &t) { return t.partie >= 0; });
    };
    for (;;) {
        // Every idle worker gets the next game; with none left, it is told to stop.
        for (Travailleur &t : travailleurs) {
            if (t.canal < 0 || t.partie >= 0) continue;
            if (interrompu || prochaine >= aJouer.size()) {
                // Only the sending half is closed: the worker reads an end of file and leaves its
                // loop, and its exit can still be seen on the other half.
                shutdown(t.canal, SHUT_WR);
                continue;
            }
            const int32_t n = int32_t(prochaine);
            // prochaine advances only after a complete write, so a game that was not handed over
            // stays next in line.
            if (write(t.canal, &n, sizeof n) == sizeof n) t.partie = int(prochaine++);
        }
        if (occupes() == 0) break;
        // Entry 0 is the interruption and entry i + 1 is worker i. A departed worker keeps its
        // entry with descriptor -1, which poll ignores, so the indices stay aligned.
        std::vector<pollfd> fds = {{interruption, POLLIN, 0}};
        for (Travailleur &t : travailleurs) fds.push_back({t.canal, POLLIN, 0});
        if (poll(fds.data(), fds.size(), -1) < 0 && errno != EINTR) break;
        if ((fds[0].revents & POLLIN) && !interrompu) {
            interrompu = true;
            // The workers stop their games too (a Ctrl-C reaches them already; a signal sent to
            // the referee alone does not).
            for (Travailleur &t : travailleurs) kill(t.pid, SIGTERM);
        }
        for (size_t i = 0; i < travailleurs.size(); ++i) {
            Travailleur &t = travailleurs[i];
            if (t.canal < 0 || !fds[i + 1].revents) continue;
            char tampon[65536];
            const ssize_t n = read(t.canal, tampon, sizeof tampon);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) { // the worker is gone
                // The lost game is not given to another worker. As it was never recorded, running
                // the command again will play it.
                if (t.partie >= 0 && !interrompu) {
                    const Rencontre &r = aJouer[size_t(t.partie)];
                    fprintf(stderr, "\narbitre : la partie %d (%s - %s) n'a pas abouti\n",
                            r.numero + 1, r.noms[JAUNE].c_str(), r.noms[ROUGE].c_str());
                    ++echecs;
                }
                close(t.canal);
                t.canal = -1;
                t.partie = -1;
                continue;
            }
            t.recu.append(tampon, size_t(n));
            size_t fin;
            while ((fin = t.recu.find('\n')) != std::string::npos) {
                const std::string ligne = t.recu.substr(0, fin);
                t.recu.erase(0, fin + 1);
                Partie p;
                std::string erreur;
                // The line is parsed before it is appended, so an unreadable record never enters
                // the file. If either step fails, no new game is handed out, but those under way
                // may finish.
                if (!depuisJson(ligne, p, erreur) || !ajouterLigne(o.sortie, ligne, erreur)) {
                    fprintf(stderr, "\narbitre : %s\n", erreur.c_str());
                    ++echecs;
                    interrompu = true;
                } else {
                    parties.push_back(p);
                    progression.partieFinie(p);
                }
                t.partie = -1;
            }
        }
    }
    // Reached without an interruption only when no worker is left to take the remaining games.
    if (!interrompu && prochaine < aJouer.size()) {
        fprintf(stderr, "\narbitre : %zu parties n'ont pas pu être jouées (plus de travailleur)\n",
                aJouer.size() - prochaine);
        ++echecs;
    }
    // Closing the channel ends a worker still waiting for a number; waitpid then collects each
    // one, and is called again if a signal cuts it short.
    for (Travailleur &t : travailleurs) {
        if (t.canal >= 0) close(t.canal);
        while (waitpid(t.pid, nullptr, 0) < 0 && errno == EINTR) {}
    }
    progression.fin();
    // interrompu is also set when a record cannot be saved. Without a signal, that case goes on to
    // the standings and returns 1 through echecs.
    if (interrompu && signalRecu()) {
        printf("\nTournoi interrompu : %d parties jouées cette fois, %zu sur %zu enregistrées dans "
               "%s.\nRelancez la même commande pour le reprendre.\n",
               progression.faites, dejaFaites + size_t(progression.faites), calendrier.size(),
               o.sortie.c_str());
        return 128 + signalRecu();
    }
    printf("\n");
    fflush(stdout);
    ecrireClassement(stdout, parties, o.csv);
    return echecs ? 1 : 0;
}

} // namespace arbitre
