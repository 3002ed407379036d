/*
 * Recounts the whole board; rechercher does this only at the root.
 */
#include "arbre.h"
#include "evaluation.h"

int32_t eval(uint8_t couleur, Position position) {
    int32_t total = 0;
    for (const Colonne &c : position.colonnes) total += arbre::apport(couleur, c);
    return total;
}
