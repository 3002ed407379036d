// ia_discret: a cascade of seven rules over the move list, the first rule that finds a move ends
// the turn; the last one is a random draw. The player never prints anything.
#include "hote.h"
#include "vaskor.h"

#include <cstdint>
#include <cstdlib>

namespace {

constexpr int32_t AUCUN = -1;

uint8_t h(const Position &p, uint8_t c) {
    return p.colonnes[c].hauteur;
}
bool notre(const Position &p, uint8_t c) {
    return p.colonnes[c].sommet == p.tour;
}
uint8_t origine(const ListeCoups &l, int32_t i) {
    return l.coups[i].origine;
}
uint8_t destination(const ListeCoups &l, int32_t i) {
    return l.coups[i].destination;
}
int somme(const Position &p, const ListeCoups &l, int32_t i) {
    return h(p, origine(l, i)) + h(p, destination(l, i));
}

int voisinsOccupes(const Position &p, uint8_t c) {
    const Voisins v = getVoisins(c);
    int n = 0;
    for (uint8_t k = 0; k < v.nombre; ++k) n += h(p, v.cases[k]) != 0;
    return n;
}

int voisinsNotres(const Position &p, uint8_t c) {
    const Voisins v = getVoisins(c);
    int n = 0;
    for (uint8_t k = 0; k < v.nombre; ++k) n += notre(p, v.cases[k]);
    return n;
}

// Landing of the stack at a onto b: the stack at b can itself still go somewhere other than back
// onto a, and no other neighbour of b (empty ones included) would make five with a and b.
bool atterrissage(const Position &p, const ListeCoups &l, uint8_t a, uint8_t b) {
    bool ailleurs = false;
    for (int32_t k = 0; k < l.nombre && !ailleurs; ++k)
        ailleurs = origine(l, k) == b && destination(l, k) != a;
    if (!ailleurs) return false;
    const Voisins v = getVoisins(b);
    for (uint8_t k = 0; k < v.nombre; ++k)
        if (v.cases[k] != a && h(p, a) + h(p, b) + h(p, v.cases[k]) == 5) return false;
    return true;
}

// A move of the stack at o to a cell other than d that passes the landing test; with surAdverse,
// onto an opponent stack only.
int32_t eloigner(const Position &p, const ListeCoups &l, uint8_t o, uint8_t d, bool surAdverse) {
    for (int32_t j = 0; j < l.nombre; ++j)
        if (origine(l, j) == o && destination(l, j) != d &&
            (!surAdverse || !notre(p, destination(l, j))) &&
            atterrissage(p, l, origine(l, j), destination(l, j)))
            return j;
    return AUCUN;
}

// 1. A destination d with a single occupied neighbour. When d is ours, that neighbour o is moved
// away (onto an opponent stack if it can land safely, else anywhere it lands safely) so that d is
// left alone; when d is the opponent's, o is put on it, provided o has a stack of ours beside it.
int32_t regleIsolement(const Position &p, const ListeCoups &l) {
    for (int32_t i = 0; i < l.nombre; ++i) {
        const uint8_t o = origine(l, i), d = destination(l, i);
        if (voisinsOccupes(p, d) != 1) continue;
        if (notre(p, d)) {
            int32_t j = eloigner(p, l, o, d, true);
            if (j == AUCUN) j = eloigner(p, l, o, d, false);
            if (j != AUCUN) return j;
        } else if (voisinsNotres(p, o) > 0) {
            return i;
        }
    }
    return AUCUN;
}

// 2. A five of ours made on an opponent stack: for the first origin of ours, in list order, that
// makes a five somewhere, its first five-making move onto an opponent stack.
int32_t regleCinqSurAdverse(const Position &p, const ListeCoups &l) {
    for (int32_t i = 0; i < l.nombre; ++i) {
        if (!notre(p, origine(l, i)) || somme(p, l, i) != 5) continue;
        for (int32_t j = 0; j < l.nombre; ++j)
            if (origine(l, j) == origine(l, i) && !notre(p, destination(l, j)) &&
                somme(p, l, j) == 5)
                return j;
    }
    return AUCUN;
}

// 3. Two opponent stacks merged, short of five, where the merged stack lands safely.
int32_t regleFusionAdverseSure(const Position &p, const ListeCoups &l) {
    for (int32_t i = 0; i < l.nombre; ++i)
        if (!notre(p, origine(l, i)) && !notre(p, destination(l, i)) && somme(p, l, i) != 5 &&
            atterrissage(p, l, origine(l, i), destination(l, i)))
            return i;
    return AUCUN;
}

// 4. Any five of ours (by now only onto our own stacks).
int32_t regleCinq(const Position &p, const ListeCoups &l) {
    for (int32_t i = 0; i < l.nombre; ++i)
        if (notre(p, origine(l, i)) && somme(p, l, i) == 5) return i;
    return AUCUN;
}

// 5. Two opponent stacks merged, short of five.
int32_t regleFusionAdverse(const Position &p, const ListeCoups &l) {
    for (int32_t i = 0; i < l.nombre; ++i)
        if (!notre(p, origine(l, i)) && !notre(p, destination(l, i)) && somme(p, l, i) != 5)
            return i;
    return AUCUN;
}

// 6. A stack of ours put on an opponent stack, any heights.
int32_t regleSurAdverse(const Position &p, const ListeCoups &l) {
    for (int32_t i = 0; i < l.nombre; ++i)
        if (notre(p, origine(l, i)) && !notre(p, destination(l, i))) return i;
    return AUCUN;
}

// The draw takes an opponent stack and puts it on a stack that is not a 4.
bool tirageAccepte(const Position &p, const ListeCoups &l, int32_t r) {
    return !notre(p, origine(l, r)) && h(p, destination(l, r)) != 4;
}

// 7. Random draw, drawn again until accepted. When no move of the list could ever be accepted
// (checked first, without drawing), one draw over the whole list is played as it falls; an empty
// list draws nothing.
int32_t regleTirage(const Position &p, const ListeCoups &l) {
    if (l.nombre <= 0) return AUCUN;
    bool possible = false;
    for (int32_t i = 0; i < l.nombre && !possible; ++i) possible = tirageAccepte(p, l, i);
    if (!possible) return rand() % l.nombre;
    for (;;) {
        const int32_t r = rand() % l.nombre;
        if (tirageAccepte(p, l, r)) return r;
    }
}

using Regle = int32_t (*)(const Position &, const ListeCoups &);
// Tried in this order; the first that finds a move ends the turn.
constexpr Regle REGLES[] = {
    regleIsolement,         // 1
    regleCinqSurAdverse,    // 2
    regleFusionAdverseSure, // 3
    regleCinq,              // 4
    regleFusionAdverse,     // 5
    regleSurAdverse,        // 6
    regleTirage,            // 7
};

} // namespace

extern "C" void choisirCoup(Position position, ListeCoups liste) {
    for (Regle regle : REGLES) {
        const int32_t i = regle(position, liste);
        if (i != AUCUN) {
            ecrireIndexCoup(i);
            return;
        }
    }
}
