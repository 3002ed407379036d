/* The rules library: records of the game, move rules, legal moves, score and console display.
   Usable from C and from C++. Every record has a fixed byte layout: the host hands Position and
   ListeCoups to the players by value, so the layouts are part of the binary interface. */
#ifndef VASKOR_H
#define VASKOR_H

#include <stdint.h>

#if defined(__GNUC__)
#define VASKOR_API __attribute__((visibility("default")))
#else
#define VASKOR_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

enum { NB_COLONNES = 48, HAUTEUR_MAX = 5, MAX_VOISINS = 8, MAX_COUPS = 384 };

/* Colour values: the top piece of a stack, or the colour to move. */
enum { VIDE = 0, JAUNE = 1, ROUGE = 2 };

typedef struct Colonne {
    uint8_t hauteur; /* pieces in the stack, 0 to 5 */
    uint8_t sommet;  /* colour of the top piece; VIDE when hauteur is 0 */
} Colonne;

typedef struct Position {
    uint8_t tour; /* the colour to move */
    Colonne colonnes[NB_COLONNES];
} Position;

typedef struct Coup {
    uint8_t origine;     /* the stack that is taken */
    uint8_t destination; /* the stack it is put on */
} Coup;

typedef struct ListeCoups {
    int32_t nombre; /* valid entries, 0 to MAX_COUPS */
    Coup coups[MAX_COUPS];
} ListeCoups;

typedef struct Voisins {
    uint8_t nombre; /* valid entries, 0 to MAX_VOISINS */
    uint8_t cases[MAX_VOISINS];
} Voisins;

typedef struct Score {
    uint8_t nbJaunes;
    uint8_t nbJaunes5;
    uint8_t nbRouges;
    uint8_t nbRouges5;
} Score;

/* The neighbour table, defined by the host and bound when the library is loaded; only read here. */
extern VASKOR_API Voisins topologie[NB_COLONNES];

/* The starting position. All zero in the library; a definition earlier in the process's symbol
   lookup (the host's) takes its place. */
extern VASKOR_API Position positionInitiale;

VASKOR_API uint8_t nbVoisins(uint8_t cellule);
VASKOR_API Voisins getVoisins(uint8_t cellule);
VASKOR_API Position getPositionInitiale(void);
VASKOR_API ListeCoups getCoupsLegaux(Position position);
VASKOR_API void addCoup(ListeCoups *liste, uint8_t origine, uint8_t destination);
VASKOR_API uint8_t estValide(uint8_t origine, uint8_t destination, Position position);
VASKOR_API Position jouerCoup(Position position, uint8_t origine, uint8_t destination);

VASKOR_API Score evaluerScore(Position position);
VASKOR_API void afficherScore(Score score);
VASKOR_API void afficherPosition(Position position);
VASKOR_API void afficherListeCoups(ListeCoups liste);
VASKOR_API void listerVoisins(uint8_t cellule);

#ifdef __cplusplus
}
#endif

#ifdef __cplusplus
#include <cstddef>
static_assert(sizeof(Colonne) == 2 && offsetof(Colonne, sommet) == 1);
static_assert(sizeof(Position) == 97 && offsetof(Position, colonnes) == 1);
static_assert(sizeof(Coup) == 2 && offsetof(Coup, destination) == 1);
static_assert(sizeof(ListeCoups) == 772 && offsetof(ListeCoups, coups) == 4);
static_assert(sizeof(Voisins) == 9 && offsetof(Voisins, cases) == 1);
static_assert(sizeof(Score) == 4 && offsetof(Score, nbJaunes5) == 1 &&
              offsetof(Score, nbRouges) == 2 && offsetof(Score, nbRouges5) == 3);
#else
_Static_assert(sizeof(Position) == 97, "Position layout");
_Static_assert(sizeof(ListeCoups) == 772, "ListeCoups layout");
_Static_assert(sizeof(Voisins) == 9, "Voisins layout");
_Static_assert(sizeof(Score) == 4, "Score layout");
#endif

#endif
