/* The move-list printout that several players show: the colour word, the banner and one line per
   move of the list. */
#ifndef VASKOR_AFFICHAGE_H
#define VASKOR_AFFICHAGE_H

#include "vaskor.h"

#ifdef __cplusplus
extern "C" {
#endif

/* "rouge" for ROUGE, "jaune" for every other value, VIDE included. */
const char *motCouleur(uint8_t couleur);

/* "Ma couleur : <word of tour>\n" */
void afficherBanniere(const Position *position);

/* "Coup k : o (h - s) ->d (h - s) \n", heights and colours read from the position. */
void afficherLigneCoup(const Position *position, const ListeCoups *liste, int32_t k);

#ifdef __cplusplus
}
#endif

#endif
