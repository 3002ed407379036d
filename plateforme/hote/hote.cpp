// libhote: the host of every player program. It owns main: it reads how to reach the referee,
// connects, and hands the connection to the serving loop (service.cpp).
// The standard board's neighbour table and starting position come with it (plateau_standard).
#include "hote.h"
#include "langue.h"
#include "service.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using hote::echec;

// The descriptor of the socket the referee handed over, or -1.
int descripteurArbitre(const char *texte) {
    char *fin = nullptr;
    errno = 0;
    const long n = strtol(texte, &fin, 10);
    if (errno || fin == texte || *fin || n < 0 || n > INT_MAX) return -1;
    struct stat s;
    if (fstat(int(n), &s) != 0 || !S_ISSOCK(s.st_mode)) return -1;
    return int(n);
}

// Whether HOTE:PORT ends with a port in digits from 1 to 65535: the resolver would take 99999
// modulo 65536.
bool portValide(const char *adresse) {
    const char *deuxPoints = std::strrchr(adresse, ':');
    if (!deuxPoints) return false;
    const size_t n = std::strlen(deuxPoints + 1);
    if (n == 0 || n > 5 || std::strspn(deuxPoints + 1, "0123456789") != n) return false;
    const long port = std::strtol(deuxPoints + 1, nullptr, 10);
    return port >= 1 && port <= 65535;
}

// Connects to a referee listening at HOTE:PORT (a numeric IPv6 address goes in brackets).
int connecter(const char *adresse) {
    const char *deuxPoints = std::strrchr(adresse, ':');
    if (!deuxPoints || deuxPoints == adresse || !deuxPoints[1]) return -1;
    char hote[256];
    size_t n = size_t(deuxPoints - adresse);
    const char *debut = adresse;
    if (*debut == '[' && n >= 2 && debut[n - 1] == ']') ++debut, n -= 2;
    if (n >= sizeof hote) return -1;
    std::memcpy(hote, debut, n);
    hote[n] = 0;
    addrinfo indices{}, *resultats = nullptr;
    indices.ai_socktype = SOCK_STREAM;
    if (getaddrinfo(hote, deuxPoints + 1, &indices, &resultats) != 0) return -1;
    int fd = -1;
    for (addrinfo *a = resultats; a && fd < 0; a = a->ai_next) {
        fd = socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
        if (fd >= 0 && connect(fd, a->ai_addr, a->ai_addrlen) != 0) {
            close(fd);
            fd = -1;
        }
    }
    freeaddrinfo(resultats);
    if (fd >= 0) {
        const int oui = 1; // one small frame per turn: send it at once
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &oui, sizeof oui);
    }
    return fd;
}

// ANSI colours on a terminal that shows them, as the referee decides for its own pictures.
bool couleursSur(int fd) {
    const char *terme = getenv("TERM");
    return isatty(fd) && getenv("NO_COLOR") == nullptr && terme && *terme &&
           std::strcmp(terme, "dumb") != 0;
}

const char *nomDuProgramme(const char *argv0) {
    const char *base = std::strrchr(argv0, '/');
    return base ? base + 1 : argv0;
}

// The command that plays a game with this program, as it can be typed where it was run: the
// referee beside the program (a build or an installed copy) finds it by name; any other referee
// (from the PATH) is given the program's path.
int usage(const char *programme) {
    const char *nom = nomDuProgramme(programme);
    const std::string dossier(programme, size_t(nom - programme));
    const std::string voisin = dossier + "arbitre";
    const bool aCote = !dossier.empty() && access(voisin.c_str(), X_OK) == 0;
    fprintf(stderr,
            _("%s is a player: the referee starts it.\n"
              "For a game: %s %s ia_glouton\n"
              "For a network game: %s --connecter HOST:PORT [--jeton TOKEN] [ARGUMENTS]\n"),
            programme, aCote ? voisin.c_str() : "arbitre", aCote ? nom : programme, programme);
    return 2;
}

// The program's arguments that belong to the player (argumentJoueur): set once by main, before
// the first turn, and only read afterwards.
struct Arguments {
    char **debut = nullptr;
    int nombre = 0;
};
Arguments argumentsDuJoueur;

} // namespace

const char *argumentJoueur(int32_t i) {
    return i >= 0 && i < argumentsDuJoueur.nombre ? argumentsDuJoueur.debut[i] : nullptr;
}

VASKOR_API int main(int argc, char **argv) {
    langue::choisirLangue();
    const char *programme = argc > 0 ? argv[0] : "joueur";
    // The program's name and the project's version, as the referee gives its own.
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        printf("%s (vaskor) %s\n", nomDuProgramme(programme), VASKOR_VERSION);
        return 0;
    }
    // The host's options first, each with its value; the rest is the player's.
    const char *fd = nullptr, *adresse = nullptr;
    char *jetonDonne = nullptr;
    int k = 1;
    for (; k + 1 < argc; k += 2) {
        if (std::strcmp(argv[k], "--arbitre-fd") == 0)
            fd = argv[k + 1];
        else if (std::strcmp(argv[k], "--connecter") == 0)
            adresse = argv[k + 1];
        else if (std::strcmp(argv[k], "--jeton") == 0)
            jetonDonne = argv[k + 1];
        else
            break;
    }
    if (k < argc && std::strcmp(argv[k], "--") == 0) ++k;
    argumentsDuJoueur = Arguments{argv + k, argc - k};
    // A program the referee starts through another (a wrapper, a debugger) finds its connection
    // in the environment, which the referee always sets.
    if (!fd && !adresse && !jetonDonne) fd = getenv("VASKOR_ARBITRE_FD");
    if (fd && !adresse && !jetonDonne) {
        const int n = descripteurArbitre(fd);
        if (n < 0) return echec(_("invalid referee descriptor"), fd);
        return hote::servir(n, nomDuProgramme(programme), "", nullptr, true);
    }
    if (adresse && !fd) {
        std::string jeton;
        if (jetonDonne) {
            jeton = jetonDonne;
            // The token is the seat: once read, it is wiped from the arguments, which every
            // user of the machine can list (ps), from then on.
            std::memset(jetonDonne, 'x', jeton.size());
        }
        if (!portValide(adresse))
            return echec(_("invalid address (expected HOST:PORT, where PORT runs from 1 to 65535)"),
                         adresse);
        const int n = connecter(adresse);
        if (n < 0) return echec(_("cannot connect to the referee"), adresse);
        // A person at the keyboard sees no referee's terminal: the host shows the game. Only
        // then, so that a program run by a script prints exactly what it prints.
        if (!isatty(STDIN_FILENO)) return hote::servir(n, nomDuProgramme(programme), jeton.c_str());
        hote::Vue vue;
        vue.couleurs = couleursSur(STDOUT_FILENO);
        return hote::servir(n, nomDuProgramme(programme), jeton.c_str(), &vue);
    }
    return usage(programme);
}
