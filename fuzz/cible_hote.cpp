// Fuzz target for the host's side of the protocol: the real host of every player program
// (plateforme/hote) reads any byte stream from the referee. Its serving loop, hote::servir, the
// one main calls, runs here on one end of a socket pair whose other end holds the stream, then is
// closed.
//
// choisirCoup is this program's: it checks what the host hands it and records a choice made from
// the records. Compared with a plain reading of the stream: the host's exit status, every turn it
// plays, and every frame it sends back (its greeting, then one answer per turn carrying the
// choice recorded, or none).
//
// Input: the referee's byte stream, at most flux::FLUX_MAX bytes of it.
#include "flux.h"

#include "hote.h"
#include "service.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

using namespace protocole;

constexpr char NOM[] = "joueur_sous_fuzz";

// A turn as the player received it, and the choice it recorded.
struct TourJoue {
    Position position;
    ListeCoups liste;
    Reponse reponse;
};
std::vector<TourJoue> tours;

// What the host must do with the stream: its exit status and the turns it hands to the player.
struct Attendu {
    int statut = 1;
    std::vector<size_t> tours; // where each turn's records start in the stream
};

Attendu lireAttendu(const uint8_t *octets, size_t taille) {
    Attendu a;
    flux::Trame t = flux::trameEn(octets, taille, 0);
    if (t.lecture != Lecture::OK || t.type != BIENVENUE || t.taille != TAILLE_BIENVENUE) return a;
    if (t.donnees[0] != VERSION || t.donnees[1] != 0) return a;
    // After a game's end (FIN), the referee may start another game or close: closing is then the
    // normal end.
    bool fini = false;
    for (;;) {
        t = flux::trameEn(octets, taille, t.fin);
        if (fini && t.lecture == Lecture::FERMEE) a.statut = 0;
        if (t.lecture != Lecture::OK) return a;
        switch (t.type) {
        case TOUR: {
            if (t.taille != TAILLE_TOUR) return a;
            Position p;
            ListeCoups l;
            std::memcpy(&p, t.donnees, sizeof p);
            std::memcpy(&l, t.donnees + sizeof p, sizeof l);
            if (!flux::positionSaine(p) || !flux::listeSaine(l)) return a;
            // The attempt, 1 to 16; the clock: each field 0 to a million seconds, the limit no
            // more than the time left; or no clock (-1), no increment, and any limit or none.
            const uint8_t essai = t.donnees[sizeof p + sizeof l];
            if (essai < 1 || essai > 16) return a;
            int32_t pendule[3]; // time left, increment, limit
            std::memcpy(pendule, t.donnees + sizeof p + sizeof l + 1, sizeof pendule);
            const auto borne = [](int32_t ms) { return ms >= 0 && ms <= 1'000'000'000; };
            if (pendule[0] == -1 ? pendule[1] != 0 || (pendule[2] != -1 && !borne(pendule[2]))
                                 : !borne(pendule[0]) || !borne(pendule[1]) || !borne(pendule[2]) ||
                                       pendule[2] > pendule[0])
                return a;
            const ListeCoups legaux = getCoupsLegaux(p);
            if (std::memcmp(&legaux, &l, sizeof l) != 0) return a; // not the position's legal list
            a.tours.push_back(size_t(t.donnees - octets));
            fini = false;
            break;
        }
        case REFUS: {
            // A known reason (1 or 2), attempts allowed 1 to 16, the attempt 1 to those.
            if (t.taille != TAILLE_REFUS) return a;
            const uint8_t raison = t.donnees[0], essai = t.donnees[5], permis = t.donnees[6];
            if (raison < 1 || raison > 2 || permis < 1 || permis > 16 || essai < 1 ||
                essai > permis)
                return a;
            break;
        }
        case FIN:
            if (t.taille != TAILLE_FIN) return a;
            fini = true;
            break;
        default:
            return a;
        }
    }
}

void verifierReponses(const std::vector<uint8_t> &octets) {
    flux::Trame t = flux::trameEn(octets.data(), octets.size(), 0);
    VERIFIER(t.lecture == Lecture::OK && t.type == BONJOUR, "l'hôte ne salue pas d'abord");
    protocole::Trame salut{t.type, t.taille, {}};
    std::memcpy(salut.donnees, t.donnees, t.taille);
    Salut s;
    const char *erreur = nullptr;
    VERIFIER(lireBonjour(salut, s, &erreur), "salut de l'hôte illisible : %s", erreur);
    VERIFIER(std::strcmp(s.nom, NOM) == 0 && s.jeton[0] == 0, "salut de l'hôte : « %s »", s.nom);
    for (const TourJoue &tour : tours) {
        t = flux::trameEn(octets.data(), octets.size(), t.fin);
        VERIFIER(t.lecture == Lecture::OK && t.type == COUP && t.taille == TAILLE_COUP,
                 "réponse de l'hôte manquante ou mal formée");
        VERIFIER(t.donnees[0] == tour.reponse.choisi &&
                     int32_t(flux::u32(t.donnees + 1)) == tour.reponse.indice,
                 "l'hôte répond (%d, %d) au lieu du choix (%d, %d)", t.donnees[0],
                 int32_t(flux::u32(t.donnees + 1)), tour.reponse.choisi, tour.reponse.indice);
    }
    VERIFIER(t.fin == octets.size(), "l'hôte envoie plus que ses réponses");
}

} // namespace

// The player: 0, 1 or 2 choices by the position's first cell, the last one counting; indexes inside
// the list and outside, for the host relays them unchecked.
extern "C" void choisirCoup(Position position, ListeCoups liste) {
    VERIFIER(flux::positionSaine(position), "l'hôte passe une position invalide au joueur");
    VERIFIER(flux::listeSaine(liste), "l'hôte passe une liste invalide au joueur");
    TourJoue tour{position, liste, {0, -1}};
    const int appels = position.colonnes[0].hauteur % 3;
    for (int k = 0; k < appels; ++k) {
        const int32_t indice = liste.nombre - 1 - k * int32_t(position.colonnes[1].hauteur);
        ecrireIndexCoup(indice);
        tour.reponse = Reponse{1, indice};
    }
    tours.push_back(tour);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *donnees, size_t taille) {
    taille = std::min(taille, flux::FLUX_MAX);
    const Attendu attendu = lireAttendu(donnees, taille);
    tours.clear();

    flux::Paire paire;
    flux::envoyerPuisFermer(paire.fd[0], donnees, taille);
    int statut;
    {
        banc::Silence silence;
        banc::Chien chien("l'hôte", banc::delai(10));
        statut = hote::servir(paire.fd[1], NOM, "");
    }
    paire.fermer(1);
    const std::vector<uint8_t> reponses = flux::lireJusquaLaFin(paire.fd[0]);

    VERIFIER(statut == attendu.statut, "l'hôte sort avec %d au lieu de %d", statut, attendu.statut);
    VERIFIER(tours.size() == attendu.tours.size(), "l'hôte joue %zu tours au lieu de %zu",
             tours.size(), attendu.tours.size());
    for (size_t k = 0; k < tours.size(); ++k) {
        const uint8_t *p = donnees + attendu.tours[k];
        VERIFIER(std::memcmp(&tours[k].position, p, sizeof(Position)) == 0 &&
                     std::memcmp(&tours[k].liste, p + sizeof(Position), sizeof(ListeCoups)) == 0,
                 "tour %zu : le joueur ne reçoit pas les records envoyés", k + 1);
    }
    verifierReponses(reponses);
    return 0;
}
