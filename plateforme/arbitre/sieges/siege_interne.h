// What the seats module's own files share, and no other module sees: the clock that deadlines are
// counted on, the interruption, the relay of a program's output (relais.cpp), and what a wait on a
// seat watches.
#pragma once

#include "sieges/siege.h"

#include <chrono>
#include <poll.h>

namespace arbitre::interne {

using Horloge = std::chrono::steady_clock;

// Seconds left before t (negative once past).
double secondesJusqua(Horloge::time_point t);

// Milliseconds left before the deadline, for poll; -1 without one.
int resteMs(bool limite, Horloge::time_point echeance);

// The interruption, once the descriptor of interruptions has become readable: with the signal that
// came (SIGINT should the caller's descriptor be another's, readable without one).
Erreur interrompue();

// Passes on what the program wrote on one of its pipes (s.sortie or s.erreurs), up to its
// allowance for the game; closes the pipe at its end.
void relayer(Siege &s, int &tube);

// Passes on everything already written, without waiting for more.
void relayerTout(Siege &s);

// What poll watches besides the connection: the program's end, its output, the interruption.
struct Veille {
    pollfd fds[5];
    nfds_t n = 1;
    int fin = -1, sortie = -1, erreurs = -1, interruption = -1; // their places in fds

    Veille(const Siege &s, short evenement, int fdInterruption) {
        fds[0] = {s.fd, evenement, 0};
        if (s.pidfd >= 0) fin = ajouter(s.pidfd);
        if (s.sortie >= 0) sortie = ajouter(s.sortie);
        if (s.erreurs >= 0) erreurs = ajouter(s.erreurs);
        if (fdInterruption >= 0) interruption = ajouter(fdInterruption);
    }
    // Passes on the output that came.
    void relayerSorties(Siege &s) const {
        if (pret(sortie)) relayer(s, s.sortie);
        if (pret(erreurs)) relayer(s, s.erreurs);
    }
    int ajouter(int fd) {
        fds[n] = {fd, POLLIN, 0};
        return int(n++);
    }
    bool pret(int i) const { return i >= 0 && fds[i].revents; }
};

} // namespace arbitre::interne
