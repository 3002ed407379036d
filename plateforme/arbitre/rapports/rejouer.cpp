/*
 * Loads one recorded game whole, prints its heading, then drives a terminal narrator through it
 * from the opening position to the end, so the telling depends only on the loaded data.
 */
#include "rapports/rejouer.h"

#include "commun/texte.h"
#include "langue.h"
#include "partie/narrateur.h"
#include "registres/deroulement.h"

#include <cstdio>

namespace arbitre {

// Needs one more position than moves: positions[0] is the start, positions[k + 1] the board after
// move k + 1.
void raconter(const Deroulement &d, Narrateur &narrateur) {
    const Partie &p = d.partie;
    narrateur.debut(p, d.positions[0]);
    size_t refus = 0;
    for (size_t k = 0; k < p.coups.size(); ++k) {
        const int numero = int(k) + 1;
        // One index runs through the refusals, so they must be sorted by move number; those of
        // move 3 are told just before move 3.
        for (; refus < p.refus.size() && p.refus[refus].coup <= numero; ++refus)
            narrateur.refus(p, p.refus[refus]);
        narrateur.coup(p, numero, p.coups[k], d.positions[k + 1]);
    }
    // Refusals numbered past the last move played, such as 13 after 12 moves, come before any
    // forfeit.
    for (; refus < p.refus.size(); ++refus) narrateur.refus(p, p.refus[refus]);
    if (p.forfait.couleur != VIDE) narrateur.forfait(p);
    narrateur.fin(p);
}

Erreur rejouer(const std::string &fichier, int n, double pause, bool couleurs) {
    Deroulement d;
    if (Erreur e = charger(fichier, n, d)) return e;
    // Shows d.numero because n may be 0.
    printf("%s\n",
           langue::formater(_("Replay of game %d of %s"), d.numero, fichier.c_str()).c_str());
    // The event and the date, where the record has them (older ones do not).
    if (!d.partie.evenement.empty())
        printf("%s\n",
               langue::formater(_("Event: %s"), affichable(d.partie.evenement).c_str()).c_str());
    if (!d.partie.date.empty())
        printf("%s\n", langue::formater(_("Date: %s"), d.partie.date.c_str()).c_str());
    NarrateurTerminal narrateur;
    narrateur.couleurs = couleurs;
    narrateur.pause = pause;
    raconter(d, narrateur);
    return {};
}

} // namespace arbitre
