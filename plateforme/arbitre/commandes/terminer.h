// How a command ends: the one place where an error is said and the exit status chosen.
#pragma once

#include "commun/erreur.h"

#include <string>

namespace arbitre {

// Says the error on standard error ("arbitre : <raison>"), when there is one to say, and returns
// the exit status: 0 without an error, 2 for a command line that asks for what cannot be done,
// 128 + the signal when Ctrl-C or SIGTERM ended the work, 1 otherwise.
int terminer(const Erreur &erreur);

} // namespace arbitre
