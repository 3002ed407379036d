// tarvel_Ui: what one cell holds and how it stands among its neighbours.
#include "tarvel.h"

StackInfo tarvel_Ui(Position position, uint8_t cell) {
    StackInfo info{};
    info.cell = cell;
    // A cell off the board keeps its number with zeros elsewhere; the score functions check that
    // number again and answer TARVEL_HORS_JEU.
    if (cell >= NB_COLONNES) return info;
    const Colonne pile = position.colonnes[cell];
    info.height = pile.hauteur;
    info.color = pile.sommet;
    info.neighbours = getVoisins(cell);
    for (int k = 0; k < info.neighbours.nombre && k < MAX_VOISINS; ++k) {
        const Colonne voisin = position.colonnes[info.neighbours.cases[k]];
        if (voisin.hauteur == 0) continue;
        ++info.occupied;
        // Stacks of 2 and 3 can still join; 3 and 3 would exceed five.
        if (pile.hauteur > 0 && pile.hauteur + voisin.hauteur <= HAUTEUR_MAX) ++info.live;
    }
    return info;
}
