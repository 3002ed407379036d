// A person plays in a browser, or watches two programs play: the referee serves one page and its
// game, on loopback unless told otherwise, with the bounded server of serveur.h. Every address
// holds a random token (http://127.0.0.1:PORT/TOKEN/); a request without it gets 403 from the
// server's hall, before any worker, route or body, and nothing else is served. Under the token:
//
//   GET  /TOKEN/             the page (self-contained: no outside script, style or font)
//   GET  /TOKEN/etat         the game as JSON: players, position, moves (coups), the person's legal
//                            moves when it is the person's turn, the clocks (pendules: each
//                            colour's milliseconds left as the state is sent, null without a
//                            clock, and trait, the colour whose clock runs, 0 for none), the
//                            game's number on this page (partie), where it was saved
//                            (enregistrement), the watching speed (vitesse) and the end
//   GET  /TOKEN/evenements   the same, as server-sent events, at every change
//   POST /TOKEN/coup         {"origine": 12, "destination": 13, "position": 4}, position being the
//                            number of moves played in the position the move answers (the length of
//                            coups): 200; 400 (unreadable, or not a legal move); 409 when the
//                            position has changed since, a move was already played in it, it is not
//                            the person's turn or the game is over. A move is played in the
//                            position it names or not at all: of two posts for one position, the
//                            first is played and the second refused. Errors are {"erreur": "..."}
//                            in French.
//   POST /TOKEN/abandon      the person leaves the game (a forfeit)
//   POST /TOKEN/vitesse      watching only: {"delaiMs": 500, "pause": false}, the least time
//                            between two moves shown (0 to 10000) and whether the game waits;
//                            either key may be left out
//   GET  /TOKEN/rejeu        once the game is over: its replay page
//   POST /TOKEN/revanche     once a person's game is over: another, colours swapped; against
//                            ia_fort, {"niveau": 3} asks for it at that level (1 to 8), its other
//                            arguments kept; 400 for a level that is not one, 409 against
//                            another program
//   POST /TOKEN/quitter      once the game is over: the referee stops serving and ends
//
// Against a hostile visitor: idle and slow connections wait in the hall without a thread and are
// cut after a few seconds; one address keeps a bounded number of connections and workers (see
// serveur.h). Event streams are at most two per address and four in all, fewer than the workers,
// so that /etat and /coup always find one; past a cap the oldest stream ends, and its page, if
// still open, reconnects after two seconds.
//
// To the game this is a person's seat (personne.h) whose interlocutor is the page, and a narrator
// that keeps the page's picture of the game, besides the terminal's lines. Watching, it is the
// narrator alone, and it holds the game after each move for the time the page asks.
#pragma once

#include "commun/erreur.h"
#include "personnes/personne.h"

#include <memory>
#include <string>

namespace arbitre {

struct Salle; // the game as the page sees it, shared by the game's threads and the server's

// What the page asked for once its game was over.
enum class Depart : uint8_t {
    TERMINER, // "Terminer", a signal, or no word for too long: the server has stopped
    REVANCHE, // another game, the person's colours swapped: the server goes on
};

class PartieNavigateur : public Interlocuteur, public Narrateur {
  public:
    // couleur: the person's; VIDE when two programs play and the page only watches.
    // interruption becomes readable on a signal: a watched game held between moves goes on, and
    // the wait for the page's last word ends.
    PartieNavigateur(uint8_t couleur, NarrateurTerminal &terminal, int interruption = -1);
    ~PartieNavigateur() override;

    // Starts serving on adresse ("": 127.0.0.1 and a free port; "PORT", "ADRESSE:PORT" or
    // "[IPv6]:PORT"). An error when it cannot listen there.
    Erreur ouvrir(const std::string &adresse);
    // The page's address, token included.
    std::string url() const;
    // Once the game is over: serves it until the page says it is done or asks for a rematch, a
    // signal comes (interruption), or delaiMs have passed. Stops serving unless a rematch was
    // asked.
    Depart attendreDepart(int delaiMs);
    // A new game on the same page, the person playing couleur.
    void nouvellePartie(uint8_t couleur);
    // The level of each colour's ia_fort (niveauFort in navigateur_niveaux.h; 0: another player),
    // shown beside its name; in a person's game against ia_fort, the page offers the levels with
    // the rematch. Set before each game.
    void niveaux(int jaune, int rouge);
    // The level the page asked for with the rematch just asked; 0 when none was.
    int niveauDeRevanche() const;
    // Where the game just over was saved, and its number in that file.
    void enregistree(const std::string &fichier, size_t numero);

    Choix choisir(const Position &position, const ListeCoups &liste, int origine, int destination,
                  int32_t resteMs, int veille, int32_t &indice) override;

    void debut(const Partie &p, const Position &position) override;
    void refus(const Partie &p, const RefusNote &r) override;
    void coup(const Partie &p, int numero, const CoupJoue &c, const Position &apres) override;
    void forfait(const Partie &p) override;
    void fin(const Partie &p) override;
    void interruption(const Partie &p) override;

  private:
    std::unique_ptr<Salle> salle_;
};

// Opens the address in the desktop's browser, where there is a desktop (DISPLAY or
// WAYLAND_DISPLAY) and xdg-open; the browser it starts is left to live on. Whether it tried.
bool ouvrirDansLeNavigateur(const std::string &url, std::vector<pid_t> &gardes);

} // namespace arbitre
