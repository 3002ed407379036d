// A pool of worker processes that play games, a few at once. Each worker is a fork of the
// referee that plays the games it is handed one at a time and sends back one line per game; the
// referee hands out the next game as soon as a worker is free. The games are a list known in
// advance (a tournament), or come from a counter (a Guichet, the arena) that may have none for a
// while and never ends: a game is then handed out with its order, the words that tell the worker
// what to play. Ctrl-C, SIGTERM or SIGHUP stop every worker within a second, and nothing they
// started outlives them.
#pragma once

#include "commun/erreur.h"

#include <cstddef>
#include <string>

namespace arbitre {

// What a worker does; each worker has its own copy, made when it is forked.
struct Ouvrage {
    virtual ~Ouvrage() = default;
    // Plays game i (with its order, empty for a list known in advance) and answers its line: a
    // record ('{'...), or an error to report ('!' then the message); empty when interrupted.
    virtual std::string jouer(size_t i, const std::string &ordre, int interruption) = 0;
    // Before the worker exits: stops whatever it kept.
    virtual void finir() {}
};

// What the referee does with each line that comes back, as it comes. The pool itself says
// nothing: what there is to say while the games go on is said here.
struct Recolte {
    virtual ~Recolte() = default;
    // A game's record line; false stops the handing out (the record could not be kept).
    virtual bool recu(size_t i, const std::string &ligne) = 0;
    // The error a worker reported instead of game i's record; the handing out stops.
    virtual void refusee(size_t i, const std::string &raison) = 0;
    // A worker gone while it played game i.
    virtual void perdue(size_t i) = 0;
};

// How the games were handed out, once the pool has stopped.
struct Distribution {
    size_t distribuees = 0; // games handed out
    int echecs = 0;         // games lost with their worker, and errors reported
    bool interrompu = false;
    bool arrete = false; // stopped on an error before every game was handed out
    Erreur erreur;       // no worker could be started: nothing was played
};

// Plays games 0 to n-1 on `jobs` workers.
Distribution faireJouer(size_t n, int jobs, Ouvrage &ouvrage, Recolte &recolte);

// Where games come from when they are not known in advance.
struct Guichet : Recolte {
    enum Reponse { PARTIE, PAS_ENCORE, FINI };
    // The next game for a free worker: its number and order (PARTIE); none for now (PAS_ENCORE:
    // asked again at the next event, and at least every REVEIL_MS); or none ever again (FINI).
    virtual Reponse prochaine(size_t &i, std::string &ordre) = 0;
    // Once the workers run, before any game is handed out (what starts threads starts here:
    // workers are forked before, and never from a process with threads of its own but for a
    // worker that must be replaced).
    virtual void demarre() {}
    // At least every REVEIL_MS while the pool runs.
    virtual void veiller() {}
};
inline constexpr int REVEIL_MS = 250;

// Plays what the counter hands out on `jobs` workers, until it says FINI or the referee is
// interrupted. A worker that dies is replaced (its game is lost, said to perdue), so that a pool
// running for days keeps its strength.
Distribution faireJouerSansFin(int jobs, Ouvrage &ouvrage, Guichet &guichet);

} // namespace arbitre
