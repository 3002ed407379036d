// libhote: the host of every player program. It owns main: it connects to the referee, and for
// each turn hands the position and its legal moves to the player's choisirCoup, then sends back the
// index the player recorded with ecrireIndexCoup (the last call counts), or that none was.
// The standard board's neighbour table and starting position come with it (plateau_standard).
#include "hote.h"
#include "plateau.h"
#include "protocole.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The choice of the turn under way. ecrireIndexCoup has no other place to write to: this is the
// host's only state, reset before every call of choisirCoup.
struct Choix {
    uint8_t choisi;
    int32_t indice;
};
Choix choix;

constexpr int DELAI_ACCUEIL_MS = 30000;

int echec(const char *message, const char *detail) {
    fprintf(stderr, "hôte : %s%s%s\n", message, detail ? " : " : "", detail ? detail : "");
    return 1;
}

void direRefus(const protocole::Refuse &r, const ListeCoups &liste) {
    fprintf(stderr, "Coup refusé (essai %d sur %d) : ", r.essai, r.essaisPermis);
    if (r.raison == protocole::AUCUN_COUP)
        fprintf(stderr, "aucun coup choisi.\n");
    else if (liste.nombre > 0)
        fprintf(stderr, "l'indice %d n'est pas dans la liste (0 à %d).\n", r.indice,
                liste.nombre - 1);
    else
        fprintf(stderr, "l'indice %d n'est pas dans la liste.\n", r.indice);
    fflush(stderr);
}

// One turn: the player chooses, its output is flushed so that it keeps its place before the
// referee's next lines, and the choice goes back.
bool jouerTour(int fd, const protocole::Tour &tour) {
    choix = Choix{0, -1};
    choisirCoup(tour.position, tour.liste);
    fflush(stdout);
    fflush(stderr);
    return protocole::envoyerReponse(fd, {choix.choisi, choix.indice});
}

int servir(int fd, const char *nom, const char *jeton) {
    using namespace protocole;
    if (!envoyerBonjour(fd, nom, jeton)) return echec("l'arbitre ne répond pas", nullptr);
    Trame trame;
    const char *faute = nullptr;
    Lecture l = lireTrame(fd, trame, DELAI_ACCUEIL_MS);
    if (l == Lecture::FERMEE)
        return echec("l'arbitre a refusé la connexion (nom ou jeton inattendu)", nullptr);
    if (l != Lecture::OK) return echec("pas d'accueil de l'arbitre", decrire(l));
    if (!attendre(trame, BIENVENUE, TAILLE_BIENVENUE, &faute))
        return echec(faute, nomType(trame.type));
    uint16_t version;
    std::memcpy(&version, trame.donnees, sizeof version);
    if (version != VERSION) return echec("version du protocole différente", nullptr);

    ListeCoups derniereListe{};
    bool fini = false; // after a game's end the referee starts another one or closes
    for (;;) {
        l = lireTrame(fd, trame);
        if (fini && l == Lecture::FERMEE) return 0;
        if (l != Lecture::OK) return echec("connexion à l'arbitre perdue", decrire(l));
        switch (trame.type) {
        case TOUR: {
            if (!attendre(trame, TOUR, TAILLE_TOUR, &faute)) return echec(faute, "TOUR");
            const Tour tour = lireTour(trame);
            if (!positionValide(tour.position)) return echec("position invalide reçue", nullptr);
            if (!listeValide(tour.liste)) return echec("liste de coups invalide reçue", nullptr);
            // Players rely on the list being the position's legal moves in the library's order
            // (ia_arbre answers with an index into the list it builds itself).
            const ListeCoups legaux = getCoupsLegaux(tour.position);
            if (std::memcmp(&legaux, &tour.liste, sizeof legaux) != 0)
                return echec("la liste reçue n'est pas celle des coups légaux de la position",
                             nullptr);
            derniereListe = tour.liste;
            // Each game starts from the generator's initial state, as in a fresh process, so
            // that a player kept from game to game plays every game as if it were its first.
            if (fini) srand(1);
            fini = false;
            if (!jouerTour(fd, tour)) return echec("l'arbitre ne répond pas", nullptr);
            break;
        }
        case REFUS:
            if (!attendre(trame, REFUS, TAILLE_REFUS, &faute)) return echec(faute, "REFUS");
            direRefus(lireRefus(trame), derniereListe);
            break;
        case FIN:
            if (!attendre(trame, FIN, TAILLE_FIN, &faute)) return echec(faute, "FIN");
            fini = true;
            break;
        default:
            return echec("trame inattendue de l'arbitre", nomType(trame.type));
        }
    }
}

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

const char *nomDuProgramme(const char *argv0) {
    const char *base = std::strrchr(argv0, '/');
    return base ? base + 1 : argv0;
}

int usage(const char *programme) {
    const char *nom = nomDuProgramme(programme);
    fprintf(stderr,
            "%s est un joueur : c'est l'arbitre qui le lance.\n"
            "Pour une partie : arbitre %s ia_glouton   (ou : make partie JAUNE=%s)\n"
            "Pour une partie en réseau : %s --connecter HOTE:PORT [--jeton JETON]\n",
            programme, nom, nom, programme);
    return 2;
}

} // namespace

void ecrireIndexCoup(int32_t index) {
    choix = Choix{1, index};
}

VASKOR_API int main(int argc, char **argv) {
    const char *programme = argc > 0 ? argv[0] : "joueur";
    if (argc == 3 && std::strcmp(argv[1], "--arbitre-fd") == 0) {
        const int fd = descripteurArbitre(argv[2]);
        if (fd < 0) return echec("descripteur de l'arbitre invalide", argv[2]);
        return servir(fd, nomDuProgramme(programme), "");
    }
    if ((argc == 3 || argc == 5) && std::strcmp(argv[1], "--connecter") == 0) {
        const char *jeton = "";
        if (argc == 5) {
            if (std::strcmp(argv[3], "--jeton") != 0) return usage(programme);
            jeton = argv[4];
        }
        const int fd = connecter(argv[2]);
        if (fd < 0) return echec("connexion impossible à l'arbitre", argv[2]);
        return servir(fd, nomDuProgramme(programme), jeton);
    }
    return usage(programme);
}
