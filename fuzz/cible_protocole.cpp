// Fuzz target for the host-referee protocol: any byte stream, sent whole through a socket pair and
// closed, is read frame by frame with lireTrame, as the host and the referee read their peer.
// Each answer of lireTrame is compared with a plain reading of the bytes (a whole frame, a
// truncated one, a length of 0 or above the largest frame). Each frame read is then handed to
// every reader of both sides (attendre, lireBonjour, lireTour with positionValide and listeValide,
// lireReponse, lireRefus, lireFin), whose verdicts are compared with the layouts; a record that
// reads back is sent again and must come back as the same bytes.
//
// Input: the byte stream, at most flux::FLUX_MAX bytes of it.
#include "flux.h"

#include <algorithm>

namespace {

using namespace protocole;
using flux::Paire;

constexpr int DELAI_MS = 5000; // the stream is closed: a read never waits for it

// The greeting read from its layout: magic, the protocol version, then name and token, each a
// length of at most 64 and its bytes, filling the frame exactly.
bool salutSain(const Trame &t, Salut &s) {
    if (t.type != BONJOUR || t.taille < TAILLE_BONJOUR_MIN || t.taille > TAILLE_BONJOUR_MAX)
        return false;
    if (std::memcmp(t.donnees, "VSKR", 4) != 0 || t.donnees[4] != VERSION || t.donnees[5] != 0)
        return false;
    size_t k = 6;
    for (char *texte : {s.nom, s.jeton}) {
        if (k >= t.taille) return false;
        const size_t n = t.donnees[k];
        if (n > TAILLE_TEXTE_MAX || k + 1 + n > t.taille) return false;
        std::memcpy(texte, t.donnees + k + 1, n);
        texte[n] = 0;
        k += 1 + n;
    }
    return k == t.taille;
}

// Sends a record with its writer and reads it back: it must come back as the frame it was read
// from.
template <class Envoi> void allerRetour(const Trame &t, Envoi envoyer) {
    Paire paire;
    VERIFIER(envoyer(paire.fd[0]), "%s : envoi impossible", nomType(t.type));
    Trame retour;
    const Lecture l = lireTrame(paire.fd[1], retour, DELAI_MS);
    VERIFIER(l == Lecture::OK, "%s renvoyé : %s", nomType(t.type), decrire(l));
    VERIFIER(retour.type == t.type && retour.taille == t.taille &&
                 std::memcmp(retour.donnees, t.donnees, t.taille) == 0,
             "%s renvoyé : trame différente", nomType(t.type));
}

void lireBonjourDesDeuxCotes(const Trame &t) {
    Salut lu, attendu;
    const char *erreur = nullptr;
    const bool ok = lireBonjour(t, lu, &erreur);
    const bool sain = salutSain(t, attendu);
    VERIFIER(ok == sain, "lireBonjour : %d au lieu de %d", ok, sain);
    VERIFIER(ok == (erreur == nullptr), "lireBonjour : erreur mal donnée");
    if (!ok) return;
    VERIFIER(std::strcmp(lu.nom, attendu.nom) == 0 && std::strcmp(lu.jeton, attendu.jeton) == 0,
             "lireBonjour : nom ou jeton différent");
    // Texts holding a zero byte cannot be sent again as they came: strlen stops there.
    if (std::strlen(lu.nom) == t.donnees[6] && std::strlen(lu.jeton) == t.donnees[7 + t.donnees[6]])
        allerRetour(t, [&](int fd) { return envoyerBonjour(fd, lu.nom, lu.jeton); });
}

void lireDesDeuxCotes(const Trame &t) {
    VERIFIER(nomType(t.type) != nullptr, "nomType");
    // attendre: the type and the size, nothing else.
    for (uint8_t type = BONJOUR; type <= FIN; ++type) {
        const char *erreur = nullptr;
        const uint32_t taille = type == TOUR ? TAILLE_TOUR : TAILLE_COUP;
        const bool ok = attendre(t, Type(type), taille, &erreur);
        VERIFIER(ok == (t.type == type && t.taille == taille), "attendre(%d, %u)", type, taille);
        VERIFIER(ok || erreur != nullptr, "attendre : faute sans message");
    }
    const char *erreur = nullptr;
    switch (t.type) {
    case BONJOUR:
        lireBonjourDesDeuxCotes(t);
        break;
    case BIENVENUE:
        // The writer puts its own version: only a frame of that version comes back the same.
        if (attendre(t, BIENVENUE, TAILLE_BIENVENUE, &erreur) && t.donnees[0] == VERSION &&
            t.donnees[1] == 0)
            allerRetour(t, [&](int fd) { return envoyerBienvenue(fd, t.donnees[2]); });
        break;
    case TOUR:
        if (attendre(t, TOUR, TAILLE_TOUR, &erreur)) {
            const Tour tour = lireTour(t);
            VERIFIER(positionValide(tour.position) == flux::positionSaine(tour.position),
                     "positionValide différent");
            VERIFIER(listeValide(tour.liste) == flux::listeSaine(tour.liste),
                     "listeValide différent");
            allerRetour(t, [&](int fd) { return envoyerTour(fd, tour); });
        }
        break;
    case COUP:
        if (attendre(t, COUP, TAILLE_COUP, &erreur)) {
            const Reponse r = lireReponse(t);
            VERIFIER(r.choisi == t.donnees[0] && int32_t(flux::u32(t.donnees + 1)) == r.indice,
                     "lireReponse");
            allerRetour(t, [&](int fd) { return envoyerReponse(fd, r); });
        }
        break;
    case REFUS:
        if (attendre(t, REFUS, TAILLE_REFUS, &erreur)) {
            const Refuse r = lireRefus(t);
            allerRetour(t, [&](int fd) { return envoyerRefus(fd, r); });
        }
        break;
    case FIN:
        if (attendre(t, FIN, TAILLE_FIN, &erreur)) {
            const Fin f = lireFin(t);
            allerRetour(t, [&](int fd) { return envoyerFin(fd, f); });
        }
        break;
    default:
        break;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *donnees, size_t taille) {
    taille = std::min(taille, flux::FLUX_MAX);
    Paire paire;
    flux::envoyerPuisFermer(paire.fd[0], donnees, taille);

    // No writer takes more than the largest frame, and none writes part of one.
    static uint8_t trop[TAILLE_MAX + 1];
    VERIFIER(!ecrireTrame(paire.fd[0], TOUR, trop, TAILLE_MAX + 1), "trame trop longue écrite");

    size_t debut = 0;
    for (;;) {
        Trame t;
        const Lecture l = lireTrame(paire.fd[1], t, DELAI_MS);
        const flux::Trame a = flux::trameEn(donnees, taille, debut);
        VERIFIER(decrire(l) != nullptr, "decrire");
        VERIFIER(l == a.lecture, "trame à l'octet %zu : %s au lieu de %s", debut, decrire(l),
                 decrire(a.lecture));
        if (l != Lecture::OK) break;
        VERIFIER(t.type == a.type && t.taille == a.taille &&
                     std::memcmp(t.donnees, a.donnees, t.taille) == 0,
                 "trame à l'octet %zu : contenu différent", debut);
        lireDesDeuxCotes(t);
        debut = a.fin;
    }
    return 0;
}
