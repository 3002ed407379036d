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
using commun::h;
using commun::notre;
using commun::Tour;

// A live cell can still move or be covered: it holds 1 to 4 pieces.
bool vivante(const Position &p, uint8_t c) {
    return h(p, c) >= 1 && h(p, c) <= 4;
}

// How many neighbours of a cell are live, and the last of them.
struct Vivants {
    int nombre;
    uint8_t dernier;
};
Vivants voisinsVivants(const Position &p, uint8_t cellule) {
    const Voisins v = getVoisins(cellule);
    Vivants r{0, 0};
    for (int k = 0; k < v.nombre; ++k)
        if (vivante(p, v.cases[k])) r = Vivants{r.nombre + 1, v.cases[k]};
    return r;
}

// The move that isolates a stack, as (origin, destination) cells.
struct Cible {
    int origine, destination;
};

// Prints every move it reaches with the live neighbours of its cells. Plays the isolating move
// when the walk reaches it, or puts an opponent stack with a single live neighbour onto it.
int32_t isolement(const Tour &t) {
    const Position &p = t.position;
    const ListeCoups &l = t.liste;
    Cible cible{0, 0};
    for (int32_t i = 0; i < l.nombre; ++i) {
        const uint8_t o = l.coups[i].origine, d = l.coups[i].destination;
        afficherLigneCoup(&p, &l, i);
        const Vivants dest = voisinsVivants(p, d), ori = voisinsVivants(p, o);
        printf("\n\nnbVoisinsDest : %d\nnbVoisinsOri : %d\n", dest.nombre, ori.nombre);
        if (!notre(p, o)) {
            // The own stack d is all the opponent stack o has left: put d on o.
            if (ori.nombre == 1 && notre(p, ori.dernier)) cible = Cible{d, o};
        } else if (ori.nombre == 1) {
            // d is all the own stack o has left: moving d away leaves o alone for good. Every
            // such move is recorded at once; a later choice of the turn replaces them.
            cible.origine = d;
            const Voisins v = getVoisins(d);
            for (int k = 0; k < v.nombre; ++k) {
                const uint8_t c = v.cases[k];
                if (notre(p, c)) continue;
                cible.destination = c;
                bouclefor(c, d, l);
            }
        }
        if (o == cible.origine && d == cible.destination) {
            puts("On choisit ce coup :isoler ! ");
            return i;
        }
        if (!notre(p, o) && h(p, o) + h(p, d) <= 5 && ori.nombre == 1 && VerifCoup(i, p, l) == 0) {
            puts("\n\n\nCONTRE ISOLATION\n\n");
            puts("On choisit ce coup ! ");
            return i;
        }
    }
    return AUCUN;
}

// An own stack on an opponent stack that no neighbour not topped by the player (an empty one
// counting as height 0) could join into a stack of 4 or less.
int32_t propreSurAdverse(const Tour &t) {
    const Position &p = t.position;
    const ListeCoups &l = t.liste;
    for (int32_t i = 0; i < l.nombre; ++i) {
        const uint8_t o = l.coups[i].origine, d = l.coups[i].destination;
        if (!notre(p, o) || notre(p, d)) continue;
        const int hauteur = h(p, o) + h(p, d);
        const Voisins v = getVoisins(d);
        bool rejoignable = false;
        for (int k = 0; k < v.nombre; ++k) {
            const uint8_t c = v.cases[k];
            if (!notre(p, c) && h(p, c) + hauteur <= 4) rejoignable = true;
        }
        if (rejoignable || VerifCoup(i, p, l) != 0) continue;
        puts("On choisit ce coup ! ");
        return i;
    }
    return AUCUN;
}

// Two opponent stacks merged into a 2 or a 3.
int32_t fusionAdverse(const Tour &t) {
    const Position &p = t.position;
    const ListeCoups &l = t.liste;
    for (int32_t i = 0; i < l.nombre; ++i) {
        const uint8_t o = l.coups[i].origine, d = l.coups[i].destination;
        const int hauteur = h(p, o) + h(p, d);
        if (notre(p, o) || notre(p, d) || hauteur == 4 || hauteur == 5) continue;
        if (VerifCoup(i, p, l) != 0) continue;
        puts("On choisit ce coup ! ");
        printf("%d\n", p.colonnes[o].sommet);
        return i;
    }
    return AUCUN;
}

// A random draw keeps an opponent stack that does not make five and is no gift.
bool candidatAuTirage(const Position &p, const Coup &c) {
    return !notre(p, c.origine) && h(p, c.origine) + h(p, c.destination) != 5;
}

// Draws until a move is kept, writing "Coup cadeaux" for each gift drawn; the look-ahead uses the
// silent gift test.
int32_t tirage(const Tour &t) {
    const Position &p = t.position;
    const ListeCoups &l = t.liste;
    return commun::tirerJusquAccepte(
        l.nombre,
        [&](int32_t i) { return candidatAuTirage(p, l.coups[i]) && !isoleur::estCadeau(i, p, l); },
        [&](int32_t r) { return candidatAuTirage(p, l.coups[r]) && VerifCoup(r, p, l) == 0; });
}

constexpr commun::Regle<Tour> REGLES[] = {
    {isolement}, {propreSurAdverse}, {fusionAdverse}, {tirage, "On choisit ce coup ! "}};

} // namespace

void choisirCoup(Position position, ListeCoups liste) {
    afficherBanniere(&position);
    // Nothing to choose from: nothing recorded, no draw.
    if (liste.nombre <= 0) return;
    commun::jouerPremiere(Tour{position, liste}, REGLES);
}
