/*
 * Runs rechercher with local counters, so the node count is dropped.
 */
#include "arbre.h"
#include "recherche.h"

CoupEvalue minimax(uint8_t couleur, uint8_t profondeur, Position position) {
    arbre::Compteurs compteurs;
    return arbre::rechercher(couleur, profondeur, position, compteurs);
}
