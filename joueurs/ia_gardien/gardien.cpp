// ia_gardien: counters an isolation first; as red, plays two fixed opening moves; then a move
// that passes both safety controls and makes or prepares a five; last a random move of an own
// stack. Each step returns the index it picks, or -1.
#include "gardien.h"
#include "affichage.h"
#include "cascade.h"
#include "hote.h"
#include "tirage.h"
#include "tour.h"

#include <cstdio>
#include <cstring>

namespace {

using commun::AUCUN;
using commun::Tour;

int32_t contrer(const Tour &t) {
    return ContrerIsolement(t.position, t.liste);
}

int32_t ouvertureRouge(const Tour &t) {
    if (t.position.tour != ROUGE) return AUCUN;
    for (int32_t i = 0; i < t.liste.nombre; ++i) {
        const Coup c = t.liste.coups[i];
        if (c.origine == 18 && c.destination == 19) return i;
        if (c.origine == 29 && c.destination == 28 && !t.notre(28)) return i;
    }
    return AUCUN;
}

// A safe own move that completes five, or that goes onto a stack which one of its occupied
// neighbours could complete to five (the moving stack's height is left out of that sum).
int32_t coupSur(const Tour &t) {
    for (int32_t i = 0; i < t.liste.nombre; ++i) {
        const uint8_t o = t.liste.coups[i].origine, d = t.liste.coups[i].destination;
        const int voisin = ControlVoisin(o, d, t.position);
        const int isolement = ControlIsolement(o, d, t.position);
        if (voisin != 1 || isolement != 1) continue;
        puts("Le coup n'est pas risque");
        if (!t.notre(o)) continue;
        if (t.h(o) + t.h(d) == 5) return i;
        const Voisins v = getVoisins(d);
        for (int k = 0; k < v.nombre; ++k) {
            const uint8_t c = v.cases[k];
            if (t.h(c) != 0 && t.h(d) + t.h(c) == 5) return i;
        }
    }
    return AUCUN;
}

// A draw is kept when the origin is an own stack (compared through the colour words) and the
// destination is not a 4.
bool tirageAccepte(const Tour &t, const Coup &c) {
    const Position &p = t.position;
    return std::strcmp(motCouleur(p.colonnes[c.origine].sommet), motCouleur(p.tour)) == 0 &&
           t.h(c.destination) != 4;
}

// Draws until a move is kept.
int32_t tirage(const Tour &t) {
    const int32_t r = commun::tirerJusquAccepte(
        t.liste.nombre, [&](int32_t i) { return tirageAccepte(t, t.liste.coups[i]); });
    printf("j'ai trouvé un bon coup de ouf ( %d -> %d)\n", t.liste.coups[r].origine,
           t.liste.coups[r].destination);
    return r;
}

constexpr commun::Regle<Tour> REGLES[] = {{contrer}, {ouvertureRouge}, {coupSur}, {tirage}};

} // namespace

void choisirCoup(Position position, ListeCoups liste) {
    // Nothing to choose from: no message, no draw.
    if (liste.nombre <= 0) return;
    commun::jouerPremiere(Tour{position, liste}, REGLES);
}
