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
#include <sys/socket.h>
#include <sys/stat.h>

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

int servir(int fd) {
    using namespace protocole;
    if (!envoyerBonjour(fd)) return echec("l'arbitre ne répond pas", nullptr);
    Trame trame;
    const char *faute = nullptr;
    Lecture l = lireTrame(fd, trame, DELAI_ACCUEIL_MS);
    if (l != Lecture::OK) return echec("pas d'accueil de l'arbitre", decrire(l));
    if (!attendre(trame, BIENVENUE, TAILLE_BIENVENUE, &faute))
        return echec(faute, nomType(trame.type));
    uint16_t version;
    std::memcpy(&version, trame.donnees, sizeof version);
    if (version != VERSION) return echec("version du protocole différente", nullptr);

    ListeCoups derniereListe{};
    for (;;) {
        l = lireTrame(fd, trame);
        if (l != Lecture::OK) return echec("connexion à l'arbitre perdue", decrire(l));
        switch (trame.type) {
        case TOUR: {
            if (!attendre(trame, TOUR, TAILLE_TOUR, &faute)) return echec(faute, "TOUR");
            const Tour tour = lireTour(trame);
            if (!positionValide(tour.position)) return echec("position invalide reçue", nullptr);
            if (!listeValide(tour.liste)) return echec("liste de coups invalide reçue", nullptr);
            derniereListe = tour.liste;
            if (!jouerTour(fd, tour)) return echec("l'arbitre ne répond pas", nullptr);
            break;
        }
        case REFUS:
            if (!attendre(trame, REFUS, TAILLE_REFUS, &faute)) return echec(faute, "REFUS");
            direRefus(lireRefus(trame), derniereListe);
            break;
        case FIN:
            if (!attendre(trame, FIN, TAILLE_FIN, &faute)) return echec(faute, "FIN");
            return 0;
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

} // namespace

void ecrireIndexCoup(int32_t index) {
    choix = Choix{1, index};
}

VASKOR_API int main(int argc, char **argv) {
    if (argc == 3 && std::strcmp(argv[1], "--arbitre-fd") == 0) {
        const int fd = descripteurArbitre(argv[2]);
        if (fd < 0) return echec("descripteur de l'arbitre invalide", argv[2]);
        return servir(fd);
    }
    const char *nom = argc > 0 ? argv[0] : "joueur";
    const char *base = std::strrchr(nom, '/');
    fprintf(stderr,
            "%s est un joueur : c'est l'arbitre qui le lance.\n"
            "Pour une partie : arbitre %s ia_glouton   (ou : make partie JAUNE=%s)\n",
            nom, base ? base + 1 : nom, base ? base + 1 : nom);
    return 2;
}
