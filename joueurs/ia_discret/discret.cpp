// ia_discret: a cascade of seven rules over the move list, the first rule that finds a move ends
// the turn; the last one is a random draw. The player never prints anything.
#include "cascade.h"
#include "tirage.h"
#include "tour.h"
#include "vaskor.h"

#include <cstdint>

namespace {

using commun::AUCUN;
using commun::Tour;

uint8_t origine(const Tour &t, int32_t i) {
    return t.liste.coups[i].origine;
}
uint8_t destination(const Tour &t, int32_t i) {
    return t.liste.coups[i].destination;
}
int somme(const Tour &t, int32_t i) {
    return t.somme(t.liste.coups[i]);
}

int voisinsOccupes(const Tour &t, uint8_t c) {
    const Voisins v = getVoisins(c);
    int n = 0;
    for (uint8_t k = 0; k < v.nombre; ++k) n += t.h(v.cases[k]) != 0;
    return n;
}

int voisinsNotres(const Tour &t, uint8_t c) {
    const Voisins v = getVoisins(c);
    int n = 0;
    for (uint8_t k = 0; k < v.nombre; ++k) n += t.notre(v.cases[k]);
    return n;
}

// Landing of the stack at a onto b: the stack at b can itself still go somewhere other than back
// onto a, and no other neighbour of b (empty ones included) would make five with a and b.
bool atterrissage(const Tour &t, uint8_t a, uint8_t b) {
    bool ailleurs = false;
    for (int32_t k = 0; k < t.liste.nombre && !ailleurs; ++k)
        ailleurs = origine(t, k) == b && destination(t, k) != a;
    if (!ailleurs) return false;
    const Voisins v = getVoisins(b);
    for (uint8_t k = 0; k < v.nombre; ++k)
        if (v.cases[k] != a && t.h(a) + t.h(b) + t.h(v.cases[k]) == 5) return false;
    return true;
}

// A move of the stack at o to a cell other than d that passes the landing test; with surAdverse,
// onto an opponent stack only.
int32_t eloigner(const Tour &t, uint8_t o, uint8_t d, bool surAdverse) {
    for (int32_t j = 0; j < t.liste.nombre; ++j)
        if (origine(t, j) == o && destination(t, j) != d &&
            (!surAdverse || !t.notre(destination(t, j))) &&
            atterrissage(t, origine(t, j), destination(t, j)))
            return j;
    return AUCUN;
}

// 1. A destination d with a single occupied neighbour. When d is ours, that neighbour o is moved
// away (onto an opponent stack if it can land safely, else anywhere it lands safely) so that d is
// left alone; when d is the opponent's, o is put on it, provided o has a stack of ours beside it.
int32_t regleIsolement(const Tour &t) {
    for (int32_t i = 0; i < t.liste.nombre; ++i) {
        const uint8_t o = origine(t, i), d = destination(t, i);
        if (voisinsOccupes(t, d) != 1) continue;
        if (t.notre(d)) {
            int32_t j = eloigner(t, o, d, true);
            if (j == AUCUN) j = eloigner(t, o, d, false);
            if (j != AUCUN) return j;
        } else if (voisinsNotres(t, o) > 0) {
            return i;
        }
    }
    return AUCUN;
}

// 2. A five of ours made on an opponent stack: for the first origin of ours, in list order, that
// makes a five somewhere, its first five-making move onto an opponent stack.
int32_t regleCinqSurAdverse(const Tour &t) {
    for (int32_t i = 0; i < t.liste.nombre; ++i) {
        if (!t.notre(origine(t, i)) || somme(t, i) != 5) continue;
        for (int32_t j = 0; j < t.liste.nombre; ++j)
            if (origine(t, j) == origine(t, i) && !t.notre(destination(t, j)) && somme(t, j) == 5)
                return j;
    }
    return AUCUN;
}

// 3. Two opponent stacks merged, short of five, where the merged stack lands safely.
int32_t regleFusionAdverseSure(const Tour &t) {
    for (int32_t i = 0; i < t.liste.nombre; ++i)
        if (!t.notre(origine(t, i)) && !t.notre(destination(t, i)) && somme(t, i) != 5 &&
            atterrissage(t, origine(t, i), destination(t, i)))
            return i;
    return AUCUN;
}

// 4. Any five of ours (by now only onto our own stacks).
int32_t regleCinq(const Tour &t) {
    for (int32_t i = 0; i < t.liste.nombre; ++i)
        if (t.notre(origine(t, i)) && somme(t, i) == 5) return i;
    return AUCUN;
}

// 5. Two opponent stacks merged, short of five.
int32_t regleFusionAdverse(const Tour &t) {
    for (int32_t i = 0; i < t.liste.nombre; ++i)
        if (!t.notre(origine(t, i)) && !t.notre(destination(t, i)) && somme(t, i) != 5) return i;
    return AUCUN;
}

// 6. A stack of ours put on an opponent stack, any heights.
int32_t regleSurAdverse(const Tour &t) {
    for (int32_t i = 0; i < t.liste.nombre; ++i)
        if (t.notre(origine(t, i)) && !t.notre(destination(t, i))) return i;
    return AUCUN;
}

// The draw takes an opponent stack and puts it on a stack that is not a 4.
bool tirageAccepte(const Tour &t, int32_t r) {
    return !t.notre(origine(t, r)) && t.h(destination(t, r)) != 4;
}

// 7. Random draw, drawn again until accepted.
int32_t regleTirage(const Tour &t) {
    return commun::tirerJusquAccepte(t.liste.nombre,
                                     [&](int32_t i) { return tirageAccepte(t, i); });
}

// Tried in this order; the first that finds a move ends the turn. No rule says anything.
constexpr commun::Regle<Tour> REGLES[] = {
    {regleIsolement},         // 1
    {regleCinqSurAdverse},    // 2
    {regleFusionAdverseSure}, // 3
    {regleCinq},              // 4
    {regleFusionAdverse},     // 5
    {regleSurAdverse},        // 6
    {regleTirage},            // 7
};

} // namespace

extern "C" void choisirCoup(Position position, ListeCoups liste) {
    commun::jouerPremiere(Tour{position, liste}, REGLES);
}
