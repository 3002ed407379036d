// A game as the referee records it: the players, the start and opening, every move with the time
// it took, every refusal, the forfeit or the result, and its analysis when it has one; and the
// narrator, to whom a game reports what happens as it happens. Nothing here knows a process or a
// connection: records, standings and pages are built on this alone.
#pragma once

#include "commun/forfait.h"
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
    GenreForfait genre = GenreForfait::AUCUN;
    std::string detail;
    std::string motLu; // AUTRE: the word the record held, written back as it was

    std::string mot() const { return genre == GenreForfait::AUTRE ? motLu : motDuForfait(genre); }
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

} // namespace arbitre
