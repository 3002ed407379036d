// ia_isoleur: plays for isolation. A stack whose neighbours are all empty or full can never be
// moved or covered again, so it belongs for good to the colour on top. The list is walked up to
// three times, then moves are drawn at random; every candidate but the isolating move itself must
// pass the gift test. Each pass returns the index it picks, or -1; the move played is recorded
// last, after any provisional choice made during the first walk.
#include "isoleur.h"
#include "affichage.h"
#include "cadeau.h"
#include "cascade.h"
#include "hote.h"
#include "tirage.h"
#include "tour.h"

#include <cstdio>

namespace {

using commun::AUCUN;
using commun::Tour;

// A live cell can still move or be covered: it holds 1 to 4 pieces.
bool vivante(const Tour &t, uint8_t c) {
    return t.h(c) >= 1 && t.h(c) <= 4;
}

// How many neighbours of a cell are live, and the last of them.
struct Vivants {
    int nombre;
    uint8_t dernier;
};
Vivants voisinsVivants(const Tour &t, uint8_t cellule) {
    const Voisins v = getVoisins(cellule);
    Vivants r{0, 0};
    for (int k = 0; k < v.nombre; ++k)
        if (vivante(t, v.cases[k])) r = Vivants{r.nombre + 1, v.cases[k]};
    return r;
}

// The move that isolates a stack, as (origin, destination) cells.
struct Cible {
    int origine, destination;
};

// The first walk shows every move it reaches with the live neighbours of its destination and of
// its origin; it answers the origin's, which the walk's choices read.
Vivants examiner(const Tour &t, int32_t i) {
    const Coup c = t.liste.coups[i];
    afficherLigneCoup(&t.position, &t.liste, i);
    const Vivants dest = voisinsVivants(t, c.destination), ori = voisinsVivants(t, c.origine);
    printf("\n\nnbVoisinsDest : %d\nnbVoisinsOri : %d\n", dest.nombre, ori.nombre);
    return ori;
}

// The target once the walk has read move c, whose origin has `ori` for live neighbours.
Cible viser(const Tour &t, Coup c, Vivants ori, Cible cible) {
    if (!t.notre(c.origine)) {
        // The own stack d is all the opponent stack o has left: put d on o.
        if (ori.nombre == 1 && t.notre(ori.dernier)) return Cible{c.destination, c.origine};
        return cible;
    }
    if (ori.nombre != 1) return cible;
    // d is all the own stack o has left: moving d away leaves o alone for good. Every such move
    // is recorded at once; a later choice of the turn replaces them.
    cible.origine = c.destination;
    const Voisins v = getVoisins(c.destination);
    for (int k = 0; k < v.nombre; ++k) {
        const uint8_t n = v.cases[k];
        if (t.notre(n)) continue;
        cible.destination = n;
        bouclefor(n, c.destination, t.liste);
    }
    return cible;
}

// An opponent stack with a single live neighbour put on the destination, short of six and no
// gift, so that it cannot be left isolated for the opponent.
bool contrerIsolation(const Tour &t, int32_t i, Vivants ori) {
    const Coup c = t.liste.coups[i];
    return !t.notre(c.origine) && t.somme(c) <= 5 && ori.nombre == 1 &&
           VerifCoup(i, t.position, t.liste) == 0;
}

// 1. The first walk plays the isolating move when it reaches it, or counters an isolation.
int32_t isolement(const Tour &t) {
    Cible cible{0, 0};
    for (int32_t i = 0; i < t.liste.nombre; ++i) {
        const Coup c = t.liste.coups[i];
        const Vivants ori = examiner(t, i);
        cible = viser(t, c, ori, cible);
        if (c.origine == cible.origine && c.destination == cible.destination) {
            puts("On choisit ce coup :isoler ! ");
            return i;
        }
        if (contrerIsolation(t, i, ori)) {
            puts("\n\n\nCONTRE ISOLATION\n\n");
            puts("On choisit ce coup ! ");
            return i;
        }
    }
    return AUCUN;
}

// The first move in list order that `convient` takes and that is no gift; the gift test writes
// its line for each gift it meets.
template <class Convient> int32_t premierSansCadeau(const Tour &t, Convient convient) {
    for (int32_t i = 0; i < t.liste.nombre; ++i)
        if (convient(t.liste.coups[i]) && VerifCoup(i, t.position, t.liste) == 0) return i;
    return AUCUN;
}

// A neighbour of the destination not topped by the player (an empty one counting as height 0)
// could join the stack that move c makes into one of 4 or less.
bool rejoignable(const Tour &t, Coup c) {
    const Voisins v = getVoisins(c.destination);
    bool oui = false;
    for (int k = 0; k < v.nombre; ++k)
        if (!t.notre(v.cases[k]) && t.h(v.cases[k]) + t.somme(c) <= 4) oui = true;
    return oui;
}

// 2. An own stack on an opponent stack that no neighbour can join.
int32_t propreSurAdverse(const Tour &t) {
    return premierSansCadeau(t, [&](Coup c) { return t.notreSurAdverse(c) && !rejoignable(t, c); });
}

// 3. Two opponent stacks merged into a 2 or a 3; the colour value of the moved stack follows the
// announcement.
int32_t fusionAdverse(const Tour &t) {
    const int32_t i = premierSansCadeau(t, [&](Coup c) {
        return !t.notre(c.origine) && !t.notre(c.destination) && t.somme(c) != 4 && t.somme(c) != 5;
    });
    if (i == AUCUN) return AUCUN;
    puts("On choisit ce coup ! ");
    printf("%d\n", t.position.colonnes[t.liste.coups[i].origine].sommet);
    return i;
}

// A random draw keeps an opponent stack that does not make five and is no gift.
bool candidatAuTirage(const Tour &t, Coup c) {
    return !t.notre(c.origine) && t.somme(c) != 5;
}

// 4. Draws until a move is kept, writing "Coup cadeaux" for each gift drawn; the look-ahead uses
// the silent gift test.
int32_t tirage(const Tour &t) {
    const Position &p = t.position;
    const ListeCoups &l = t.liste;
    return commun::tirerJusquAccepte(
        l.nombre,
        [&](int32_t i) { return candidatAuTirage(t, l.coups[i]) && !isoleur::estCadeau(i, p, l); },
        [&](int32_t r) { return candidatAuTirage(t, l.coups[r]) && VerifCoup(r, p, l) == 0; });
}

constexpr const char *CHOIX = "On choisit ce coup ! ";

// Tried in this order; rules 1 and 3 say their own lines.
constexpr commun::Regle<Tour> REGLES[] = {
    {isolement},               // 1
    {propreSurAdverse, CHOIX}, // 2
    {fusionAdverse},           // 3
    {tirage, CHOIX},           // 4
};

} // namespace

void choisirCoup(Position position, ListeCoups liste) {
    afficherBanniere(&position);
    // Nothing to choose from: nothing recorded, no draw.
    if (liste.nombre <= 0) return;
    commun::jouerPremiere(Tour{position, liste}, REGLES);
}
