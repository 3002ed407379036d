// One game between two player programs, refereed move by move.
#pragma once

#include "processus.h"
#include "vaskor.h"

#include <cstdint>
#include <string>
#include <vector>

namespace arbitre {

struct Options {
    double temps = 0;            // seconds per move; 0: no limit
    bool hasardSansCoup = false; // after the last refused answer, a random legal move
    int essais = 3;              // answers asked for before a refusal is final
    uint64_t graine = 0;         // the referee's random draws (openings, random moves)
    int delaiAccueilMs = 30000;  // time for a player to start and greet
    bool afficher = true;        // lines and pictures of the game on standard output
    bool couleurs = false;       // ANSI colours in the pictures
    int entree = -1, sortie = -1, erreurs = -1; // players' standard descriptors; -1: the referee's
};

struct CoupJoue {
    uint8_t couleur;
    int32_t indice; // in the list the player was given
    Coup coup;
    bool hasard; // played by the referee for a player whose answers were all refused
};

struct RefusNote {
    int coup; // the move number (from 1) it happened on
    uint8_t couleur;
    int essai;
    int32_t indice; // -1 when no move was recorded
    std::string raison;
};

struct Forfait {
    uint8_t couleur = VIDE; // VIDE: no forfeit
    std::string genre;      // refus, temps, plantage, connexion, protocole, lancement
    std::string detail;
};

struct Partie {
    std::string jaune, rouge;
    uint64_t graine = 0;
    Position depart{};
    std::vector<Coup> ouverture; // moves played by the referee before the players take over
    std::vector<CoupJoue> coups;
    std::vector<RefusNote> refus;
    Forfait forfait;
    Score score{};
    int resultat = 0;     // VIDE for a draw, else the winner's colour
    double temps[3] = {}; // seconds each colour took to answer, indexed by colour
    bool interrompue = false;

    const std::string &nom(uint8_t couleur) const { return couleur == ROUGE ? rouge : jaune; }
};

// Where the players come from, indexed by colour: programs (paths) to start for this game;
// connections already greeted (network play); or processes kept from game to game (a
// tournament's), started from the program when not running and left running after a game they
// played through.
struct Adversaires {
    std::string programmes[3];
    int connexions[3] = {-1, -1, -1};
    Processus *gardes[3] = {};
};

// Plays a game from depart, after the opening moves, between the two players; names are what
// the record and the lines show. Player connections are closed at the end.
Partie jouerPartie(const Adversaires &adversaires, const std::string noms[3],
                   const Position &depart, const std::vector<Coup> &ouverture,
                   const Options &options);

const char *nomCouleur(uint8_t couleur); // "jaune" or "rouge"

} // namespace arbitre
