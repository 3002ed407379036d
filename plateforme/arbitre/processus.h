// Player processes: started as children with one end of a socket pair, watched, and always
// reaped, together with anything they leave behind.
#pragma once

#include <string>
#include <sys/types.h>

namespace arbitre {

struct Processus {
    pid_t pid = -1;
    int fd = -1;     // the referee's end of the socket pair
    int statut = -1; // wait status once reaped
    bool termine = false;
    bool tue = false;       // ended by the referee's kill
    bool accueilli = false; // greeted: ready for a game
};

// The program of a player: a path when it holds a '/', else a program of the referee's own folder.
// Empty when there is no such program; erreur then says why.
std::string trouverProgramme(const std::string &nom, std::string &erreur);

// Starts the program with the socket on descriptor 3 (passed as --arbitre-fd 3) and its standard
// input, output and error set to the given descriptors (-1: the referee's own; sortie and erreurs
// may be the same descriptor). The child dies with the referee.
bool lancer(const std::string &programme, int entree, int sortie, int erreurs, Processus &p,
            std::string &erreur);

// Waits up to delaiMs for the process to end, then kills it; always reaps it.
void arreter(Processus &p, int delaiMs);

// How a reaped process ended, in words ("tué par le signal 11 (Segmentation fault)").
std::string decrireFin(const Processus &p);

// Becomes the reaper of every descendant, so that nothing a player leaves behind escapes; and
// kills and reaps every remaining descendant.
void devenirFaucheur();
void faucherDescendants();

// A descriptor that becomes readable when SIGINT or SIGTERM arrives (installed once), and the
// signal that came, or 0.
int descripteurInterruption();
int signalRecu();
// In a forked worker: a signal pipe of its own, so that the parent's is left to the parent.
void reprendreInterruption();

} // namespace arbitre
