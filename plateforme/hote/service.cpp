// The host's serving loop: greets the referee, then for each turn hands the position and its
// legal moves to the player's choisirCoup and sends back the index it recorded with
// ecrireIndexCoup (the last call counts), or that none was.
#include "service.h"

#include "hote.h"
#include "protocole.h"
#include "vue.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace {

// The choice of the turn under way and the mover's clock. ecrireIndexCoup and lirePendule have no
// other place to go to: this is the host's state, set before every call of choisirCoup.
struct Choix {
    uint8_t choisi;
    int32_t indice;
};
Choix choix;
constexpr Pendule SANS_PENDULE{-1, 0, -1};
Pendule pendule = SANS_PENDULE;

constexpr int DELAI_ACCUEIL_MS = 30000;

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

// What a faulty turn held, said after its fault: the fields out of range, else the frame's type.
std::string detailDuTour(const char *faute, const protocole::Tour &t) {
    char texte[96];
    if (std::string_view(faute) == "pendule invalide")
        snprintf(texte, sizeof texte, "reste %d ms, incrément %d ms, par coup %d ms",
                 t.pendule.resteMs, t.pendule.incrementMs, t.pendule.parCoupMs);
    else if (std::string_view(faute) == "numéro d'essai invalide")
        snprintf(texte, sizeof texte, "essai %d", t.essai);
    else
        return "TOUR";
    return texte;
}

std::string detailDuRefus(const char *faute, const protocole::Refuse &r) {
    if (std::string_view(faute) != "refus invalide") return "REFUS";
    char texte[96];
    snprintf(texte, sizeof texte, "motif %d, essai %d sur %d", r.raison, r.essai, r.essaisPermis);
    return texte;
}

// One turn: the player chooses, its output is flushed so that it keeps its place before the
// referee's next lines, and the choice goes back.
bool jouerTour(int fd, const protocole::Tour &tour, hote::Vue *vue) {
    if (vue) hote::montrerTour(*vue, tour);
    choix = Choix{0, -1};
    pendule = Pendule{tour.pendule.resteMs, tour.pendule.incrementMs, tour.pendule.parCoupMs};
    choisirCoup(tour.position, tour.liste);
    pendule = SANS_PENDULE;
    fflush(stdout);
    fflush(stderr);
    const protocole::Reponse reponse{choix.choisi, choix.indice};
    if (vue) hote::noterChoix(*vue, tour, reponse);
    return protocole::envoyerReponse(fd, reponse);
}

} // namespace

namespace hote {

int echec(const char *message, const char *detail) {
    fprintf(stderr, "hôte : %s%s%s\n", message, detail ? " : " : "", detail ? detail : "");
    return 1;
}

int servir(int fd, const char *nom, const char *jeton, const Vue *montrer, bool local) {
    using namespace protocole;
    Vue vue = montrer ? *montrer : Vue{};
    if (!envoyerBonjour(fd, nom, jeton)) return echec("l'arbitre ne répond pas", nullptr);
    Trame trame;
    const char *faute = nullptr;
    Lecture l = lireTrame(fd, trame, DELAI_ACCUEIL_MS);
    // A game that ended before this player was greeted (its opponent never greeted the referee)
    // is not this player's: the referee that started it closes without a word, has said why the
    // game ended, and the player leaves as quietly as after a game. Over the network, a close
    // there is a seat refused; a FIN there says the game ended.
    constexpr const char *SANS_ACCUEIL = "la partie a pris fin avant l'accueil du joueur";
    if (l == Lecture::FERMEE && local) return 0;
    if (l == Lecture::FERMEE)
        return echec("l'arbitre a refusé la connexion (nom ou jeton inattendu, ou place déjà "
                     "prise)",
                     nullptr);
    if (l != Lecture::OK) return echec("pas d'accueil de l'arbitre", decrire(l));
    if (trame.type == FIN) return echec(SANS_ACCUEIL, nullptr);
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
            Tour tour;
            if (!lireTour(trame, tour, &faute))
                return echec(faute, detailDuTour(faute, tour).c_str());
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
            if (!jouerTour(fd, tour, montrer ? &vue : nullptr))
                return echec("l'arbitre ne répond pas", nullptr);
            break;
        }
        case REFUS: {
            Refuse refus;
            if (!lireRefus(trame, refus, &faute))
                return echec(faute, detailDuRefus(faute, refus).c_str());
            direRefus(refus, derniereListe);
            break;
        }
        case FIN:
            if (!attendre(trame, FIN, TAILLE_FIN, &faute)) return echec(faute, "FIN");
            if (montrer) montrerFin(vue, lireFin(trame));
            fini = true;
            break;
        default:
            return echec("trame inattendue de l'arbitre", nomType(trame.type));
        }
    }
}

} // namespace hote

void ecrireIndexCoup(int32_t index) {
    choix = Choix{1, index};
}

Pendule lirePendule(void) {
    return pendule;
}
