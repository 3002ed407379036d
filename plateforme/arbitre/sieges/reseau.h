// Network play: the referee listens and the two players connect to it instead of being started.
//
// Each seat has a token of its own, and each player is given only its own: the token says which
// seat a peer takes, so a player cannot take its opponent's seat, and a seat is taken once.
// Tokens are printed once, in the commands shown to whoever starts the referee, and nowhere else.
//
// Until both seats are taken, anyone who can reach the port may connect. A connection that has
// not greeted holds a slot: slots are few per address and in all, the newest connection takes
// the slot of the oldest when they run out, and each has a deadline counted from its accept that
// no trickle of bytes extends. A real player, which greets as soon as it connects, always gets in.
#pragma once

#include "commun/erreur.h"

#include <string>

namespace arbitre {

// What to wait for: who plays each seat and the token that seat is taken with ([JAUNE], [ROUGE]).
struct Attente {
    std::string adresse;      // "PORT", "ADRESSE:PORT" or "[IPv6]:PORT"; loopback by default
    std::string noms[3];      // the names the players greet with (a path's last part counts)
    std::string commandes[3]; // each seat's command as printed, quoted for a shell
    std::string jetons[3];
    int delaiAccueilMs = 30000; // time given to a connection to greet (bounded further inside)
};

// The seats' tokens: two fresh random ones when donne is empty; otherwise donne holds both,
// "JAUNE,ROUGE" (printable, different, at most 64 bytes each). A single token is refused: shared
// by both players, it would let either take the other's seat.
Erreur jetonsDesPlaces(const std::string &donne, std::string jetons[3]);

// Listens on attente.adresse until both seats are taken, then puts their greeted sockets in
// connexions[couleur]. First prints on standard output where it listens and, for each seat, the
// command that connects its player (as it can be pasted into a shell), and on standard error a
// warning when the address is reachable from beyond this machine. A peer that says nothing in
// time, sends anything but a valid greeting, brings an unknown token, another player's name or a
// taken seat's token is dropped with a warning on standard error; the wait goes on. An error when
// the address cannot be listened on, the interruption when a signal ended the wait.
Erreur attendreJoueurs(const Attente &attente, int connexions[3]);

// Splits "PORT", "ADRESSE:PORT" or "[IPv6]:PORT" (loopback when no address is given); an error
// without a port, or with one that is not a number from 0 (any free port) to 65535 in digits.
Erreur decouperAdresse(const std::string &adresse, std::string &hote, std::string &port);

// Where a page is served: "" is this machine alone, on any free port; else as decouperAdresse
// reads it, the port a number from 0 to 65535.
Erreur adresseDePage(const std::string &adresse, std::string &hote, int &port);

} // namespace arbitre
