// Network play: the referee listens and the two players connect to it instead of being started.
#pragma once

#include "erreur.h"

#include <string>

namespace arbitre {

// Listens on adresse ("PORT", "ADRESSE:PORT" or "[IPv6]:PORT"; loopback by default) until the
// players named noms[JAUNE] and noms[ROUGE] have connected with the token, then greets them and
// puts their sockets in connexions[couleur]. A peer that says nothing in time, sends anything but
// a valid greeting, or gives another name or token is dropped with a message on standard error;
// the wait goes on. Lines about the wait go to standard output. An error when the address cannot
// be listened on; interrompu when a signal ended the wait.
Erreur attendreJoueurs(const std::string &adresse, const std::string noms[3],
                       const std::string &jeton, int delaiAccueilMs, int connexions[3],
                       bool &interrompu);

// A random token of 16 hexadecimal digits.
std::string nouveauJeton();

} // namespace arbitre
