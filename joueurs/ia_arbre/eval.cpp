#include "evaluation.h"
#include "ia_arbre.h"

int32_t eval(uint8_t couleur, Position position) {
    int32_t total = 0;
    for (const Colonne &c : position.colonnes) total += arbre::apport(couleur, c);
    return total;
}
