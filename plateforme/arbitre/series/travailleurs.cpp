#include "series/travailleurs.h"

#include "commun/fichiers.h"
#include "commun/processus.h"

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

// A worker: plays the games it is handed until told to stop; dies with the referee.
[[noreturn]] void travailler(Ouvrage &ouvrage, int canal) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    const int interruption = (reprendreInterruption(), descripteurInterruption());
    devenirFaucheur();
    int32_t numero;
    while (lireTout(canal, &numero, sizeof numero, interruption)) {
        const std::string ligne = ouvrage.jouer(size_t(numero), interruption);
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

// Up to `jobs` workers, no more than there are games; fewer when the system refuses more (errno
// then says why).
std::vector<Travailleur> lancerTravailleurs(size_t n, int jobs, Ouvrage &ouvrage) {
    std::vector<Travailleur> travailleurs;
    for (int j = 0; j < jobs && size_t(j) < n; ++j) {
        int paire[2];
        if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, paire) != 0) break;
        const pid_t pid = fork();
        if (pid == 0) {
            close(paire[0]);
            for (Travailleur &t : travailleurs) close(t.canal);
            travailler(ouvrage, paire[1]);
        }
        close(paire[1]);
        if (pid < 0) {
            close(paire[0]);
            break;
        }
        travailleurs.push_back({pid, paire[0], -1, ""});
    }
    return travailleurs;
}

// Every idle worker gets the next game; with none left (or the handing out stopped), it is told
// to stop. Whether any worker still plays a game.
bool distribuer(std::vector<Travailleur> &travailleurs, size_t n, bool arret, Distribution &bilan) {
    bool occupes = false;
    for (Travailleur &t : travailleurs) {
        if (t.canal >= 0 && t.partie < 0) {
            if (arret || bilan.distribuees >= n) {
                shutdown(t.canal, SHUT_WR);
            } else {
                const int32_t i = int32_t(bilan.distribuees);
                if (write(t.canal, &i, sizeof i) == sizeof i) t.partie = long(bilan.distribuees++);
            }
        }
        occupes = occupes || t.partie >= 0;
    }
    return occupes;
}

// What a worker sent: each whole line goes to the harvest; a worker gone loses the game it played
// (unless the series was interrupted). An error stops the handing out.
void recevoir(Travailleur &t, Recolte &recolte, Distribution &bilan, bool &arret) {
    char tampon[65536];
    const ssize_t lu = read(t.canal, tampon, sizeof tampon);
    if (lu < 0 && errno == EINTR) return;
    if (lu <= 0) { // the worker is gone
        if (t.partie >= 0 && !bilan.interrompu) {
            recolte.perdue(size_t(t.partie));
            ++bilan.echecs;
        }
        close(t.canal);
        t.canal = -1;
        t.partie = -1;
        return;
    }
    t.recu.append(tampon, size_t(lu));
    size_t fin;
    while ((fin = t.recu.find('\n')) != std::string::npos) {
        const std::string ligne = t.recu.substr(0, fin);
        t.recu.erase(0, fin + 1);
        if (!ligne.empty() && ligne[0] == '!') {
            recolte.refusee(size_t(t.partie), ligne.substr(1));
            ++bilan.echecs;
            arret = bilan.arrete = true;
        } else if (!recolte.recu(size_t(t.partie), ligne)) {
            ++bilan.echecs;
            arret = bilan.arrete = true;
        }
        t.partie = -1;
    }
}

} // namespace

Distribution faireJouer(size_t n, int jobs, Ouvrage &ouvrage, Recolte &recolte) {
    Distribution bilan;
    const int interruption = descripteurInterruption();
    fflush(stdout);
    fflush(stderr);
    std::vector<Travailleur> travailleurs = lancerTravailleurs(n, jobs, ouvrage);
    if (travailleurs.empty() && n > 0) {
        bilan.erreur = echec(std::string("impossible de lancer les parties : ") + strerror(errno));
        ++bilan.echecs;
        return bilan;
    }

    bool arret = false; // no more games are handed out
    Horloge::time_point echeanceArret{};
    while (distribuer(travailleurs, n, arret, bilan)) {
        std::vector<pollfd> fds = {{bilan.interrompu ? -1 : interruption, POLLIN, 0}};
        for (Travailleur &t : travailleurs) fds.push_back({t.canal, POLLIN, 0});
        int attente = -1;
        if (bilan.interrompu)
            attente = int(std::max<long>(0, std::chrono::duration_cast<std::chrono::milliseconds>(
                                                echeanceArret - Horloge::now())
                                                .count()));
        const int pret = poll(fds.data(), fds.size(), attente);
        if (pret < 0 && errno != EINTR) break;
        if (fds[0].revents & POLLIN) {
            bilan.interrompu = arret = true;
            // The workers stop their games too (a Ctrl-C reaches them already; a signal sent to
            // the referee alone does not); one that has not within a second is killed.
            for (Travailleur &t : travailleurs) kill(t.pid, SIGTERM);
            echeanceArret = Horloge::now() + std::chrono::seconds(1);
        }
        if (pret == 0 && bilan.interrompu) {
            for (Travailleur &t : travailleurs) kill(t.pid, SIGKILL);
            echeanceArret = Horloge::now() + std::chrono::hours(1);
        }
        for (size_t k = 0; k < travailleurs.size(); ++k)
            if (travailleurs[k].canal >= 0 && fds[k + 1].revents)
                recevoir(travailleurs[k], recolte, bilan, arret);
    }
    for (Travailleur &t : travailleurs) {
        if (t.canal >= 0) close(t.canal);
        while (waitpid(t.pid, nullptr, 0) < 0 && errno == EINTR) {}
    }
    return bilan;
}

} // namespace arbitre
