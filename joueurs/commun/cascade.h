// A player's rules in the order they are tried: the first rule that finds a move plays it and
// ends the turn. A rule is a function of the turn that answers a move's index in the list, or
// AUCUN. Internal to the players.
#pragma once

#include "hote.h"
#include "tour.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace commun {

template <class Contexte> struct Regle {
    int32_t (*trouver)(const Contexte &);
    // Written on its own line when the rule's move is played; nullptr when the rule itself says
    // all it has to say.
    const char *annonce = nullptr;
};

// Tries the rules in order. The first that finds a move has its announcement written and the
// move recorded; its index is returned. When no rule finds one, nothing is recorded: AUCUN.
template <class Contexte, size_t N>
int32_t jouerPremiere(const Contexte &contexte, const Regle<Contexte> (&regles)[N]) {
    for (const Regle<Contexte> &regle : regles) {
        const int32_t i = regle.trouver(contexte);
        if (i == AUCUN) continue;
        if (regle.annonce) puts(regle.annonce);
        ecrireIndexCoup(i);
        return i;
    }
    return AUCUN;
}

} // namespace commun
