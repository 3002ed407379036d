/*
 * Scores a position for one fixed colour by recursing down to compterPiles at depth 0, with one
 * Compte shared by the whole tree so that its node limit covers every branch.
 */
#include "reference.h"

namespace reference {

int32_t compterPiles(uint8_t couleur, const Position &position) {
    int32_t total = 0;
    for (int i = 0; i < NB_COLONNES; ++i) {
        const Colonne c = position.colonnes[i];
        // Colour is tested before height: a stack of 5 topped by couleur adds 1 instead of costing
        // 5.
        if (c.sommet == couleur)
            total += 1;
        else if (c.hauteur == 5)
            total -= 5;
        else
            total -= 1;
    }
    return total;
}

CoupEvalue minimax(uint8_t couleur, uint8_t profondeur, const Position &position, Compte &compte) {
    ++compte.noeuds;
    if (profondeur == 0) return CoupEvalue{-1, compterPiles(couleur, position)};
    const bool maximise = position.tour == couleur;
    CoupEvalue meilleur{-1, maximise ? -10000 : 10000};
    const ListeCoups coups = getCoupsLegaux(position);
    if (coups.nombre == 0) ++compte.sansCoup;
    for (int32_t i = 0; i < coups.nombre && !compte.abandon(); ++i) {
        const Position fille =
            jouerCoup(position, coups.coups[i].origine, coups.coups[i].destination);
        const int32_t v = minimax(couleur, uint8_t(profondeur - 1), fille, compte).valeur;
        // Strict comparison keeps the first of equal moves; a move worth exactly the starting
        // value leaves indice at -1.
        if (maximise ? v > meilleur.valeur : v < meilleur.valeur) meilleur = CoupEvalue{i, v};
    }
    return meilleur;
}

} // namespace reference
