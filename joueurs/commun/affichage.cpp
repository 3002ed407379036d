/*
 * Writes a position and its moves as text on standard output, with motCouleur supplying every
 * colour word.
 */
#include "affichage.h"

#include <cstdio>

const char *motCouleur(uint8_t couleur) {
    return couleur == ROUGE ? "rouge" : "jaune";
}

void afficherBanniere(const Position *position) {
    printf("Ma couleur : %s\n", motCouleur(position->tour));
}

void afficherLigneCoup(const Position *position, const ListeCoups *liste, int32_t k) {
    // The caller keeps k within 0 to nombre - 1, as the human player's loop does.
    const Coup c = liste->coups[k];
    const Colonne &o = position->colonnes[c.origine];
    const Colonne &d = position->colonnes[c.destination];
    printf("Coup %d : ", k);
    printf("%d (%d - %s) ->", c.origine, o.hauteur, motCouleur(o.sommet));
    printf("%d (%d - %s) \n", c.destination, d.hauteur, motCouleur(d.sommet));
}
