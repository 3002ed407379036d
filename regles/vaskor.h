/* The rules library: records of the game, move rules, legal moves, score and console display.
   Usable from C and from C++. Every record has a fixed byte layout: the host hands Position and
   ListeCoups to the players by value, so the layouts are part of the binary interface (the
   protocol's reference, protocole.md, gives them byte by byte).

   Every operation takes its records by value and answers new ones: nothing changes a caller's
   record but addCoup, which appends to the list it is given. No operation checks that a cell
   number lies in 0 to 47 (take them from a move list or from getVoisins), and none allocates,
   locks or keeps state: any thread may call any of them. */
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

/* NB_COLONNES cells, numbered 0 to 47; stacks of at most HAUTEUR_MAX pieces; at most MAX_VOISINS
   neighbours per cell, so at most MAX_COUPS (48 x 8) moves in a list. */
enum { NB_COLONNES = 48, HAUTEUR_MAX = 5, MAX_VOISINS = 8, MAX_COUPS = 384 };

/* Colour values: the top piece of a stack, or the colour to move. */
enum { VIDE = 0, JAUNE = 1, ROUGE = 2 };

/* One cell (2 bytes). The stack is owned by the colour of its top piece. */
typedef struct Colonne {
    uint8_t hauteur; /* pieces in the stack, 0 to 5 */
    uint8_t sommet;  /* colour of the top piece; VIDE when hauteur is 0 */
} Colonne;

/* A position (97 bytes): the colour to move, then the 48 cells. A player is handed the position
   where it is to move: tour is its own colour, and a stack is its own when its sommet equals
   tour. */
typedef struct Position {
    uint8_t tour; /* the colour to move: JAUNE or ROUGE */
    Colonne colonnes[NB_COLONNES];
} Position;

/* A move (2 bytes): the whole origin stack is put on the destination stack, a neighbour. */
typedef struct Coup {
    uint8_t origine;     /* the stack that is taken */
    uint8_t destination; /* the stack it is put on */
} Coup;

/* A list of moves (772 bytes). Entries from nombre on carry no move; in a list made by
   getCoupsLegaux they are all zero. */
typedef struct ListeCoups {
    int32_t nombre; /* valid entries, 0 to MAX_COUPS */
    Coup coups[MAX_COUPS];
} ListeCoups;

/* The neighbours of one cell (9 bytes), in the table's order (ascending on the standard board). */
typedef struct Voisins {
    uint8_t nombre; /* valid entries, 0 to MAX_VOISINS */
    uint8_t cases[MAX_VOISINS];
} Voisins;

/* The stacks of each colour and, among them, those of height 5 (4 bytes, returned as one 32-bit
   unit). At the end of a game, more stacks wins; on equal stacks, more stacks of 5; else a draw. */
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

/* The number of neighbours of a cell: topologie[cellule].nombre. */
VASKOR_API uint8_t nbVoisins(uint8_t cellule);
/* The neighbours of a cell: a copy of topologie[cellule]. */
VASKOR_API Voisins getVoisins(uint8_t cellule);
/* A copy of positionInitiale: the starting position in a player program (yellow moves first). */
VASKOR_API Position getPositionInitiale(void);
/* Every legal move of the position, whatever colour each stack is and whatever tour says: for
   each origin cell from 0 to 47 that is not empty, each neighbour in the table's order that is
   not empty and whose height added to the origin's is at most HAUTEUR_MAX. This is the order of
   the list a player is handed, so an index found here is an index there. Prints nothing. */
VASKOR_API ListeCoups getCoupsLegaux(Position position);
/* Appends the move (origine, destination) to *liste and adds 1 to nombre, without testing that
   the list has room (MAX_COUPS). */
VASKOR_API void addCoup(ListeCoups *liste, uint8_t origine, uint8_t destination);
/* 1 when the move is allowed in the position, 0 when it is not. The checks, in this order: the
   origin is not empty, the destination is not empty, the two heights add up to at most
   HAUTEUR_MAX, the destination is a neighbour of the origin. A refusal prints its reason on
   standard output ("jouerCoup impossible : ..."). Colours and tour play no part. */
VASKOR_API uint8_t estValide(uint8_t origine, uint8_t destination, Position position);
/* The position after the move: the destination holds both stacks and takes the origin's top
   colour, the origin is empty, and tour passes to the other colour (ROUGE after JAUNE, JAUNE
   after anything else). A move that estValide refuses answers the position unchanged, tour
   included, after the reason printed. The position given is never changed. */
VASKOR_API Position jouerCoup(Position position, uint8_t origine, uint8_t destination);

/* Counts the stacks of each colour and those of height 5; an empty cell counts for nobody, any
   top other than JAUNE counts as red. tour is not read. */
VASKOR_API Score evaluerScore(Position position);
/* Prints "J: a (b piles de 5) - R : c (d piles de 5)" and a newline on standard output. */
VASKOR_API void afficherScore(Score score);
/* Prints one line per cell on standard output: its number, its height and its top colour's word
   ("rouge", or "jaune" for any other value, an empty cell's included). */
VASKOR_API void afficherPosition(Position position);
/* Prints one line per move of the list on standard output: its index, origin and destination. */
VASKOR_API void afficherListeCoups(ListeCoups liste);
/* Prints the neighbours of a cell on one line of standard output. */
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
