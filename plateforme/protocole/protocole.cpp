/*
 * Moves whole frames over a stream socket and converts their payloads to and from records. Reading
 * goes from lireTrame, which fills a Trame within one deadline, to a reader that decodes the
 * payload; sending goes from an encoder that lays the fields side by side to ecrireTrame, which
 * adds the header. The readers that report an error check the type and size before decoding and
 * the field values after it, while the others rely on the caller having checked the frame. Nothing
 * is kept between calls, so the stream's position is the only state two successive reads share.
 */
#include "protocole.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace protocole {

namespace {

using Horloge = std::chrono::steady_clock;

// Waits until fd is readable, the deadline passes or the interruption descriptor fires.
Lecture attendreLisible(int fd, Horloge::time_point echeance, bool limite, int fdInterruption) {
    // The time left is worked out again from the fixed deadline on each turn, so signals that cut
    // poll short do not lengthen the wait.
    for (;;) {
        int attente = -1;
        if (limite) {
            const auto reste =
                std::chrono::duration_cast<std::chrono::milliseconds>(echeance - Horloge::now());
            // The cast drops fractions, so less than a millisecond left counts as expired. A delay
            // of 0 therefore gives DELAI without polling the socket.
            if (reste.count() <= 0) return Lecture::DELAI;
            attente = int(reste.count());
        }
        pollfd fds[2] = {{fd, POLLIN, 0}, {fdInterruption, POLLIN, 0}};
        const int n = poll(fds, fdInterruption >= 0 ? 2 : 1, attente);
        if (n < 0) {
            if (errno == EINTR) continue;
            return Lecture::ERREUR;
        }
        // Tested before the data, so an interruption wins when both descriptors are ready.
        if (fdInterruption >= 0 && (fds[1].revents & POLLIN)) return Lecture::INTERROMPUE;
        if (n > 0 && fds[0].revents) return Lecture::OK; // data, hang-up or error: recv tells
    }
}

// A stream may deliver a frame in pieces, so this accumulates until taille bytes are in. Every
// wait uses the same deadline, and a taille of 0 returns OK without touching the socket.
Lecture lireExactement(int fd, uint8_t *tampon, size_t taille, Horloge::time_point echeance,
                       bool limite, int fdInterruption) {
    size_t lu = 0;
    while (lu < taille) {
        const Lecture l = attendreLisible(fd, echeance, limite, fdInterruption);
        if (l != Lecture::OK) return l;
        // Readiness reported by poll is no guarantee that data is still there. Without
        // MSG_DONTWAIT, recv could block past the deadline; with it, EAGAIN leads back to the
        // wait.
        const ssize_t n = recv(fd, tampon + lu, taille - lu, MSG_DONTWAIT);
        if (n == 0) return Lecture::FERMEE;
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) continue;
            return errno == ECONNRESET ? Lecture::FERMEE : Lecture::ERREUR;
        }
        lu += size_t(n);
    }
    return Lecture::OK;
}

bool ecrireTout(int fd, const uint8_t *octets, size_t taille) {
    size_t ecrit = 0;
    while (ecrit < taille) {
        // send may take only part of the bytes, hence the loop. MSG_NOSIGNAL makes a vanished peer
        // an error return instead of a SIGPIPE that would end the process.
        const ssize_t n = send(fd, octets + ecrit, taille - ecrit, MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        ecrit += size_t(n);
    }
    return true;
}

// Writes the raw bytes and advances the cursor, so successive calls leave no padding between
// fields: a Reponse's u8 and i32 take 5 bytes here, whatever the struct occupies. memcpy also
// allows the unaligned i32.
template <class T> void copier(uint8_t *&p, const T &valeur) {
    std::memcpy(p, &valeur, sizeof valeur);
    p += sizeof valeur;
}
// The mirror of copier: fields must be extracted in the order and with the types they were
// written.
template <class T> void extraire(const uint8_t *&p, T &valeur) {
    std::memcpy(&valeur, p, sizeof valeur);
    p += sizeof valeur;
}

} // namespace

Lecture lireTrame(int fd, Trame &trame, int delaiMs, int fdInterruption) {
    const bool limite = delaiMs >= 0;
    // One deadline covers header and payload together, so a peer that sends slowly gains no extra
    // time.
    const auto echeance = Horloge::now() + std::chrono::milliseconds(limite ? delaiMs : 0);
    uint8_t entete[5];
    Lecture l = lireExactement(fd, entete, sizeof entete, echeance, limite, fdInterruption);
    if (l != Lecture::OK) return l;
    uint32_t longueur;
    std::memcpy(&longueur, entete, 4);
    // The length counts the type byte: a COUP with 5 payload bytes announces 6. Zero is tested
    // first because longueur - 1 would wrap around. The bound keeps the payload inside
    // trame.donnees; a refused payload stays unread, so the next bytes are not a frame header.
    if (longueur == 0 || longueur - 1 > TAILLE_MAX) return Lecture::TROP_LONGUE;
    trame.type = entete[4];
    trame.taille = longueur - 1;
    return lireExactement(fd, trame.donnees, trame.taille, echeance, limite, fdInterruption);
}

bool ecrireTrame(int fd, Type type, const void *donnees, uint32_t taille) {
    uint8_t tampon[5 + TAILLE_MAX];
    if (taille > TAILLE_MAX) return false;
    const uint32_t longueur = taille + 1;
    std::memcpy(tampon, &longueur, 4);
    tampon[4] = type;
    // With no payload, donnees may be null, which memcpy does not accept.
    if (taille) std::memcpy(tampon + 5, donnees, taille);
    return ecrireTout(fd, tampon, 5 + size_t(taille));
}

const char *decrire(Lecture lecture) {
    switch (lecture) {
    case Lecture::OK:
        return "trame reçue";
    case Lecture::FERMEE:
        return "connexion fermée";
    case Lecture::ERREUR:
        return "erreur de connexion";
    case Lecture::TROP_LONGUE:
        return "trame de longueur invalide";
    case Lecture::DELAI:
        return "temps dépassé";
    case Lecture::INTERROMPUE:
        return "interrompue";
    }
    return "?";
}

const char *nomType(uint8_t type) {
    switch (type) {
    case BONJOUR:
        return "BONJOUR";
    case BIENVENUE:
        return "BIENVENUE";
    case TOUR:
        return "TOUR";
    case COUP:
        return "COUP";
    case REFUS:
        return "REFUS";
    case FIN:
        return "FIN";
    }
    return "inconnu";
}

// Leaves *erreur untouched on success, which is why the readers below set it to null beforehand.
bool attendre(const Trame &trame, Type type, uint32_t taille, const char **erreur) {
    if (trame.type != type) {
        *erreur = "type de trame inattendu";
        return false;
    }
    if (trame.taille != taille) {
        *erreur = "taille de trame invalide";
        return false;
    }
    return true;
}

bool positionValide(const Position &p) {
    if (p.tour != JAUNE && p.tour != ROUGE) return false;
    for (const Colonne &c : p.colonnes) {
        if (c.hauteur > HAUTEUR_MAX || c.sommet > ROUGE) return false;
        // Height and colour must agree: height 0 with JAUNE is refused, and so is height 2 with
        // VIDE.
        if ((c.hauteur == 0) != (c.sommet == VIDE)) return false;
    }
    return true;
}

bool listeValide(const ListeCoups &l) {
    // The count bounds the loop over the array, so it is checked first. Entries past nombre are
    // not examined.
    if (l.nombre < 0 || l.nombre > MAX_COUPS) return false;
    for (int k = 0; k < l.nombre; ++k)
        if (l.coups[k].origine >= NB_COLONNES || l.coups[k].destination >= NB_COLONNES)
            return false;
    return true;
}

bool penduleValide(const TempsDuTour &p) {
    const auto borne = [](int32_t ms) { return ms >= 0 && ms <= PENDULE_MAX_MS; };
    // -1 marks a game without a clock, where only the limit for the move may be set. With a clock,
    // -1 is out of range everywhere: 60000 left accepts a limit of 60000, but neither 70000 nor
    // -1.
    if (p.resteMs == -1) return p.incrementMs == 0 && (p.parCoupMs == -1 || borne(p.parCoupMs));
    return borne(p.resteMs) && borne(p.incrementMs) && borne(p.parCoupMs) &&
           p.parCoupMs <= p.resteMs;
}

// The index is left unchecked, since it repeats whatever the player answered.
bool refusValide(const Refuse &r) {
    return (r.raison == AUCUN_COUP || r.raison == INDICE_HORS_LISTE) && r.essaisPermis >= 1 &&
           r.essaisPermis <= ESSAIS_MAX && r.essai >= 1 && r.essai <= r.essaisPermis;
}

bool envoyerBonjour(int fd, const char *nom, const char *jeton) {
    uint8_t d[TAILLE_BONJOUR_MAX], *p = d;
    copier(p, MAGIE);
    copier(p, VERSION);
    for (const char *texte : {nom, jeton}) {
        // Cutting at 64 bytes keeps the length in a u8 and the payload within d: 4 + 2 + 2 * (1 +
        // 64) = 136, TAILLE_BONJOUR_MAX.
        const uint8_t n = uint8_t(std::min<size_t>(std::strlen(texte), TAILLE_TEXTE_MAX));
        copier(p, n);
        std::memcpy(p, texte, n);
        p += n;
    }
    return ecrireTrame(fd, BONJOUR, d, uint32_t(p - d));
}

bool lireBonjour(const Trame &t, Salut &salut, const char **erreur) {
    *erreur = nullptr;
    // The order matters: the minimum size guarantees that the magic and the version are present
    // before they are read.
    if (t.type != BONJOUR)
        *erreur = "type de trame inattendu";
    else if (t.taille < TAILLE_BONJOUR_MIN || t.taille > TAILLE_BONJOUR_MAX)
        *erreur = "taille de trame invalide";
    else if (std::memcmp(t.donnees, MAGIE, 4) != 0)
        *erreur = "salut inconnu";
    if (*erreur) return false;
    uint16_t version;
    std::memcpy(&version, t.donnees + 4, sizeof version);
    if (version != VERSION) {
        *erreur = "version du protocole différente";
        return false;
    }
    uint32_t k = 6;
    for (char *texte : {salut.nom, salut.jeton}) {
        // At the end of the payload, n takes the impossible length 65 and falls into the same
        // refusal. For the name "Ana" and an empty token, the lengths are at 6 and 10, and k ends
        // at 11, the payload's size.
        const uint32_t n = k < t.taille ? t.donnees[k] : TAILLE_TEXTE_MAX + 1;
        if (n > TAILLE_TEXTE_MAX || k + 1 + n > t.taille) {
            *erreur = "salut mal formé";
            return false;
        }
        std::memcpy(texte, t.donnees + k + 1, n);
        texte[n] = 0;
        k += 1 + n;
    }
    // Bytes left over after the token are refused too.
    if (k != t.taille) {
        *erreur = "salut mal formé";
        return false;
    }
    return true;
}

uint32_t coderBienvenue(uint8_t couleur, uint8_t *d) {
    uint8_t *p = d;
    copier(p, VERSION);
    copier(p, couleur);
    return TAILLE_BIENVENUE;
}

uint32_t coderTour(const Tour &t, uint8_t *d) {
    uint8_t *p = d;
    copier(p, t.position);
    copier(p, t.liste);
    copier(p, t.essai);
    copier(p, t.pendule.resteMs);
    copier(p, t.pendule.incrementMs);
    copier(p, t.pendule.parCoupMs);
    // The returned constant has to match the copies above; a field added to one must be added to
    // the other.
    return TAILLE_TOUR;
}

uint32_t coderRefus(const Refuse &r, uint8_t *d) {
    uint8_t *p = d;
    copier(p, r.raison);
    copier(p, r.indice);
    copier(p, r.essai);
    copier(p, r.essaisPermis);
    return TAILLE_REFUS;
}

uint32_t coderFin(const Fin &f, uint8_t *d) {
    uint8_t *p = d;
    copier(p, f.resultat);
    copier(p, f.raison);
    copier(p, f.score);
    return TAILLE_FIN;
}

bool envoyerBienvenue(int fd, uint8_t couleur) {
    uint8_t d[TAILLE_BIENVENUE];
    // The encoder runs while the arguments are evaluated, so d is filled before ecrireTrame reads
    // it.
    return ecrireTrame(fd, BIENVENUE, d, coderBienvenue(couleur, d));
}

bool envoyerTour(int fd, const Tour &t) {
    uint8_t d[TAILLE_TOUR];
    return ecrireTrame(fd, TOUR, d, coderTour(t, d));
}

bool envoyerReponse(int fd, const Reponse &r) {
    uint8_t d[TAILLE_COUP], *p = d;
    copier(p, r.choisi);
    copier(p, r.indice);
    return ecrireTrame(fd, COUP, d, sizeof d);
}

bool envoyerRefus(int fd, const Refuse &r) {
    uint8_t d[TAILLE_REFUS];
    return ecrireTrame(fd, REFUS, d, coderRefus(r, d));
}

bool envoyerFin(int fd, const Fin &f) {
    uint8_t d[TAILLE_FIN];
    return ecrireTrame(fd, FIN, d, coderFin(f, d));
}

// Reads TAILLE_TOUR bytes whatever trame.taille says, so the size must have been checked first.
Tour lireTour(const Trame &t) {
    Tour r;
    const uint8_t *p = t.donnees;
    extraire(p, r.position);
    extraire(p, r.liste);
    extraire(p, r.essai);
    extraire(p, r.pendule.resteMs);
    extraire(p, r.pendule.incrementMs);
    extraire(p, r.pendule.parCoupMs);
    return r;
}

bool lireTour(const Trame &t, Tour &tour, const char **erreur) {
    *erreur = nullptr;
    if (!attendre(t, TOUR, TAILLE_TOUR, erreur)) return false;
    // The record is stored before its fields are checked: after a false return, tour may hold
    // refused values.
    tour = lireTour(t);
    if (!positionValide(tour.position))
        *erreur = "position invalide";
    else if (!listeValide(tour.liste))
        *erreur = "liste de coups invalide";
    else if (tour.essai < 1 || tour.essai > ESSAIS_MAX)
        *erreur = "numéro d'essai invalide";
    else if (!penduleValide(tour.pendule))
        *erreur = "pendule invalide";
    return *erreur == nullptr;
}

bool lireRefus(const Trame &t, Refuse &refus, const char **erreur) {
    *erreur = nullptr;
    if (!attendre(t, REFUS, TAILLE_REFUS, erreur)) return false;
    refus = lireRefus(t);
    if (!refusValide(refus)) *erreur = "refus invalide";
    return *erreur == nullptr;
}

Reponse lireReponse(const Trame &t) {
    Reponse r;
    const uint8_t *p = t.donnees;
    extraire(p, r.choisi);
    extraire(p, r.indice);
    return r;
}

// Decodes without checks, for the overload above, which tests the size before and the ranges
// after.
Refuse lireRefus(const Trame &t) {
    Refuse r;
    const uint8_t *p = t.donnees;
    extraire(p, r.raison);
    extraire(p, r.indice);
    extraire(p, r.essai);
    extraire(p, r.essaisPermis);
    return r;
}

Fin lireFin(const Trame &t) {
    Fin r;
    const uint8_t *p = t.donnees;
    extraire(p, r.resultat);
    extraire(p, r.raison);
    extraire(p, r.score);
    return r;
}

} // namespace protocole
