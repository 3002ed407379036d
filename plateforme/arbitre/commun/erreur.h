// The referee's one way of reporting a failure: a value that carries the reason, in words, up to
// the command that says it, once ("arbitre : <raison>"), and chooses the exit status from it: 2
// when the command line asked for what cannot be done, 128 + the signal when Ctrl-C or SIGTERM
// ended the work, 1 for any other failure. Empty: nothing went wrong.
#pragma once

#include <string>

namespace arbitre {

struct Erreur {
    std::string raison;   // may be empty when the work was interrupted: all is said already
    bool usage = false;   // the command line asked for it
    int signal = 0;       // the signal that interrupted the work
    bool dejaDit = false; // said as it happened, while the work went on to its end

    explicit operator bool() const { return !raison.empty() || signal != 0 || dejaDit; }
};

inline Erreur echec(std::string raison) {
    return Erreur{std::move(raison)};
}
inline Erreur echecUsage(std::string raison) {
    return Erreur{std::move(raison), true};
}
inline Erreur interruption(int signal, std::string raison = {}) {
    return Erreur{std::move(raison), false, signal};
}
// A failure said already, by warnings while the work went on (a game lost, a record not kept): the
// command has nothing more to say, and exits 1.
inline Erreur echecDejaDit() {
    return Erreur{{}, false, 0, true};
}

// A warning, on standard error ("arbitre : <texte>"): something a person should know while the work
// goes on. Errors are never said this way: they are returned.
void avertir(const std::string &texte);

} // namespace arbitre
