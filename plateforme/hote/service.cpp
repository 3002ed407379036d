// The host's serving loop: greets the referee, then for each turn hands the position and its
// legal moves to the player's choisirCoup and sends back the index it recorded with
// ecrireIndexCoup (the last call counts), or that none was.
#include "service.h"

#include "hote.h"
#include "langue.h"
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

// The protocol's words for a fault (protocole.cpp), as a person reads them: the words the
// protocol library gives stay its own, and are translated here where the host shows them.
struct Faute {
    const char *protocole, *message;
};
constexpr Faute FAUTES[] = {
    {"trame reçue", N_("frame received")},
    {"connexion fermée", N_("connection closed")},
    {"erreur de connexion", N_("connection error")},
    {"trame de longueur invalide", N_("frame of invalid length")},
    {"temps dépassé", N_("time exceeded")},
    {"interrompue", N_("interrupted")},
    {"type de trame inattendu", N_("unexpected frame type")},
    {"taille de trame invalide", N_("invalid frame size")},
    {"salut inconnu", N_("unknown greeting")},
    {"version du protocole différente", N_("different protocol version")},
    {"salut mal formé", N_("malformed greeting")},
    {"position invalide", N_("invalid position")},
    {"liste de coups invalide", N_("invalid move list")},
    {"numéro d'essai invalide", N_("invalid try number")},
    {"pendule invalide", N_("invalid clock")},
    {"refus invalide", N_("invalid refusal")},
    {"inconnu", N_("unknown")},
};

const char *dire(const char *faute) {
    for (const Faute &f : FAUTES)
        if (std::string_view(faute) == f.protocole) return _(f.message);
    return faute;
}

void direRefus(const protocole::Refuse &r, const ListeCoups &liste) {
    if (r.raison == protocole::AUCUN_COUP)
        fprintf(stderr, _("Move refused (try %d of %d): no move chosen.\n"), r.essai,
                r.essaisPermis);
    else if (liste.nombre > 0)
        fprintf(stderr, _("Move refused (try %d of %d): index %d is not in the list (0 to %d).\n"),
                r.essai, r.essaisPermis, r.indice, liste.nombre - 1);
    else
        fprintf(stderr, _("Move refused (try %d of %d): index %d is not in the list.\n"), r.essai,
                r.essaisPermis, r.indice);
    fflush(stderr);
}

// What a faulty turn held, said after its fault: the fields out of range, else the frame's type.
std::string detailDuTour(const char *faute, const protocole::Tour &t) {
    if (std::string_view(faute) == "pendule invalide")
        return langue::formater(_("time left %d ms, increment %d ms, per move %d ms"),
                                t.pendule.resteMs, t.pendule.incrementMs, t.pendule.parCoupMs);
    if (std::string_view(faute) == "numéro d'essai invalide")
        return langue::formater(_("try %d"), t.essai);
    return "TOUR";
}

std::string detailDuRefus(const char *faute, const protocole::Refuse &r) {
    if (std::string_view(faute) != "refus invalide") return "REFUS";
    return langue::formater(_("reason %d, try %d of %d"), r.raison, r.essai, r.essaisPermis);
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
    const std::string texte = detail
                                  ? langue::formater(_("host: %s: %s"), dire(message), dire(detail))
                                  : langue::formater(_("host: %s"), dire(message));
    fprintf(stderr, "%s\n", texte.c_str());
    return 1;
}

int servir(int fd, const char *nom, const char *jeton, const Vue *montrer, bool local) {
    using namespace protocole;
    Vue vue = montrer ? *montrer : Vue{};
    if (!envoyerBonjour(fd, nom, jeton)) return echec(_("the referee does not answer"), nullptr);
    Trame trame;
    const char *faute = nullptr;
    Lecture l = lireTrame(fd, trame, DELAI_ACCUEIL_MS);
    // A game that ended before this player was greeted (its opponent never greeted the referee)
    // is not this player's: the referee that started it closes without a word, has said why the
    // game ended, and the player leaves as quietly as after a game. Over the network, a close
    // there is a seat refused; a FIN there says the game ended.
    if (l == Lecture::FERMEE && local) return 0;
    if (l == Lecture::FERMEE)
        return echec(_("the referee refused the connection (unexpected name or token, or seat "
                       "already taken)"),
                     nullptr);
    if (l != Lecture::OK) return echec(_("no greeting from the referee"), decrire(l));
    if (trame.type == FIN) return echec(_("the game ended before the player was greeted"), nullptr);
    if (!attendre(trame, BIENVENUE, TAILLE_BIENVENUE, &faute))
        return echec(faute, nomType(trame.type));
    uint16_t version;
    std::memcpy(&version, trame.donnees, sizeof version);
    if (version != VERSION) return echec(_("different protocol version"), nullptr);

    ListeCoups derniereListe{};
    bool fini = false; // after a game's end the referee starts another one or closes
    for (;;) {
        l = lireTrame(fd, trame);
        if (fini && l == Lecture::FERMEE) return 0;
        if (l != Lecture::OK) return echec(_("connection to the referee lost"), decrire(l));
        switch (trame.type) {
        case TOUR: {
            Tour tour;
            if (!lireTour(trame, tour, &faute))
                return echec(faute, detailDuTour(faute, tour).c_str());
            // Players rely on the list being the position's legal moves in the library's order
            // (ia_arbre answers with an index into the list it builds itself).
            const ListeCoups legaux = getCoupsLegaux(tour.position);
            if (std::memcmp(&legaux, &tour.liste, sizeof legaux) != 0)
                return echec(_("the list received is not the legal moves of the position"),
                             nullptr);
            derniereListe = tour.liste;
            // Each game starts from the generator's initial state, as in a fresh process, so
            // that a player kept from game to game plays every game as if it were its first.
            if (fini) srand(1);
            fini = false;
            if (!jouerTour(fd, tour, montrer ? &vue : nullptr))
                return echec(_("the referee does not answer"), nullptr);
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
            return echec(_("unexpected frame from the referee"), nomType(trame.type));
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
