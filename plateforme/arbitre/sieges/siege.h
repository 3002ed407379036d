// A seat: one player of a game as the referee sees it, whatever is behind it. A seat can be
// sent a frame and asked for one, both before a deadline; it can be stopped; and once it has
// ended it says how (a crash, a limit exceeded, a connection closed). Behind a seat is a local
// program, in a sandbox or not, a network peer that connected to the referee, or a person
// playing through the referee itself (personne.h). A game only
// ever talks to seats: it knows no process and no address.
//
// A local program's standard output and error reach the referee through a pipe, so that the
// referee can keep them in order with its own lines and cut them past a limit.
//
// Its parts: demarrage.cpp starts a program, relais.cpp relays its output, echange.cpp carries
// frames within deadlines, accueil.cpp greets, constat.cpp tells how a seat ended, siege.cpp
// stops it; what they share stays in siege_interne.h.
#pragma once

#include "commun/erreur.h"
#include "commun/forfait.h"
#include "protocole.h"
#include "sieges/groupe.h"
#include "sieges/lancement.h"

#include <map>
#include <string>
#include <sys/resource.h>
#include <sys/types.h>
#include <vector>

namespace arbitre {

enum class GenreSiege : uint8_t { PROGRAMME, RESEAU, PERSONNE };

struct Siege {
    GenreSiege genre = GenreSiege::PROGRAMME;
    Lancement lancement;
    int fd = -1; // the referee's end of the connection
    bool accueilli = false;
    // Bytes received and not yet handed out: a frame is read in one call when it has come whole.
    uint8_t recu[5 + protocole::TAILLE_MAX];
    uint32_t nRecu = 0;

    // A local program.
    pid_t pid = -1;
    int pidfd = -1;   // readable once the process has ended
    int sortie = -1;  // the read end of its output pipe (both outputs, into a log)
    int erreurs = -1; // on a terminal, its standard error's own pipe, passed to the referee's
    // Where its output reaches a terminal, its control characters are shown escaped; the bytes of
    // a character cut between two reads wait for the rest.
    bool echapper[2] = {false, false}; // standard output, standard error
    char entame[2][4] = {};
    uint8_t nEntame[2] = {0, 0};
    Groupe groupe; // its sandbox's control groups, until it has ended
    bool memoireEpuisee = false;
    long sortieEcrite = 0;
    bool sortieCoupee = false;
    bool debutDeLigne = true; // the next byte of output opens a line
    // The end of what it wrote on its standard error this game (of its whole output where both
    // share a log): where a program that fails says why, shown with its forfeit.
    std::string finDesErreurs;
    double tempsUtilise = 0; // seconds it took to answer, over every game it played
    bool termine = false, tue = false;
    int statut = 0;
    rusage usage{};

    bool enJeu() const { return fd >= 0; }
};

// Starts a program with its connection on descriptor 3: PROGRAMME --arbitre-fd 3 [--] ARGUMENTS
// ("--" when the first argument would otherwise be taken for one of the host's options), or
// INTERPRETE ARGUMENTS for an interpreter; its environment says VASKOR_ARBITRE_FD=3 either way.
Erreur lancer(const Lancement &lancement, Siege &siege);

// A connection already greeted (network play).
Siege siegeReseau(int fd);

// How an exchange with a seat ended.
enum class Echange : uint8_t {
    OK,
    FIN,         // the connection closed or the program ended
    DELAI,       // the deadline passed
    BLOQUE,      // the seat does not read what it is sent
    TROP_LONGUE, // a frame of invalid length
    INTERROMPUE, // the referee was asked to stop
};

// Sends one frame, without ever waiting past the deadline (delaiMs < 0: none).
Echange envoyer(Siege &siege, protocole::Type type, const void *donnees, uint32_t taille,
                int delaiMs, int interruption);
// Receives one frame before the deadline, relaying the program's output meanwhile.
Echange recevoir(Siege &siege, protocole::Trame &trame, int delaiMs, int interruption);

// Greets a seat: waits for its BONJOUR, answers BIENVENUE with its colour. When the seat fails
// to, motif says the forfeit it deserves, with how the seat ended when it did; the error returned
// is the interruption, when the referee was asked to stop meanwhile.
Erreur accueillir(Siege &siege, uint8_t couleur, int delaiMs, int interruption,
                  MotifDeForfait &motif);

// Ends the seat: closes its connection, gives a program delaiMs to leave, then kills it and
// everything it started; always reaps it. Harmless on a seat already stopped.
void arreter(Siege &siege, int delaiMs);

// Why a seat's connection ended, after arreter: the forfeit it deserves (PLANTAGE, MEMOIRE,
// CONNEXION, ...) with quoi and how the program ended in the detail, and, for a program that
// ended by itself, the last line of its error output (an interpreter's syntax error, say).
MotifDeForfait constaterFin(const Siege &siege, const std::string &quoi);

// A new game starts for a seat kept from the last one: its output counts from zero.
void nouvellePartie(Siege &siege);

// Whether the sandbox can be used here; said once on standard error when it cannot.
bool bacASableDisponible();

} // namespace arbitre
