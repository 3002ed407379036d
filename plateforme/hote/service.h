// The host's serving loop, apart from main so that other programs (the fuzz target) can run it on
// a connection of their own. Internal to the host.
#pragma once

#include "vue.h"

namespace hote {

// Serves the referee on fd, greeting it as nom with jeton, until the referee closes after a game's
// end (0) or anything goes wrong (1, after a message on standard error). With montrer, the board,
// the opponent's moves and the result are shown on standard output as well (see vue.h). local: the
// referee started this program (--arbitre-fd), so that a connection closed before the greeting
// means the game ended without it, not a refused seat.
int servir(int fd, const char *nom, const char *jeton, const Vue *montrer = nullptr,
           bool local = false);

// Writes "host: message[: detail]" on standard error, in the user's language, and answers 1, the
// failing exit status. A fault in the protocol library's words (protocole.h) is translated.
int echec(const char *message, const char *detail);

} // namespace hote
