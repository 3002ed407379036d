// ia_gardien: counters an isolation first; as red, plays two fixed opening moves; then a move
// that passes both safety controls and makes or prepares a five; last a random move of an own
// stack. Each step returns the index it picks, or -1.
#include "gardien.h"
#include "affichage.h"
#include "hote.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

int h(const Position &p, uint8_t c) {
    return p.colonnes[c].hauteur;
}

int ouvertureRouge(const Position &p, const ListeCoups &l) {
    if (p.tour != ROUGE) return -1;
    for (int32_t i = 0; i < l.nombre; ++i) {
        const Coup c = l.coups[i];
        if (c.origine == 18 && c.destination == 19) return i;
        if (c.origine == 29 && c.destination == 28 && p.colonnes[28].sommet != p.tour) return i;
    }
    return -1;
}

// A safe own move that completes five, or that goes onto a stack which one of its occupied
// neighbours could complete to five (the moving stack's height is left out of that sum).
int coupSur(const Position &p, const ListeCoups &l) {
    for (int32_t i = 0; i < l.nombre; ++i) {
        const uint8_t o = l.coups[i].origine, d = l.coups[i].destination;
        const int voisin = ControlVoisin(o, d, p);
        const int isolement = ControlIsolement(o, d, p);
        if (voisin != 1 || isolement != 1) continue;
        puts("Le coup n'est pas risque");
        if (p.colonnes[o].sommet != p.tour) continue;
        if (h(p, o) + h(p, d) == 5) return i;
        const Voisins v = getVoisins(d);
        for (int k = 0; k < v.nombre; ++k) {
            const uint8_t c = v.cases[k];
            if (h(p, c) != 0 && h(p, d) + h(p, c) == 5) return i;
        }
    }
    return -1;
}

// A draw is kept when the origin is an own stack (compared through the colour words) and the
// destination is not a 4.
bool tirageAccepte(const Position &p, const Coup &c) {
    return std::strcmp(motCouleur(p.colonnes[c.origine].sommet), motCouleur(p.tour)) == 0 &&
           h(p, c.destination) != 4;
}

// Draws until a move is kept. When no move of the list could ever be kept, one draw over the
// whole list is played instead of drawing for ever.
int tirage(const Position &p, const ListeCoups &l) {
    bool possible = false;
    for (int32_t i = 0; i < l.nombre && !possible; ++i) possible = tirageAccepte(p, l.coups[i]);
    int r = rand() % l.nombre;
    while (possible && !tirageAccepte(p, l.coups[r])) r = rand() % l.nombre;
    printf("j'ai trouvé un bon coup de ouf ( %d -> %d)\n", l.coups[r].origine,
           l.coups[r].destination);
    return r;
}

} // namespace

void choisirCoup(Position position, ListeCoups liste) {
    // Nothing to choose from: no message, no draw.
    if (liste.nombre <= 0) return;
    int choix = ContrerIsolement(position, liste);
    if (choix < 0) choix = ouvertureRouge(position, liste);
    if (choix < 0) choix = coupSur(position, liste);
    if (choix < 0) choix = tirage(position, liste);
    ecrireIndexCoup(choix);
}
