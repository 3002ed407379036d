// The counting and the two safety controls of ia_gardien. Colours are compared through their
// colour words, so that any value other than ROUGE reads as yellow.
#include "affichage.h"
#include "gardien.h"

#include <cstring>

namespace {
bool memeMot(uint8_t a, uint8_t b) {
    return std::strcmp(motCouleur(a), motCouleur(b)) == 0;
}
} // namespace

int CompterVoisins(Voisins voisins, Position position) {
    int occupes = 0;
    for (int n = 0; n < voisins.nombre; ++n)
        if (position.colonnes[voisins.cases[n]].hauteur != 0) ++occupes;
    return occupes;
}

// A neighbour of the other colour that could complete the new stack to five vetoes the move at
// once; a neighbour of the mover's colour that could do so leaves the answer as it was. The
// position before the move is read, so the origin counts when the table lists it beside d.
int ControlVoisin(uint8_t origine, uint8_t destination, Position position) {
    const Colonne o = position.colonnes[origine];
    const int hauteur = o.hauteur + position.colonnes[destination].hauteur;
    const Voisins v = getVoisins(destination);
    int resultat = 0;
    for (int k = 0; k < v.nombre; ++k) {
        const Colonne c = position.colonnes[v.cases[k]];
        if (c.hauteur == 0) continue;
        if (o.sommet == position.tour && hauteur + c.hauteur == 5) {
            if (!memeMot(o.sommet, c.sommet)) return 0;
        } else {
            resultat = 1;
        }
    }
    return resultat;
}

// The destination plays no part: only whether the origin leaves a neighbour that can still move.
int ControlIsolement(uint8_t origine, uint8_t, Position position) {
    const Voisins v = getVoisins(origine);
    for (int k = 0; k < v.nombre; ++k) {
        const uint8_t c = v.cases[k];
        if (position.colonnes[c].hauteur != 0 && getVoisins(c).nombre >= 2) return 1;
    }
    return 0;
}
