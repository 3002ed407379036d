// The host's serving loop, apart from main so that other programs (the fuzz target) can run it on
// a connection of their own. Internal to the host.
#pragma once

namespace hote {

// Serves the referee on fd, greeting it as nom with jeton, until the referee closes after a game's
// end (0) or anything goes wrong (1, after a message on standard error).
int servir(int fd, const char *nom, const char *jeton);

// Writes "hôte : message[ : detail]" on standard error and answers 1, the failing exit status.
int echec(const char *message, const char *detail);

} // namespace hote
