#include "sieges/reseau.h"

#include "commun/processus.h"
#include "commun/texte.h"
#include "langue.h"
#include "protocole.h"
#include "sieges/mot_couleur.h"
#include "sieges/siege_interne.h"

#include <algorithm>
#include <arpa/inet.h>
#include <array>
#include <cctype>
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

// Slots of connections that have not greeted yet. A host greets as soon as it is connected, so a
// real player holds its slot for a round trip; whoever holds slots longer is not a player. When
// slots run out, the newest connection takes the oldest one's.
constexpr size_t ATTENTES_MAX = 64;        // in all
constexpr size_t ATTENTES_PAR_ORIGINE = 4; // from one address (an IPv6 /64, which one owner has)
constexpr int ACCUEIL_MAX_MS = 10000;      // the greeting deadline, whatever --accueil says
constexpr int ACCEPTES_PAR_TOUR = 16;      // accepts between two readings: a flood cannot evict a
                                           // player whose greeting has already arrived

using Origine = std::array<uint8_t, 9>; // family, then the address or its /64

// A connection that has not greeted yet; its bytes are gathered without ever blocking.
struct Arrivant {
    int fd;
    std::string qui; // address:port, for the messages
    Origine origine;
    Horloge::time_point echeance; // from the accept: bytes that trickle in do not move it
    uint8_t tampon[5 + protocole::TAILLE_BONJOUR_MAX];
    size_t lu = 0;
};

std::string texteAdresse(const sockaddr_storage &a, socklen_t n, bool crochets) {
    char texte[INET6_ADDRSTRLEN] = "?", numero[16] = "?";
    getnameinfo(reinterpret_cast<const sockaddr *>(&a), n, texte, sizeof texte, numero,
                sizeof numero, NI_NUMERICHOST | NI_NUMERICSERV);
    const bool v6 = crochets && a.ss_family == AF_INET6;
    return std::string(v6 ? "[" : "") + texte + (v6 ? "]" : "") + ":" + numero;
}

// Whether only this machine can reach the address: 127.0.0.0/8, ::1, or 127.x mapped into IPv6.
bool boucleLocale(const sockaddr_storage &a) {
    if (a.ss_family == AF_INET) {
        const auto &v4 = reinterpret_cast<const sockaddr_in &>(a);
        return (ntohl(v4.sin_addr.s_addr) >> 24) == 127;
    }
    if (a.ss_family == AF_INET6) {
        const in6_addr &v6 = reinterpret_cast<const sockaddr_in6 &>(a).sin6_addr;
        return IN6_IS_ADDR_LOOPBACK(&v6) || (IN6_IS_ADDR_V4MAPPED(&v6) && v6.s6_addr[12] == 127);
    }
    return false;
}

Origine origineDe(const sockaddr_storage &a) {
    Origine o{};
    if (a.ss_family == AF_INET) {
        o[0] = 4;
        memcpy(&o[1], &reinterpret_cast<const sockaddr_in &>(a).sin_addr, 4);
    } else if (a.ss_family == AF_INET6) {
        const in6_addr &v6 = reinterpret_cast<const sockaddr_in6 &>(a).sin6_addr;
        if (IN6_IS_ADDR_V4MAPPED(&v6)) { // the same peer as over IPv4
            o[0] = 4;
            memcpy(&o[1], &v6.s6_addr[12], 4);
        } else {
            o[0] = 6;
            memcpy(&o[1], &v6.s6_addr[0], 8);
        }
    }
    return o;
}

// Listens on the address: fd, the address as bound (vraie) and whether it reaches beyond this
// machine (auDela).
Erreur ecouter(const std::string &adresse, int &fd, std::string &vraie, bool &auDela) {
    fd = -1;
    std::string hote, port;
    if (Erreur e = decouperAdresse(adresse, hote, port)) return e;
    addrinfo indices{}, *resultats = nullptr;
    indices.ai_socktype = SOCK_STREAM;
    indices.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
    if (const int e = getaddrinfo(hote.c_str(), port.c_str(), &indices, &resultats))
        return echec(
            langue::formater(_("invalid address: %s (%s)"), adresse.c_str(), gai_strerror(e)));
    Erreur erreur;
    for (addrinfo *a = resultats; a && fd < 0; a = a->ai_next) {
        fd = socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, a->ai_protocol);
        if (fd < 0) {
            erreur = echec(
                langue::formater(_("cannot listen on %s: %s"), adresse.c_str(), strerror(errno)));
            continue;
        }
        const int oui = 1;
        setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &oui, sizeof oui);
        // A deep backlog: a burst of connections must not push a player's own out of the queue.
        if (bind(fd, a->ai_addr, a->ai_addrlen) != 0 || listen(fd, SOMAXCONN) != 0) {
            erreur = echec(
                langue::formater(_("cannot listen on %s: %s"), adresse.c_str(), strerror(errno)));
            close(fd);
            fd = -1;
        }
    }
    freeaddrinfo(resultats);
    if (fd < 0) return erreur;
    sockaddr_storage a{};
    socklen_t n = sizeof a;
    getsockname(fd, reinterpret_cast<sockaddr *>(&a), &n);
    vraie = texteAdresse(a, n, true);
    auDela = !boucleLocale(a);
    return {};
}

// Compares without stopping at the first difference, so that timing tells nothing of the token.
bool memeJeton(const char *a, const std::string &b) {
    const size_t n = strlen(a);
    unsigned difference = n != b.size();
    for (size_t i = 0; i < n && i < b.size(); ++i) difference |= unsigned(a[i] ^ b[i]);
    return difference == 0;
}

// A peer's text, safe to print on a terminal: control bytes become '?'.
std::string lisible(const char *texte) {
    std::string r(texte);
    for (char &c : r)
        if (uint8_t(c) < 0x20 || c == 0x7f) c = '?';
    return r;
}

// The name a player program greets with: its file's name.
std::string nomDeSalut(const std::string &nom) {
    const size_t barre = nom.rfind('/');
    return barre == std::string::npos ? nom : nom.substr(barre + 1);
}

bool jetonAcceptable(const std::string &jeton) {
    return !jeton.empty() && jeton.size() <= protocole::TAILLE_TEXTE_MAX &&
           std::all_of(jeton.begin(), jeton.end(),
                       [](char c) { return c > ' ' && c < 0x7f && c != ','; });
}

// A greeting's fault in the protocol library's words (protocole.h), as a person reads it.
const char *direFaute(const char *faute) {
    constexpr struct {
        const char *protocole, *message;
    } FAUTES[] = {
        {"type de trame inattendu", N_("unexpected frame type")},
        {"taille de trame invalide", N_("invalid frame size")},
        {"salut inconnu", N_("unknown greeting")},
        {"version du protocole différente", N_("different protocol version")},
        {"salut mal formé", N_("malformed greeting")},
    };
    for (const auto &f : FAUTES)
        if (strcmp(faute, f.protocole) == 0) return _(f.message);
    return faute;
}

void abandonner(Arrivant &a, const std::string &pourquoi) {
    avertir(langue::formater(_("connection from %s dropped: %s"), a.qui.c_str(), pourquoi.c_str()));
    close(a.fd);
    a.fd = -1;
}

// Reads what a newcomer sent; on a whole greeting, seats it or drops it. The token alone says
// which seat the peer asks for.
void lireArrivant(Arrivant &a, const Attente &attente, int connexions[3]) {
    const size_t voulu = a.lu < 5 ? 5 : 4 + [&] {
        uint32_t l;
        memcpy(&l, a.tampon, 4);
        return size_t(l);
    }();
    const ssize_t n = recv(a.fd, a.tampon + a.lu, voulu - a.lu, MSG_DONTWAIT);
    if (n == 0) return abandonner(a, _("connection closed before the greeting"));
    if (n < 0) {
        if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
            abandonner(a, langue::formater(_("connection error: %s"), strerror(errno)));
        return;
    }
    a.lu += size_t(n);
    if (a.lu == 5) {
        uint32_t longueur;
        memcpy(&longueur, a.tampon, 4);
        if (a.tampon[4] != protocole::BONJOUR)
            return abandonner(a, _("this is not a player's greeting"));
        if (longueur - 1 < protocole::TAILLE_BONJOUR_MIN ||
            longueur - 1 > protocole::TAILLE_BONJOUR_MAX)
            return abandonner(a, _("greeting of invalid length"));
        return;
    }
    if (a.lu < voulu) return;
    protocole::Trame trame;
    trame.type = a.tampon[4];
    trame.taille = uint32_t(a.lu - 5);
    memcpy(trame.donnees, a.tampon + 5, trame.taille);
    protocole::Salut salut;
    const char *faute = nullptr;
    if (!protocole::lireBonjour(trame, salut, &faute)) return abandonner(a, direFaute(faute));
    uint8_t place = VIDE;
    for (uint8_t c : {uint8_t(JAUNE), uint8_t(ROUGE)}) // both compared, whichever matches
        if (memeJeton(salut.jeton, attente.jetons[c])) place = c;
    if (place == VIDE) return abandonner(a, _("invalid token"));
    const char *couleur = motCouleur(place);
    if (connexions[place] >= 0)
        return abandonner(a, langue::formater(_("the %s seat is already taken"), couleur));
    if (salut.nom != nomDeSalut(attente.noms[place]))
        return abandonner(a, langue::formater(_("the token of the %s seat is not that of \"%s\""),
                                              couleur, lisible(salut.nom).c_str()));
    if (!protocole::envoyerBienvenue(a.fd, place)) return abandonner(a, _("connection lost"));
    printf(_("%s (%s) is here, from %s\n"), couleur, attente.noms[place].c_str(), a.qui.c_str());
    fflush(stdout);
    connexions[place] = a.fd;
    a.fd = -1;
}

// Makes room for a newcomer from origine: its address's oldest slot when that address holds its
// share, the oldest of all when every slot is held.
void fairePlace(std::vector<Arrivant> &arrivants, const Origine &origine) {
    size_t memeOrigine = 0;
    for (const Arrivant &a : arrivants) memeOrigine += a.origine == origine;
    if (memeOrigine >= ATTENTES_PAR_ORIGINE) {
        for (Arrivant &a : arrivants)
            if (a.origine == origine) {
                abandonner(a, _("too many connections waiting from this address"));
                break;
            }
    } else if (arrivants.size() >= ATTENTES_MAX) {
        abandonner(arrivants.front(), _("too many connections waiting"));
    }
    std::erase_if(arrivants, [](const Arrivant &a) { return a.fd < 0; });
}

void accepter(int ecoute, int delaiMs, std::vector<Arrivant> &arrivants) {
    for (int k = 0; k < ACCEPTES_PAR_TOUR; ++k) {
        sockaddr_storage adressePair{};
        socklen_t n = sizeof adressePair;
        const int fd =
            accept4(ecoute, reinterpret_cast<sockaddr *>(&adressePair), &n, SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED) continue;
            return; // none left (EAGAIN), or none can be taken now
        }
        const Origine origine = origineDe(adressePair);
        fairePlace(arrivants, origine);
        const int oui = 1;
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &oui, sizeof oui);
        arrivants.push_back({fd,
                             texteAdresse(adressePair, n, false),
                             origine,
                             Horloge::now() + std::chrono::milliseconds(delaiMs),
                             {},
                             0});
    }
}

} // namespace

Erreur decouperAdresse(const std::string &adresse, std::string &hote, std::string &port) {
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
    // Digits only, checked here: the resolver would take 99999 modulo 65536, and a sign or a
    // blank as part of the number.
    if (port.empty() || port.size() > 5 ||
        port.find_first_not_of("0123456789") != std::string::npos || std::stol(port) > 65535)
        return echec(langue::formater(
            _("invalid address: \"%s\": ADDRESS:PORT is expected, where PORT is a number from 0 "
              "to 65535 (0: a free port), for example 127.0.0.1:8000"),
            affichable(adresse).c_str()));
    return {};
}

Erreur jetonsDesPlaces(const std::string &donne, std::string jetons[3]) {
    if (donne.empty()) {
        std::random_device source;
        for (uint8_t c : {uint8_t(JAUNE), uint8_t(ROUGE)}) {
            char texte[33];
            snprintf(texte, sizeof texte, "%08x%08x%08x%08x", unsigned(source()),
                     unsigned(source()), unsigned(source()), unsigned(source()));
            jetons[c] = texte;
        }
        return {};
    }
    const size_t virgule = donne.find(',');
    if (virgule == std::string::npos)
        return echec(_("--jeton: one token per seat is needed, \"--jeton YELLOW_TOKEN,RED_TOKEN\" "
                       "(a shared token would let one player take the other's seat)"));
    jetons[JAUNE] = donne.substr(0, virgule);
    jetons[ROUGE] = donne.substr(virgule + 1);
    for (uint8_t c : {uint8_t(JAUNE), uint8_t(ROUGE)})
        if (!jetonAcceptable(jetons[c]))
            return echec(langue::formater(_("--jeton: the token of the %s seat must have 1 to %d "
                                            "printable characters, without a space or a comma"),
                                          motCouleur(c), int(protocole::TAILLE_TEXTE_MAX)));
    if (jetons[JAUNE] == jetons[ROUGE])
        return echec(_("--jeton: the two seats must have different tokens"));
    return {};
}

Erreur attendreJoueurs(const Attente &attente, int connexions[3]) {
    int ecoute = -1;
    std::string vraie;
    bool auDela = false;
    if (Erreur e = ecouter(attente.adresse, ecoute, vraie, auDela)) return e;
    if (auDela)
        avertir(langue::formater(_("warning: listening on %s, reachable beyond this machine; only "
                                   "its token guards each seat: give each player its own alone"),
                                 vraie.c_str()));
    printf(_("Waiting for the players on %s. Run:\n"), vraie.c_str());
    for (uint8_t c : {uint8_t(JAUNE), uint8_t(ROUGE)})
        printf(_("  %s: %s --connecter %s --jeton %s\n"), motCouleur(c),
               attente.commandes[c].c_str(), pourLeShell(vraie).c_str(),
               pourLeShell(attente.jetons[c]).c_str());
    fflush(stdout);

    const int delaiMs = std::clamp(attente.delaiAccueilMs, 1, ACCUEIL_MAX_MS);
    const int fdInterruption = descripteurInterruption();
    std::vector<Arrivant> arrivants;
    Erreur erreur;
    while ((connexions[JAUNE] < 0 || connexions[ROUGE] < 0) && !erreur) {
        std::vector<pollfd> fds = {{ecoute, POLLIN, 0}, {fdInterruption, POLLIN, 0}};
        int attenteMs = -1;
        const auto maintenant = Horloge::now();
        for (const Arrivant &a : arrivants) {
            fds.push_back({a.fd, POLLIN, 0});
            const auto reste =
                std::chrono::duration_cast<std::chrono::milliseconds>(a.echeance - maintenant);
            const int ms = int(std::max<long>(0, reste.count()));
            attenteMs = attenteMs < 0 ? ms : std::min(attenteMs, ms);
        }
        if (poll(fds.data(), fds.size(), attenteMs) < 0 && errno != EINTR) {
            erreur = echec(langue::formater(_("%s: %s"), "poll", strerror(errno)));
            break;
        }
        if (fds[1].revents & POLLIN) erreur = interne::interrompue();
        for (size_t i = 0; i < arrivants.size(); ++i) {
            Arrivant &a = arrivants[i];
            if (fds[2 + i].revents) lireArrivant(a, attente, connexions);
            if (a.fd >= 0 && Horloge::now() >= a.echeance)
                abandonner(a, _("no greeting in the time allowed"));
        }
        std::erase_if(arrivants, [](const Arrivant &a) { return a.fd < 0; });
        if (fds[0].revents & POLLIN) accepter(ecoute, delaiMs, arrivants);
    }
    for (Arrivant &a : arrivants) close(a.fd);
    close(ecoute);
    if (!erreur && connexions[JAUNE] >= 0 && connexions[ROUGE] >= 0) return {};
    for (uint8_t c : {uint8_t(JAUNE), uint8_t(ROUGE)})
        if (connexions[c] >= 0) close(connexions[c]), connexions[c] = -1;
    return erreur;
}

Erreur adresseDePage(const std::string &adresse, std::string &hote, int &port) {
    std::string texte = "0";
    hote = "127.0.0.1";
    if (!adresse.empty())
        if (Erreur e = decouperAdresse(adresse, hote, texte)) return e;
    char *fin = nullptr;
    const long numero = strtol(texte.c_str(), &fin, 10);
    if (hote.empty() || texte.empty() || *fin || numero < 0 || numero > 65535)
        return echec(
            langue::formater(_("invalid address: %s (expected ADDRESS:PORT)"), adresse.c_str()));
    port = int(numero);
    return {};
}

} // namespace arbitre
