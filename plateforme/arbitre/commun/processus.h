// What the referee does as a process among its players: reaps what they leave behind, and turns
// Ctrl-C and SIGTERM into a descriptor that every wait watches.
#pragma once

#include "commun/erreur.h"

#include <string>
#include <sys/types.h>
#include <vector>

namespace arbitre {

// The referee's own program, as a path ("" when it cannot be known), and its folder (where its
// programs are installed).
std::string cheminDuProgramme();
std::string dossierDuProgramme();

// Becomes the reaper of every descendant, so that nothing a player started outside a sandbox
// escapes; and kills and reaps the descendants that outlived their parent (never a child the
// caller started itself and still knows).
void devenirFaucheur();
void faucherOrphelins(const std::vector<pid_t> &connus = {});

// Whether what is written to fd may carry the terminal's colour and cursor codes: a terminal
// that knows them (TERM set, and not "dumb"), unless NO_COLOR is set.
bool terminalEnCouleurs(int fd);

// A descriptor that becomes readable when SIGINT, SIGTERM or SIGHUP arrives (installed once), and
// the signal that came, or 0.
int descripteurInterruption();
int signalRecu();
// In a forked worker: a signal pipe of its own, so that the parent's is left to the parent.
void reprendreInterruption();

} // namespace arbitre
