// Score of a position and the console listings of positions, lists, neighbours and scores.
#include "vaskor.h"

#include <cstdio>

namespace {
// Everything but ROUGE reads as yellow here, VIDE included, whereas evaluerScore counts every top
// but JAUNE as red.
const char *motCouleur(uint8_t sommet) {
    return sommet == ROUGE ? "rouge" : "jaune";
}
} // namespace

Score evaluerScore(Position position) {
    Score score = {};
    for (const Colonne &c : position.colonnes) {
        if (c.hauteur == 0) continue;
        const bool cinq = c.hauteur == HAUTEUR_MAX;
        if (c.sommet == JAUNE) {
            score.nbJaunes++;
            // The bool adds 1 or 0: a yellow stack of 5 raises both counters, one of 3 only
            // nbJaunes. With 48 cells a byte cannot overflow.
            score.nbJaunes5 += cinq;
        } else {
            score.nbRouges++;
            score.nbRouges5 += cinq;
        }
    }
    return score;
}

void afficherScore(Score score) {
    printf("J: %d (%d piles de 5) - R : %d (%d piles de 5)\n", score.nbJaunes, score.nbJaunes5,
           score.nbRouges, score.nbRouges5);
}

void afficherPosition(Position position) {
    for (int i = 0; i < NB_COLONNES; ++i)
        printf("%3d : %3d : %s\n", i, position.colonnes[i].hauteur,
               motCouleur(position.colonnes[i].sommet));
}

// The second bound keeps the loop inside the array if nombre exceeds 384; a negative nombre prints
// nothing.
void afficherListeCoups(ListeCoups liste) {
    for (int k = 0; k < liste.nombre && k < MAX_COUPS; ++k)
        printf("%3d : %3d -> %3d\n", k, liste.coups[k].origine, liste.coups[k].destination);
}

void listerVoisins(uint8_t cellule) {
    // getVoisins answers an empty record for a cell of 48 or more, which leaves just the newline.
    const Voisins v = getVoisins(cellule);
    for (int k = 0; k < v.nombre; ++k) printf("%d ", v.cases[k]);
    printf("\n");
}
