// The referee's one way of reporting a failure: a value that carries the reason, in words, up to
// the command that says it ("arbitre : <raison>"). Empty: nothing went wrong.
#pragma once

#include <string>

namespace arbitre {

struct Erreur {
    std::string raison;

    explicit operator bool() const { return !raison.empty(); }
};

inline Erreur echec(std::string raison) {
    return Erreur{std::move(raison)};
}

} // namespace arbitre
