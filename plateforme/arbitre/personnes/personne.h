// A person's seat: a person plays through the referee itself, at the terminal or in a browser.
//
// To the game it is one more seat. A thread of the referee holds one end of a socket pair and
// speaks the players' protocol on it, as a player's host would: it greets, and for each TOUR it
// asks the person, through an interlocutor, for a move of the list, and answers with its index.
// The game holds the other end and knows nothing else, so a person's game is refereed, recorded
// and replayed exactly as any other. Wrong input is the interlocutor's business: only a legal
// move ever reaches the game, so a person never gets a refusal. A person who leaves closes the
// connection, and the game records the forfeit.
#pragma once

#include "commun/erreur.h"
#include "partie/narrateur.h"
#include "sieges/siege.h"
#include "vaskor.h"

#include <atomic>
#include <cstdio>
#include <string>
#include <thread>

namespace arbitre {

// How a wait for the person's move ended.
enum class Choix : uint8_t {
    COUP,    // indice holds the move chosen
    ABANDON, // the person left (end of input, the page's button)
    FIN,     // the game ended meanwhile (an interruption): the seat reads why
};

// Whoever shows the game to the person and takes the moves.
struct Interlocuteur {
    virtual ~Interlocuteur() = default;
    // Asks for a move of liste, the person to move in position; origine and destination are the
    // opponent's last move (-1 when there is none); resteMs is the person's clock as the turn
    // starts, from the game's TOUR (-1: no clock). veille becomes readable when the game ends
    // meanwhile (an interruption, or the person's time run out): the wait then returns FIN.
    virtual Choix choisir(const Position &position, const ListeCoups &liste, int origine,
                          int destination, int32_t resteMs, int veille, int32_t &indice) = 0;
};

// Seats a person: siege gets the game's end of a socket pair, fil the thread that plays the
// other end through interlocuteur, greeting the game as nom. depart is the game's first position
// (to tell the opponent's first move). Stop the seat with arreter before fil is joined: the
// thread ends when its connection does.
Erreur asseoirPersonne(Interlocuteur &interlocuteur, const std::string &nom, const Position &depart,
                       Siege &siege, std::jthread &fil);

// The time left on a colour's clock in the game as it stands, in milliseconds: its base, plus its
// increment for every move it played, less the time it used; -1 when it has no clock.
int64_t resteDeLaPendule(const Partie &p, uint8_t couleur);

// A clock as a person reads it: "4:32", "1:02:05"; rounded up, so that it shows 0:00 only once
// the time is all gone.
std::string ecrirePendule(int64_t ms);

// The opponent's clock for the person's prompt: the narrator (the game's thread) writes it after
// every move, the seat's thread reads it when the person's turn starts. -1: no clock.
using PenduleAdverse = std::atomic<int64_t>;

// The person at the terminal: the board is drawn right above each prompt, the opponent's last
// move marked; a move is typed as "12 13" or "12-13", "12?" lists the moves of cell 12, "?" the
// cells that can move, "abandon" leaves the game. Wrong input is explained and asked again.
// Whatever was typed ahead on a terminal is dropped when a turn starts; from a pipe, each line is
// one answer.
// When either side has a clock, the prompt says both as the person is asked: "Votre coup
// (pendules : vous 4:32, ia_glouton 4:50) : ".
struct Clavier : Interlocuteur {
    int entree = 0;         // standard input
    FILE *sortie = stdout;  // where the board, the prompt and the explanations go
    bool couleurs = false;  // ANSI colours in the board
    std::string tampon;     // bytes read past the last whole line
    bool finEntree = false; // the input has ended
    bool premierTour = true;
    std::string adversaire;                         // the opponent's name, for its clock
    const PenduleAdverse *penduleAdverse = nullptr; // the opponent's clock; none: no clock

    Choix choisir(const Position &position, const ListeCoups &liste, int origine, int destination,
                  int32_t resteMs, int veille, int32_t &indice) override;
};

// The terminal's narration when a person plays: the board is left to the person's prompt when
// the person moves next, so that it is drawn once, right above the prompt. It keeps the
// opponent's clock for that prompt.
struct NarrateurPersonne : NarrateurTerminal {
    uint8_t personne = JAUNE; // the person's colour
    PenduleAdverse penduleAdverse{-1};

    void debut(const Partie &p, const Position &position) override;
    void coup(const Partie &p, int numero, const CoupJoue &c, const Position &apres) override;
    void forfait(const Partie &p) override;
};

} // namespace arbitre
