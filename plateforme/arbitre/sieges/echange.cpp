// Frames to and from a seat, each exchange within its deadline: a seat that does not read, does
// not answer, or sends a frame of impossible length is told apart, and the program's output is
// relayed while the referee waits.
#include "sieges/siege_interne.h"

#include "commun/processus.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <sys/socket.h>

namespace arbitre {

namespace interne {

double secondesJusqua(Horloge::time_point t) {
    return std::chrono::duration<double>(t - Horloge::now()).count();
}

int resteMs(bool limite, Horloge::time_point echeance) {
    if (!limite) return -1;
    const double s = secondesJusqua(echeance);
    return s <= 0 ? 0 : int(std::min(s * 1000 + 1, double(INT_MAX)));
}

Erreur interrompue() {
    const int signal = signalRecu();
    return interruption(signal ? signal : SIGINT);
}

} // namespace interne

namespace {

using namespace interne;

// A whole frame at the start of the buffer: moved into trame.
Echange extraireTrame(Siege &s, protocole::Trame &trame, bool &complete) {
    complete = false;
    if (s.nRecu < 5) return Echange::OK;
    uint32_t longueur;
    memcpy(&longueur, s.recu, 4);
    if (longueur == 0 || longueur - 1 > protocole::TAILLE_MAX) return Echange::TROP_LONGUE;
    if (s.nRecu < 4 + longueur) return Echange::OK;
    trame.type = s.recu[4];
    trame.taille = longueur - 1;
    memcpy(trame.donnees, s.recu + 5, trame.taille);
    s.nRecu -= 4 + longueur;
    memmove(s.recu, s.recu + 4 + longueur, s.nRecu);
    complete = true;
    return Echange::OK;
}

// Takes what has come, without waiting. FIN when the connection is closed.
Echange prendre(Siege &s) {
    const ssize_t n = recv(s.fd, s.recu + s.nRecu, sizeof s.recu - s.nRecu, MSG_DONTWAIT);
    if (n > 0) {
        s.nRecu += uint32_t(n);
        return Echange::OK;
    }
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return Echange::OK;
    return Echange::FIN;
}

} // namespace

Echange envoyer(Siege &s, protocole::Type type, const void *donnees, uint32_t taille, int delaiMs,
                int interruption) {
    if (s.fd < 0) return Echange::FIN;
    uint8_t trame[5 + protocole::TAILLE_MAX];
    const uint32_t longueur = taille + 1;
    memcpy(trame, &longueur, 4);
    trame[4] = type;
    memcpy(trame + 5, donnees, taille);
    const auto echeance = Horloge::now() + std::chrono::milliseconds(std::max(delaiMs, 0));
    size_t envoye = 0;
    while (envoye < 5 + size_t(taille)) {
        const ssize_t n =
            send(s.fd, trame + envoye, 5 + taille - envoye, MSG_DONTWAIT | MSG_NOSIGNAL);
        if (n > 0) {
            envoye += size_t(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return Echange::FIN;
        // The seat is not reading: wait for room, relaying its output, until the deadline.
        Veille v(s, POLLOUT, interruption);
        if (poll(v.fds, v.n, resteMs(delaiMs >= 0, echeance)) < 0 && errno != EINTR)
            return Echange::FIN;
        if (v.pret(v.interruption)) return Echange::INTERROMPUE;
        v.relayerSorties(s);
        if (v.pret(v.fin)) return Echange::FIN;
        if (!v.fds[0].revents && delaiMs >= 0 && secondesJusqua(echeance) <= 0)
            return Echange::BLOQUE;
    }
    return Echange::OK;
}

Echange recevoir(Siege &s, protocole::Trame &trame, int delaiMs, int interruption) {
    if (s.fd < 0) return Echange::FIN;
    const auto echeance = Horloge::now() + std::chrono::milliseconds(std::max(delaiMs, 0));
    for (;;) {
        bool complete;
        const Echange e = extraireTrame(s, trame, complete);
        if (e != Echange::OK || complete) return e;
        Veille v(s, POLLIN, interruption);
        const int n = poll(v.fds, v.n, resteMs(delaiMs >= 0, echeance));
        if (n < 0 && errno != EINTR) return Echange::FIN;
        if (v.pret(v.interruption)) return Echange::INTERROMPUE;
        v.relayerSorties(s);
        if (v.fds[0].revents) {
            if (prendre(s) == Echange::FIN) {
                relayerTout(s);
                return Echange::FIN;
            }
            continue;
        }
        if (v.pret(v.fin)) {
            // The program ended: a frame it sent before it did still counts.
            if (prendre(s) == Echange::OK && extraireTrame(s, trame, complete) == Echange::OK &&
                complete)
                return Echange::OK;
            relayerTout(s);
            return Echange::FIN;
        }
        if (n == 0 && delaiMs >= 0 && secondesJusqua(echeance) <= 0) return Echange::DELAI;
    }
}

} // namespace arbitre
