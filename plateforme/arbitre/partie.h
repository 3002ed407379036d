// One game between two seats, refereed move by move: what happens is reported to a narrator as
// it happens, and gathered in the game's record.
#pragma once

#include "siege.h"
#include "vaskor.h"

#include <cstdint>
#include <string>
#include <vector>

namespace arbitre {

// A game clock: base seconds at the start, increment seconds gained after each move. A clock
// runs while its player thinks; one that runs out loses the game on time.
struct Cadence {
    double base = 0, increment = 0;
    bool active() const { return base > 0; }
};
// "BASE+INC" (or "BASE", no increment) in seconds; false when the text is not one.
bool lireCadence(const std::string &texte, Cadence &cadence);
std::string ecrireCadence(const Cadence &cadence);

struct Options {
    double temps[3] = {};        // seconds per move, by colour; 0: no limit
    Cadence cadence[3];          // game clocks, by colour; inactive: none
    bool hasardSansCoup = false; // after the last refused answer, a random legal move
    int essais = 3;              // answers asked for before a refusal is final
    uint64_t graine = 0;         // the game's random moves
    int delaiAccueilMs = 30000;  // time for a player to start and greet
    std::string evenement;       // the event the game belongs to; empty: none
};

struct CoupJoue {
    uint8_t couleur;
    int32_t indice; // in the list the player was given
    Coup coup;
    bool hasard;      // played by the referee for a player whose answers were all refused
    double duree = 0; // seconds the player took over this move, every attempt counted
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
    std::string genre;      // refus, temps, bloqué, plantage, mémoire, connexion, protocole, ...
    std::string detail;
};

// The analysis of one position of a game (arbitre analyser), from yellow's point of view.
struct Evaluation {
    int32_t valeur = 0;     // hundredths of a stack; beyond +-29000, a game won (evaluation.h)
    bool aCoup = false;     // false in a position without a legal move
    Coup meilleur{};        // the best move found
    bool prouve = false;    // the search reached the end of every line: resultat is certain
    int resultat = VIDE;    // when prouve: the winner with best play, VIDE for a draw
    int32_t profondeur = 0; // moves deep, of the last search completed
};

struct Partie {
    std::string jaune, rouge;
    uint64_t graine = 0;
    int essais = 3; // answers a player was allowed per move
    Position depart{};
    std::vector<Coup> ouverture; // moves played by the referee before the players take over
    std::vector<CoupJoue> coups;
    std::vector<RefusNote> refus;
    Forfait forfait;
    Score score{};
    int resultat = 0;          // VIDE for a draw, else the winner's colour
    double temps[3] = {};      // seconds each colour took to answer, indexed by colour
    Cadence cadence[3];        // each colour's game clock, when it had one
    bool sortieCoupee[3] = {}; // a player's output went past its allowance and was cut
    bool interrompue = false;
    std::string date;                // when the game started (horodatage.h); empty in older records
    std::string evenement;           // the event it belongs to; empty: none
    std::vector<Evaluation> analyse; // one per position from the start of play; empty: none

    const std::string &nom(uint8_t couleur) const { return couleur == ROUGE ? rouge : jaune; }
};

// What a game reports as it goes: the live terminal, a replay and a page each tell it their way.
// Every event comes with the game as it stands.
struct Narrateur {
    virtual ~Narrateur() = default;
    virtual void debut(const Partie &, const Position &) {}
    virtual void refus(const Partie &, const RefusNote &) {}
    virtual void coup(const Partie &, int /*numero*/, const CoupJoue &, const Position &) {}
    virtual void forfait(const Partie &) {}
    virtual void fin(const Partie &) {}
    virtual void interruption(const Partie &) {}
};

// The narration on a terminal: the lines and the pictures of the board.
struct NarrateurTerminal : Narrateur {
    bool couleurs = false;
    double pause = 0; // seconds before each move (a replay)

    void debut(const Partie &p, const Position &position) override;
    void refus(const Partie &p, const RefusNote &r) override;
    void coup(const Partie &p, int numero, const CoupJoue &c, const Position &apres) override;
    void forfait(const Partie &p) override;
    void fin(const Partie &p) override;
    void interruption(const Partie &p) override;
};

// Plays a game from depart, after the opening moves, between two seats (indexed by colour)
// named noms[colour], greeting those not greeted yet. The seats are left as the game left them:
// the caller stops them, or keeps for another game those that ended it in good health.
Partie jouerPartie(Siege *sieges[3], const std::string noms[3], const Position &depart,
                   const std::vector<Coup> &ouverture, const Options &options, Narrateur &narrateur,
                   int interruption);

// A game lost before it began (a player that could not be started): its record.
Partie partieNonJouee(const std::string noms[3], const Position &depart,
                      const std::vector<Coup> &ouverture, const Options &options, uint8_t perdant,
                      const std::string &genre, const std::string &detail, Narrateur &narrateur);

// Whether the seat of this colour may play another game: it ended this one in good health (a
// refusal forfeit leaves a player healthy; a crash, a timeout or a broken protocol does not).
bool sainApres(const Partie &partie, uint8_t couleur, const Siege &siege);

const char *nomCouleur(uint8_t couleur); // "jaune" or "rouge"

} // namespace arbitre
