// The seat's own life: a network seat made from its connection, a new game's count of output, and
// the stop that closes the connection, lets the program leave or kills it, and reaps it.
#include "sieges/siege_interne.h"

#include <cerrno>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace arbitre {

using namespace interne;

Siege siegeReseau(int fd) {
    Siege s;
    s.genre = GenreSiege::RESEAU;
    s.fd = fd;
    s.accueilli = true;
    return s;
}

void arreter(Siege &s, int delaiMs) {
    if (s.fd >= 0) {
        close(s.fd);
        s.fd = -1;
    }
    s.nRecu = 0;
    if (s.pid > 0 && !s.termine) {
        if (delaiMs > 0 && s.pidfd >= 0) {
            // Its last output is passed on while it leaves.
            const auto fin = Horloge::now() + std::chrono::milliseconds(delaiMs);
            while (secondesJusqua(fin) > 0) {
                Veille v(s, 0, -1);
                v.fds[0].fd = -1; // the connection is closed: only the end and the output
                if (poll(v.fds, v.n, resteMs(true, fin)) < 0 && errno != EINTR) break;
                if (v.pret(v.fin)) break;
                v.relayerSorties(s);
            }
        }
        pid_t r;
        // Without a pidfd (an old kernel, or under a tool that does not know it), the end is
        // looked for every few milliseconds.
        const auto fin = Horloge::now() + std::chrono::milliseconds(s.pidfd < 0 ? delaiMs : 0);
        while (((r = wait4(s.pid, &s.statut, WNOHANG, &s.usage)) == 0 && secondesJusqua(fin) > 0) ||
               (r < 0 && errno == EINTR)) {
            relayerTout(s);
            usleep(2000);
        }
        if (r == 0) {
            // Killing the sandbox's outer process ends the sandbox and all it holds.
            kill(s.pid, SIGKILL);
            s.tue = true;
            while (wait4(s.pid, &s.statut, 0, &s.usage) < 0 && errno == EINTR) {}
        }
        s.termine = true;
    }
    // Its groups go once it has ended, and tell whether the kernel killed for want of memory.
    if (!s.groupe.memoire.empty()) {
        s.memoireEpuisee = memoireEpuisee(s.groupe);
        supprimerGroupe(s.groupe);
    }
    relayerTout(s);
    for (int *fd : {&s.pidfd, &s.sortie, &s.erreurs})
        if (*fd >= 0) close(*fd), *fd = -1;
}

void nouvellePartie(Siege &s) {
    s.sortieEcrite = 0;
    s.sortieCoupee = false;
    s.finDesErreurs.clear();
}

} // namespace arbitre
