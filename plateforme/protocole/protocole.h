// The protocol between a player's host and the referee: length-prefixed binary frames over a
// stream socket. Each frame is a 4-byte little-endian length (the bytes that follow it), a 1-byte
// type and the payload. The records travel in their exact layouts.
//
//   host -> referee   BONJOUR    "VSKR", version (u16), name and token (each a u8 length, then
//                                up to 64 bytes; the token is empty in a local game)
//   referee -> host   BIENVENUE  version (u16), the player's colour (u8)
//   referee -> host   TOUR       Position (97 bytes), ListeCoups (772 bytes), attempt (u8, 1 to
//                                ESSAIS_MAX), the mover's clock: time left, increment, limit for
//                                this move (each an i32 in milliseconds, see below)
//   host -> referee   COUP       recorded (u8, 0 or 1), index (i32)
//   referee -> host   REFUS      reason (u8: 1 no move recorded, 2 index outside the list), the
//                                index answered (i32, as given; -1 when none), attempt (u8, 1 to
//                                attempts allowed), attempts allowed (u8, 1 to ESSAIS_MAX)
//   referee -> host   FIN        result (u8: 0 draw, 1 yellow, 2 red), reason (u8), Score (4 bytes)
//
// The clock's fields lie within 0 to PENDULE_MAX_MS, a million seconds, the most a --cadence
// gives as its base or its increment. In a game with a clock, time left is 0 or more and the
// limit is 0 to the time left (an answer never has more than the clock); without one, time left
// is -1, the increment 0 and the limit -1 (none) or 0 or more. A clock that increments lift past
// PENDULE_MAX_MS is sent as PENDULE_MAX_MS, and no move is waited for longer.
//
// The referee greets a seat (BIENVENUE) before it sends it anything else. A game that ends before
// a seat was greeted (the other player never greeted the referee) sends that seat nothing: no FIN.
// After FIN the referee either starts another game with TOUR (a tournament keeps its players
// running from game to game) or closes the connection, and the host then ends.
// A frame of the right type and size whose fields lie outside these ranges is a fault, as a wrong
// size is: the host says so and leaves, before the player sees anything of it.
#pragma once

#include "vaskor.h"

#include <cstdint>
#include <cstring>

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "records travel in little-endian layout");

namespace protocole {

inline constexpr uint16_t VERSION = 2; // 2: TOUR carries the clock
inline constexpr int32_t PENDULE_MAX_MS = 1'000'000'000;
inline constexpr uint8_t ESSAIS_MAX = 16; // the referee asks 3
inline constexpr char MAGIE[4] = {'V', 'S', 'K', 'R'};

enum Type : uint8_t { BONJOUR = 1, BIENVENUE = 2, TOUR = 3, COUP = 4, REFUS = 5, FIN = 6 };

// Payload sizes; every frame of a type has exactly its size.
inline constexpr uint32_t TAILLE_TEXTE_MAX = 64;
inline constexpr uint32_t TAILLE_BONJOUR_MIN = 8;
inline constexpr uint32_t TAILLE_BONJOUR_MAX = TAILLE_BONJOUR_MIN + 2 * TAILLE_TEXTE_MAX;
inline constexpr uint32_t TAILLE_BIENVENUE = 3;
inline constexpr uint32_t TAILLE_TOUR = sizeof(Position) + sizeof(ListeCoups) + 1 + 3 * 4;
inline constexpr uint32_t TAILLE_COUP = 5;
inline constexpr uint32_t TAILLE_REFUS = 7;
inline constexpr uint32_t TAILLE_FIN = 6;
inline constexpr uint32_t TAILLE_MAX = TAILLE_TOUR; // the largest frame

// Why an answer was refused.
enum Refus : uint8_t { AUCUN_COUP = 1, INDICE_HORS_LISTE = 2 };
// Why the game ended.
enum RaisonFin : uint8_t { NORMALE = 0, FORFAIT = 1, INTERROMPUE = 2 };

struct Trame {
    uint8_t type;
    uint32_t taille;
    uint8_t donnees[TAILLE_MAX];
};

enum class Lecture {
    OK,
    FERMEE,      // the peer closed the connection
    ERREUR,      // the connection failed
    TROP_LONGUE, // a length above the largest frame, or 0
    DELAI,       // the time limit ran out
    INTERROMPUE, // the interruption descriptor became readable
};

// Reads one whole frame. delaiMs < 0: no limit. fdInterruption >= 0 is watched as well.
Lecture lireTrame(int fd, Trame &trame, int delaiMs = -1, int fdInterruption = -1);
// Writes one whole frame; false when the connection failed.
bool ecrireTrame(int fd, Type type, const void *donnees, uint32_t taille);

const char *decrire(Lecture lecture);
const char *nomType(uint8_t type);

// Checks a frame's type and size; on a fault returns false and names it in erreur.
bool attendre(const Trame &trame, Type type, uint32_t taille, const char **erreur);

// Records received from a peer are checked before use: cells 0 to 47, heights 0 to 5, colours
// VIDE, JAUNE or ROUGE, and a count of 0 to MAX_COUPS.
bool positionValide(const Position &position);
bool listeValide(const ListeCoups &liste);

// A greeting: who the player says it is, and the token it was given (network games).
struct Salut {
    char nom[TAILLE_TEXTE_MAX + 1];
    char jeton[TAILLE_TEXTE_MAX + 1];
};
// Checks and reads a BONJOUR frame; on a fault returns false and names it in erreur.
bool lireBonjour(const Trame &trame, Salut &salut, const char **erreur);

// Payloads.
// The mover's clock as the referee counts it when it sends the turn, in milliseconds.
struct TempsDuTour {
    int32_t resteMs = -1;    // time left on its game clock; -1: the game has no clock
    int32_t incrementMs = 0; // added to it after each move
    int32_t parCoupMs = -1;  // the most this answer may take (clock or limit); -1: no limit
};
struct Tour {
    Position position;
    ListeCoups liste;
    uint8_t essai;
    TempsDuTour pendule;
};
// A clock within the ranges above, with or without a game clock.
bool penduleValide(const TempsDuTour &pendule);
struct Reponse {
    uint8_t choisi;
    int32_t indice;
};
struct Refuse {
    uint8_t raison;
    int32_t indice;
    uint8_t essai, essaisPermis;
};
struct Fin {
    uint8_t resultat, raison;
    Score score;
};
// A refusal within the ranges above: a known reason, attempt 1 to attempts allowed, attempts
// allowed 1 to ESSAIS_MAX.
bool refusValide(const Refuse &refus);

// Payload encoders, for a sender that writes frames itself: each fills d (at least the payload's
// size) and returns the payload's size.
uint32_t coderBienvenue(uint8_t couleur, uint8_t *d);
uint32_t coderTour(const Tour &tour, uint8_t *d);
uint32_t coderRefus(const Refuse &refus, uint8_t *d);
uint32_t coderFin(const Fin &fin, uint8_t *d);

bool envoyerTour(int fd, const Tour &tour);
bool envoyerReponse(int fd, const Reponse &reponse);
bool envoyerRefus(int fd, const Refuse &refus);
bool envoyerFin(int fd, const Fin &fin);
bool envoyerBonjour(int fd, const char *nom, const char *jeton);
bool envoyerBienvenue(int fd, uint8_t couleur);

Tour lireTour(const Trame &t);
Reponse lireReponse(const Trame &t);
Refuse lireRefus(const Trame &t);
Fin lireFin(const Trame &t);

// The host's readers: check the frame's type and size and every field of the record (position,
// list, attempt and clock; reason and attempts), and on a fault return false and name it in
// erreur. The list is not compared with the position's legal moves here: that needs the rules.
bool lireTour(const Trame &t, Tour &tour, const char **erreur);
bool lireRefus(const Trame &t, Refuse &refus, const char **erreur);

} // namespace protocole
