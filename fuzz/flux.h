// What the protocol targets share: socket pairs, and a plain reading of a byte stream and of the
// records it carries, written from the frame layout, to compare the protocol's own readers with.
#pragma once

#include "banc.h"
#include "protocole.h"

#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace flux {

using protocole::Lecture;

// Well inside a socket pair's buffer, so that writing a whole stream before reading never blocks.
inline constexpr size_t FLUX_MAX = 32 * 1024;

struct Paire {
    int fd[2] = {-1, -1};
    Paire() {
        VERIFIER(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fd) == 0, "socketpair : %s",
                 strerror(errno));
    }
    ~Paire() {
        fermer(0);
        fermer(1);
    }
    void fermer(int i) {
        if (fd[i] >= 0) close(fd[i]);
        fd[i] = -1;
    }
    Paire(const Paire &) = delete;
    Paire &operator=(const Paire &) = delete;
};

// Writes the whole stream to fd, then closes fd for writing: the peer reads it, then the end.
inline void envoyerPuisFermer(int fd, const uint8_t *octets, size_t n) {
    while (n > 0) {
        const ssize_t e = send(fd, octets, n, MSG_NOSIGNAL);
        VERIFIER(e > 0, "envoi du flux : %s", strerror(errno));
        octets += e;
        n -= size_t(e);
    }
    shutdown(fd, SHUT_WR);
}

// Everything that can be read from fd until the peer closes.
inline std::vector<uint8_t> lireJusquaLaFin(int fd) {
    std::vector<uint8_t> octets;
    uint8_t tampon[4096];
    for (;;) {
        const ssize_t n = recv(fd, tampon, sizeof tampon, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return octets;
        octets.insert(octets.end(), tampon, tampon + n);
    }
}

inline uint32_t u32(const uint8_t *p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// The frame that starts at `debut` in a stream that ends after `taille` bytes, and what lireTrame
// must answer for it.
struct Trame {
    Lecture lecture;
    uint8_t type = 0;
    uint32_t taille = 0;
    const uint8_t *donnees = nullptr;
    size_t fin = 0; // where the next frame starts
};

inline Trame trameEn(const uint8_t *octets, size_t taille, size_t debut) {
    const size_t reste = taille - debut;
    if (reste < 5) return {Lecture::FERMEE};
    const uint32_t longueur = u32(octets + debut);
    if (longueur == 0 || longueur - 1 > protocole::TAILLE_MAX) return {Lecture::TROP_LONGUE};
    if (reste - 5 < longueur - 1) return {Lecture::FERMEE};
    return {Lecture::OK, octets[debut + 4], longueur - 1, octets + debut + 5, debut + 4 + longueur};
}

// A received record is sound when: the colour to move is yellow or red; every cell holds 0 to 5
// pieces, a top of VIDE exactly when empty, else yellow or red; a list holds 0 to 384 moves
// between cells 0 to 47.
inline bool positionSaine(const Position &p) {
    if (p.tour != JAUNE && p.tour != ROUGE) return false;
    for (const Colonne &c : p.colonnes) {
        if (c.hauteur > HAUTEUR_MAX || c.sommet > ROUGE) return false;
        if ((c.hauteur == 0) != (c.sommet == VIDE)) return false;
    }
    return true;
}

inline bool listeSaine(const ListeCoups &l) {
    if (l.nombre < 0 || l.nombre > MAX_COUPS) return false;
    for (int k = 0; k < l.nombre; ++k)
        if (l.coups[k].origine >= NB_COLONNES || l.coups[k].destination >= NB_COLONNES)
            return false;
    return true;
}

} // namespace flux
