// mon_joueur: a player of one's own, in C++. It makes a stack of five of its colour when it can,
// else puts an opponent stack on another one, else covers an opponent stack with one of its own,
// else plays the first move of the list. Each of those moves costs the opponent a stack.
// libhote owns main and calls choisirCoup on each turn; the answer goes through ecrireIndexCoup.
// It also shows what the host offers besides: the player's own arguments (argumentJoueur: run it
// with --silencieux and it says nothing) and its clock (lirePendule).
#include "hote.h"
#include "vaskor.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

// The moved stack's top piece ends on top: the new stack belongs to the owner of the moved one.
// Both cells of a legal move hold a stack, so a stack that is not ours is the opponent's.
bool nous(const Position &p, uint8_t cellule) {
    return p.colonnes[cellule].sommet == p.tour;
}

bool faitUnCinq(const Position &p, Coup c) {
    return nous(p, c.origine) &&
           p.colonnes[c.origine].hauteur + p.colonnes[c.destination].hauteur == HAUTEUR_MAX;
}

bool reunitDeuxPilesAdverses(const Position &p, Coup c) {
    return !nous(p, c.origine) && !nous(p, c.destination);
}

bool couvreUnePileAdverse(const Position &p, Coup c) {
    return nous(p, c.origine) && !nous(p, c.destination);
}

// The index of the first move of the list that passes the test, or -1.
int32_t premierCoup(const Position &p, const ListeCoups &l, bool (*test)(const Position &, Coup)) {
    for (int32_t i = 0; i < l.nombre; ++i)
        if (test(p, l.coups[i])) return i;
    return -1;
}

bool silencieux() {
    for (int32_t k = 0; const char *a = argumentJoueur(k); ++k)
        if (std::strcmp(a, "--silencieux") == 0) return true;
    return false;
}

} // namespace

extern "C" void choisirCoup(Position position, ListeCoups liste) {
    if (liste.nombre == 0) return;
    // With less than a tenth of a second left on its clock, a player has no time to think: the
    // first move of the list will do. (This one is fast anyway; a searching player would share
    // out resteMs and incrementMs, and never take more than parCoupMs.)
    const Pendule pendule = lirePendule();
    if (pendule.resteMs >= 0 && pendule.resteMs < 100) {
        ecrireIndexCoup(0);
        return;
    }
    int32_t i = premierCoup(position, liste, faitUnCinq);
    if (i < 0) i = premierCoup(position, liste, reunitDeuxPilesAdverses);
    if (i < 0) i = premierCoup(position, liste, couvreUnePileAdverse);
    if (i < 0) i = 0;
    if (!silencieux())
        printf("Je joue %d -> %d\n", liste.coups[i].origine, liste.coups[i].destination);
    ecrireIndexCoup(i);
}
