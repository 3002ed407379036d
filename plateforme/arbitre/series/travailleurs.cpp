#include "series/travailleurs.h"

#include "commun/fichiers.h"
#include "commun/processus.h"
#include "langue.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace arbitre {

namespace {

using Horloge = std::chrono::steady_clock;

// Reads exactly n bytes, watching the interruption descriptor; false on end, error or signal.
bool lireTout(int fd, void *tampon, size_t n, int interruption) {
    auto *p = static_cast<uint8_t *>(tampon);
    while (n > 0) {
        pollfd fds[2] = {{fd, POLLIN, 0}, {interruption, POLLIN, 0}};
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (fds[1].revents & POLLIN) return false;
        const ssize_t lu = read(fd, p, n);
        if (lu < 0 && errno == EINTR) continue;
        if (lu <= 0) return false;
        p += lu;
        n -= size_t(lu);
    }
    return true;
}

// What the referee sends a worker for each game: its number and the size of its order, then the
// order.
struct EnTete {
    int32_t numero;
    uint32_t taille;
};
inline constexpr uint32_t ORDRE_MAX = 1 << 20;

// A worker: plays the games it is handed until told to stop; dies with the referee.
[[noreturn]] void travailler(Ouvrage &ouvrage, int canal) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    const int interruption = (reprendreInterruption(), descripteurInterruption());
    devenirFaucheur();
    EnTete tete;
    std::string ordre;
    while (lireTout(canal, &tete, sizeof tete, interruption) && tete.taille <= ORDRE_MAX) {
        ordre.resize(tete.taille);
        if (!lireTout(canal, ordre.data(), ordre.size(), interruption)) break;
        const std::string ligne = ouvrage.jouer(size_t(tete.numero), ordre, interruption);
        if (ligne.empty() || !ecrireTout(canal, ligne + "\n")) break;
    }
    ouvrage.finir();
    faucherOrphelins();
    _exit(signalRecu() ? 128 + signalRecu() : 0);
}

struct Travailleur {
    pid_t pid = -1;
    int canal = -1;
    long partie = -1; // the game it plays, -1 when idle
    std::string recu;
};

// One more worker; false when the system refuses it (errno then says why).
bool lancerTravailleur(std::vector<Travailleur> &travailleurs, Ouvrage &ouvrage) {
    int paire[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, paire) != 0) return false;
    const pid_t pid = fork();
    if (pid == 0) {
        close(paire[0]);
        for (Travailleur &t : travailleurs)
            if (t.canal >= 0) close(t.canal);
        travailler(ouvrage, paire[1]);
    }
    close(paire[1]);
    if (pid < 0) {
        close(paire[0]);
        return false;
    }
    travailleurs.push_back({pid, paire[0], -1, ""});
    return true;
}

// The games of a list known in advance, as a counter hands them out.
struct Liste : Guichet {
    size_t n;
    Recolte &recolte;
    size_t suivante = 0;
    Liste(size_t n, Recolte &recolte) : n(n), recolte(recolte) {}
    Reponse prochaine(size_t &i, std::string &) override {
        if (suivante >= n) return FINI;
        i = suivante++;
        return PARTIE;
    }
    bool recu(size_t i, const std::string &ligne) override { return recolte.recu(i, ligne); }
    void refusee(size_t i, const std::string &raison) override { recolte.refusee(i, raison); }
    void perdue(size_t i) override { recolte.perdue(i); }
};

struct Pool {
    std::vector<Travailleur> travailleurs;
    Guichet &guichet;
    Distribution bilan;
    bool arret = false; // no more games are handed out
    bool fini = false;  // the counter has no more games
};

// Every idle worker gets the next game; with none left (or the handing out stopped), it is told
// to stop; with none for now, it waits. Whether the pool still has work: a game being played, or
// a counter that may hand out more.
bool distribuer(Pool &pool) {
    bool occupes = false, pasEncore = false;
    for (Travailleur &t : pool.travailleurs) {
        if (t.canal >= 0 && t.partie < 0 && !pasEncore) {
            size_t i = 0;
            std::string ordre;
            const Guichet::Reponse r =
                pool.arret || pool.fini ? Guichet::FINI : pool.guichet.prochaine(i, ordre);
            if (r == Guichet::FINI) {
                pool.fini = true;
                shutdown(t.canal, SHUT_WR);
            } else if (r == Guichet::PAS_ENCORE) {
                pasEncore = true;
            } else {
                const EnTete tete{int32_t(i), uint32_t(ordre.size())};
                std::string message(reinterpret_cast<const char *>(&tete), sizeof tete);
                if (ecrireTout(t.canal, message + ordre)) {
                    t.partie = long(i);
                    ++pool.bilan.distribuees;
                } else {
                    pool.guichet.perdue(i); // the worker is gone: it is replaced or counted below
                }
            }
        }
        occupes = occupes || t.partie >= 0;
    }
    return occupes || (!pool.fini && !pool.arret);
}

// What a worker sent: each whole line goes to the harvest; a worker gone loses the game it played
// (unless the series was interrupted), and is replaced when asked. An error stops the handing out.
void recevoir(Pool &pool, size_t k, Ouvrage &ouvrage, bool remplacer) {
    Travailleur &t = pool.travailleurs[k];
    Distribution &bilan = pool.bilan;
    char tampon[65536];
    const ssize_t lu = read(t.canal, tampon, sizeof tampon);
    if (lu < 0 && errno == EINTR) return;
    if (lu <= 0) { // the worker is gone
        if (t.partie >= 0 && !bilan.interrompu) {
            pool.guichet.perdue(size_t(t.partie));
            ++bilan.echecs;
        }
        close(t.canal);
        t.canal = -1;
        t.partie = -1;
        if (remplacer && !bilan.interrompu && !pool.arret && !pool.fini) {
            while (waitpid(t.pid, nullptr, 0) < 0 && errno == EINTR) {}
            t.pid = -1;
            // The new worker takes the place of the one gone (t is not valid past this).
            if (lancerTravailleur(pool.travailleurs, ouvrage)) {
                pool.travailleurs[k] = pool.travailleurs.back();
                pool.travailleurs.pop_back();
            }
        }
        return;
    }
    t.recu.append(tampon, size_t(lu));
    size_t fin;
    while ((fin = t.recu.find('\n')) != std::string::npos) {
        const std::string ligne = t.recu.substr(0, fin);
        t.recu.erase(0, fin + 1);
        if (!ligne.empty() && ligne[0] == '!') {
            pool.guichet.refusee(size_t(t.partie), ligne.substr(1));
            ++bilan.echecs;
            pool.arret = bilan.arrete = true;
        } else if (!pool.guichet.recu(size_t(t.partie), ligne)) {
            ++bilan.echecs;
            pool.arret = bilan.arrete = true;
        }
        t.partie = -1;
    }
}

// Runs the pool of `jobs` workers (no more than `plafond`) until its work is done or the referee
// is interrupted.
Distribution fairePool(int jobs, size_t plafond, Ouvrage &ouvrage, Guichet &guichet,
                       bool remplacer) {
    Pool pool{{}, guichet, {}};
    const int interruption = descripteurInterruption();
    fflush(stdout);
    fflush(stderr);
    for (int j = 0; j < jobs && size_t(j) < plafond; ++j)
        if (!lancerTravailleur(pool.travailleurs, ouvrage)) break;
    if (pool.travailleurs.empty() && plafond > 0) {
        const int erreur = errno;
        pool.bilan.erreur =
            echec(langue::formater(_("cannot start the games: %s"), strerror(erreur)));
        ++pool.bilan.echecs;
        return pool.bilan;
    }
    guichet.demarre();

    Distribution &bilan = pool.bilan;
    Horloge::time_point echeanceArret{}, veille = Horloge::now();
    while (distribuer(pool)) {
        std::vector<pollfd> fds = {{bilan.interrompu ? -1 : interruption, POLLIN, 0}};
        for (Travailleur &t : pool.travailleurs) fds.push_back({t.canal, POLLIN, 0});
        int attente = REVEIL_MS;
        if (bilan.interrompu)
            attente = int(std::max<long>(0, std::chrono::duration_cast<std::chrono::milliseconds>(
                                                echeanceArret - Horloge::now())
                                                .count()));
        const int pret = poll(fds.data(), fds.size(), attente);
        if (pret < 0 && errno != EINTR) break;
        if (fds[0].revents & POLLIN) {
            bilan.interrompu = pool.arret = true;
            // The workers stop their games too (a Ctrl-C reaches them already; a signal sent to
            // the referee alone does not); one that has not within a second is killed.
            for (Travailleur &t : pool.travailleurs)
                if (t.pid > 0) kill(t.pid, SIGTERM);
            echeanceArret = Horloge::now() + std::chrono::seconds(1);
        }
        if (pret == 0 && bilan.interrompu) {
            for (Travailleur &t : pool.travailleurs)
                if (t.pid > 0) kill(t.pid, SIGKILL);
            echeanceArret = Horloge::now() + std::chrono::hours(1);
        }
        for (size_t k = 0; k < pool.travailleurs.size(); ++k)
            if (pool.travailleurs[k].canal >= 0 && fds[k + 1].revents)
                recevoir(pool, k, ouvrage, remplacer);
        if (!bilan.interrompu && Horloge::now() - veille >= std::chrono::milliseconds(REVEIL_MS)) {
            guichet.veiller();
            veille = Horloge::now();
        }
        bool vivants = false;
        for (const Travailleur &t : pool.travailleurs) vivants = vivants || t.canal >= 0;
        if (!vivants) break;
    }
    for (Travailleur &t : pool.travailleurs) {
        if (t.canal >= 0) close(t.canal);
        if (t.pid > 0)
            while (waitpid(t.pid, nullptr, 0) < 0 && errno == EINTR) {}
    }
    return bilan;
}

} // namespace

Distribution faireJouer(size_t n, int jobs, Ouvrage &ouvrage, Recolte &recolte) {
    Liste liste(n, recolte);
    return fairePool(jobs, n, ouvrage, liste, false);
}

Distribution faireJouerSansFin(int jobs, Ouvrage &ouvrage, Guichet &guichet) {
    return fairePool(jobs, size_t(jobs), ouvrage, guichet, true);
}

} // namespace arbitre
