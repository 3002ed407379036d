/*
 * Seats two remote players over TCP, in one thread. attendreJoueurs opens the listening socket
 * with ecouter, then polls it together with the interruption descriptor and the connections still
 * to greet; lireArrivant gathers each greeting piece by piece and either hands the socket to a
 * seat in connexions or drops it. A descriptor of -1 in an Arrivant means it is no longer the
 * waiting list's to close. The caller must set both seats negative beforehand, as any other value
 * counts as taken.
 */
#include "reseau.h"

#include "partie.h"
#include "processus.h"
#include "protocole.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <random>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace arbitre {

namespace {

using Horloge = std::chrono::steady_clock;

constexpr size_t ATTENTES_MAX = 32; // connections waiting for their greeting at once

// A connection that has not greeted yet; its bytes are gathered without ever blocking.
struct Arrivant {
    int fd;
    std::string qui; // address:port, for the messages
    Horloge::time_point echeance;
    // Room for the 4 length bytes, the type byte and the longest greeting.
    uint8_t tampon[5 + protocole::TAILLE_BONJOUR_MAX];
    size_t lu = 0;
};

// Cuts at the last colon, so that those of an IPv6 address stay in the host: "[::1]:7000" gives
// "::1" and "7000". Both "7000" and ":7000" mean loopback.
bool decouper(const std::string &adresse, std::string &hote, std::string &port) {
    const size_t deuxPoints = adresse.rfind(':');
    if (deuxPoints == std::string::npos) {
        hote = "127.0.0.1";
        port = adresse;
    } else {
        hote = adresse.substr(0, deuxPoints);
        port = adresse.substr(deuxPoints + 1);
        if (hote.size() >= 2 && hote.front() == '[' && hote.back() == ']')
            hote = hote.substr(1, hote.size() - 2);
        if (hote.empty()) hote = "127.0.0.1";
    }
    return !port.empty();
}

int ecouter(const std::string &adresse, std::string &vraie, Erreur &erreur) {
    std::string hote, port;
    if (!decouper(adresse, hote, port)) {
        erreur = echec("adresse invalide : " + adresse + " (attendu : ADRESSE:PORT)");
        return -1;
    }
    addrinfo indices{}, *resultats = nullptr;
    indices.ai_socktype = SOCK_STREAM;
    // The port must be a number; service names are refused.
    indices.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
    if (const int e = getaddrinfo(hote.c_str(), port.c_str(), &indices, &resultats)) {
        erreur = echec("adresse invalide : " + adresse + " (" + gai_strerror(e) + ")");
        return -1;
    }
    int fd = -1;
    // A host may resolve to several addresses; the first that can be bound and listened on is
    // kept.
    for (addrinfo *a = resultats; a && fd < 0; a = a->ai_next) {
        fd = socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
        if (fd < 0) continue;
        const int oui = 1;
        setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &oui, sizeof oui);
        if (bind(fd, a->ai_addr, a->ai_addrlen) != 0 || listen(fd, 8) != 0) {
            erreur = echec("impossible d'écouter sur " + adresse + " : " + strerror(errno));
            close(fd);
            fd = -1;
        }
    }
    freeaddrinfo(resultats);
    if (fd < 0) return -1;
    // Read back from the socket rather than copied from adresse: with port 0 the system picks the
    // port, and players need the real one.
    sockaddr_storage a{};
    socklen_t n = sizeof a;
    getsockname(fd, reinterpret_cast<sockaddr *>(&a), &n);
    char texte[INET6_ADDRSTRLEN] = "?", numero[16] = "?";
    getnameinfo(reinterpret_cast<sockaddr *>(&a), n, texte, sizeof texte, numero, sizeof numero,
                NI_NUMERICHOST | NI_NUMERICSERV);
    vraie = std::string(a.ss_family == AF_INET6 ? "[" : "") + texte +
            (a.ss_family == AF_INET6 ? "]" : "") + ":" + numero;
    return fd;
}

// Numeric form only, so that no name lookup holds up the waiting loop.
std::string pair(const sockaddr_storage &a, socklen_t n) {
    char texte[INET6_ADDRSTRLEN] = "?", numero[16] = "?";
    getnameinfo(reinterpret_cast<const sockaddr *>(&a), n, texte, sizeof texte, numero,
                sizeof numero, NI_NUMERICHOST | NI_NUMERICSERV);
    return std::string(texte) + ":" + numero;
}

// Compares without stopping at the first difference, so that timing tells nothing of the token.
bool memeJeton(const char *a, const std::string &b) {
    // Unequal lengths count as a difference from the start; otherwise "abc" would match "abcd",
    // the loop stopping at the shorter one.
    const size_t n = strlen(a);
    unsigned difference = n != b.size();
    for (size_t i = 0; i < n && i < b.size(); ++i) difference |= unsigned(a[i] ^ b[i]);
    return difference == 0;
}

// The -1 marks the entry for removal by attendreJoueurs, which erases it once its pass over the
// list is done.
void abandonner(Arrivant &a, const std::string &pourquoi) {
    fprintf(stderr, "arbitre : connexion de %s abandonnée : %s\n", a.qui.c_str(), pourquoi.c_str());
    close(a.fd);
    a.fd = -1;
}

// Reads what a newcomer sent; on a whole greeting, seats it or drops it.
void lireArrivant(Arrivant &a, const std::string noms[3], const std::string &jeton,
                  int connexions[3]) {
    // Two stages: first the 5 bytes of header, then the whole frame. The length counts the type
    // byte but not itself, so a length of 21 makes a frame of 25 bytes. Never asking for more than
    // voulu leaves any bytes that follow the greeting in the socket.
    const size_t voulu = a.lu < 5 ? 5 : 4 + [&] {
        uint32_t l;
        memcpy(&l, a.tampon, 4);
        return size_t(l);
    }();
    const ssize_t n = recv(a.fd, a.tampon + a.lu, voulu - a.lu, MSG_DONTWAIT);
    if (n == 0) return abandonner(a, "connexion fermée avant le salut");
    if (n < 0) {
        if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
            abandonner(a, std::string("erreur de connexion : ") + strerror(errno));
        return;
    }
    a.lu += size_t(n);
    if (a.lu == 5) {
        uint32_t longueur;
        memcpy(&longueur, a.tampon, 4);
        if (a.tampon[4] != protocole::BONJOUR)
            return abandonner(a, "ce n'est pas un salut de joueur");
        // Must come before any further read, as it keeps voulu within tampon. A length of 0 wraps
        // around to the largest uint32_t and is refused as too long.
        if (longueur - 1 < protocole::TAILLE_BONJOUR_MIN ||
            longueur - 1 > protocole::TAILLE_BONJOUR_MAX)
            return abandonner(a, "salut de longueur invalide");
        // Nothing is lost by returning: poll reports the socket again while bytes remain.
        return;
    }
    if (a.lu < voulu) return;
    protocole::Trame trame;
    trame.type = a.tampon[4];
    trame.taille = uint32_t(a.lu - 5);
    memcpy(trame.donnees, a.tampon + 5, trame.taille);
    protocole::Salut salut;
    const char *faute = nullptr;
    if (!protocole::lireBonjour(trame, salut, &faute)) return abandonner(a, faute);
    if (!memeJeton(salut.jeton, jeton)) return abandonner(a, "jeton invalide");
    // Taken seats are skipped, so two players of the same name can both sit: the first gets JAUNE,
    // the second ROUGE.
    for (uint8_t c : {uint8_t(JAUNE), uint8_t(ROUGE)}) {
        if (connexions[c] >= 0 || noms[c] != salut.nom) continue;
        // Sent before the seat is taken, so that a failed send leaves it free for another
        // connection.
        if (!protocole::envoyerBienvenue(a.fd, c)) return abandonner(a, "connexion perdue");
        printf("%s (%s) est là, depuis %s\n", nomCouleur(c), noms[c].c_str(), a.qui.c_str());
        fflush(stdout);
        connexions[c] = a.fd;
        // The socket now belongs to connexions; the -1 removes the entry without closing it.
        a.fd = -1;
        return;
    }
    abandonner(a, "aucune place libre pour le joueur « " + std::string(salut.nom) + " »");
}

} // namespace

// Two 32-bit draws padded to 8 digits each: 16 characters and the final NUL.
std::string nouveauJeton() {
    std::random_device source;
    char texte[17];
    snprintf(texte, sizeof texte, "%08x%08x", unsigned(source()), unsigned(source()));
    return texte;
}

Erreur attendreJoueurs(const std::string &adresse, const std::string noms[3],
                       const std::string &jeton, int delaiAccueilMs, int connexions[3],
                       bool &interrompu) {
    Erreur erreur;
    std::string vraie;
    const int ecoute = ecouter(adresse, vraie, erreur);
    if (ecoute < 0) return erreur;
    printf("En attente des joueurs sur %s. Lancez :\n", vraie.c_str());
    for (uint8_t c : {uint8_t(JAUNE), uint8_t(ROUGE)})
        printf("  %s : %s --connecter %s --jeton %s\n", nomCouleur(c), noms[c].c_str(),
               vraie.c_str(), jeton.c_str());
    fflush(stdout);

    const int interruption = descripteurInterruption();
    std::vector<Arrivant> arrivants;
    interrompu = false;
    while ((connexions[JAUNE] < 0 || connexions[ROUGE] < 0) && !interrompu) {
        std::vector<pollfd> fds = {{ecoute, POLLIN, 0}, {interruption, POLLIN, 0}};
        // -1 waits without limit when nobody is pending; otherwise poll sleeps until the nearest
        // deadline: with 2500 and 800 ms left, 800. A deadline already past gives 0, since a
        // negative value would mean no limit.
        int attente = -1;
        const auto maintenant = Horloge::now();
        for (const Arrivant &a : arrivants) {
            fds.push_back({a.fd, POLLIN, 0});
            const auto reste =
                std::chrono::duration_cast<std::chrono::milliseconds>(a.echeance - maintenant);
            const int ms = int(std::max<long>(0, reste.count()));
            attente = attente < 0 ? ms : std::min(attente, ms);
        }
        if (poll(fds.data(), fds.size(), attente) < 0 && errno != EINTR) {
            erreur = echec(std::string("poll : ") + strerror(errno));
            break;
        }
        if (fds[1].revents & POLLIN) interrompu = true;
        // fds[2 + i] belongs to arrivants[i], so nothing may be added or erased until this loop
        // ends.
        for (size_t i = 0; i < arrivants.size(); ++i) {
            Arrivant &a = arrivants[i];
            if (fds[2 + i].revents) lireArrivant(a, noms, jeton, connexions);
            // Checked whether or not bytes came, against a deadline set at arrival: sending slowly
            // does not extend it.
            if (a.fd >= 0 && Horloge::now() >= a.echeance)
                abandonner(a, "pas de salut dans le temps permis");
        }
        std::erase_if(arrivants, [](const Arrivant &a) { return a.fd < 0; });
        // Accepting comes after the removals, so places just freed count towards ATTENTES_MAX.
        if (fds[0].revents & POLLIN) {
            sockaddr_storage adressePair{};
            socklen_t n = sizeof adressePair;
            const int fd =
                accept4(ecoute, reinterpret_cast<sockaddr *>(&adressePair), &n, SOCK_CLOEXEC);
            if (fd >= 0) {
                Arrivant a{fd,
                           pair(adressePair, n),
                           Horloge::now() + std::chrono::milliseconds(delaiAccueilMs),
                           {},
                           0};
                if (arrivants.size() >= ATTENTES_MAX) {
                    abandonner(a, "trop de connexions en attente");
                } else {
                    const int oui = 1;
                    // Small messages leave at once instead of being held back to be grouped.
                    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &oui, sizeof oui);
                    arrivants.push_back(a);
                }
            }
        }
    }
    for (Arrivant &a : arrivants) close(a.fd);
    close(ecoute);
    // The caller gets both sockets or neither: a player seated alone is disconnected and the seat
    // set back to -1.
    if (connexions[JAUNE] >= 0 && connexions[ROUGE] >= 0) return {};
    for (uint8_t c : {uint8_t(JAUNE), uint8_t(ROUGE)})
        if (connexions[c] >= 0) close(connexions[c]), connexions[c] = -1;
    return erreur;
}

} // namespace arbitre
