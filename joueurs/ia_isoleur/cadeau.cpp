// A move is a gift when it hands the opponent a five: an opponent stack put on an own stack for
// five, or a new stack that another neighbour of the destination, of any colour, would complete
// to exactly five.
#include "cadeau.h"
#include "isoleur.h"

#include <cstdio>

namespace isoleur {

bool estCadeau(int index, const Position &position, const ListeCoups &coups) {
    const uint8_t o = coups.coups[index].origine, d = coups.coups[index].destination;
    const Colonne co = position.colonnes[o], cd = position.colonnes[d];
    const int hauteur = co.hauteur + cd.hauteur;
    if (co.sommet != position.tour && cd.sommet == position.tour && hauteur == 5) return true;
    if (hauteur == 5) return false;
    const Voisins v = getVoisins(d);
    for (int k = 0; k < v.nombre; ++k) {
        const uint8_t c = v.cases[k];
        if (position.colonnes[c].hauteur + hauteur == 5 && c != o) return true;
    }
    return false;
}

} // namespace isoleur

int VerifCoup(int index, Position position, ListeCoups coups) {
    if (!isoleur::estCadeau(index, position, coups)) return 0;
    puts("Coup cadeaux");
    return 1;
}
