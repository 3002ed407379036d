/*
 * Prints a recorded game on standard output, as text and board pictures. charger fills a
 * Deroulement, then rejouer walks the moves and the refused attempts side by side and ends with
 * the forfeit, the score and the result. positions[0] is the start and positions[k + 1] the board
 * after coups[k], so there must be one more position than moves.
 */
#include "rejouer.h"

#include "deroulement.h"
#include "plateau.h"

#include <chrono>
#include <cstdio>
#include <thread>

namespace arbitre {

namespace {

void direRefus(const Partie &p, const RefusNote &r) {
    printf("Coup refusé à %s (%s) : %s (essai %d)\n", nomCouleur(r.couleur),
           p.nom(r.couleur).c_str(), r.raison.c_str(), r.essai);
}

} // namespace

int rejouer(const std::string &fichier, int n, double pause, bool couleurs) {
    Deroulement d;
    if (!charger(fichier, n, d)) return 1;
    const Partie &p = d.partie;
    printf("Partie %d de %s : jaune = %s, rouge = %s\n", d.numero, fichier.c_str(), p.jaune.c_str(),
           p.rouge.c_str());
    plateau::dessinerPosition(stdout, d.positions[0], couleurs);
    size_t refus = 0;
    for (size_t k = 0; k < p.coups.size(); ++k) {
        const int numeroCoup = int(k) + 1;
        // The cursor only goes forward, so refusals must be in move order: with refusals at 3, 3
        // and 5, two are told before move 3 and one before move 5.
        for (; refus < p.refus.size() && p.refus[refus].coup <= numeroCoup; ++refus)
            direRefus(p, p.refus[refus]);
        if (pause > 0) {
            // Without this, buffered output could appear only after the pause.
            fflush(stdout);
            std::this_thread::sleep_for(std::chrono::duration<double>(pause));
        }
        const CoupJoue &c = p.coups[k];
        printf("\nCoup %d : %s (%s) joue %d -> %d%s\n", numeroCoup, nomCouleur(c.couleur),
               p.nom(c.couleur).c_str(), c.coup.origine, c.coup.destination,
               c.hasard ? " (tiré au hasard par l'arbitre)" : "");
        plateau::dessinerPosition(stdout, d.positions[k + 1], couleurs, c.coup.origine,
                                  c.coup.destination);
    }
    // Refusals numbered past the last move, which no played move followed.
    for (; refus < p.refus.size(); ++refus) direRefus(p, p.refus[refus]);
    if (p.forfait.couleur != VIDE)
        printf("%s (%s) perd par forfait : %s\n", nomCouleur(p.forfait.couleur),
               p.nom(p.forfait.couleur).c_str(), p.forfait.detail.c_str());
    printf("\nFin de la partie après %zu coups.\n", p.coups.size());
    fflush(stdout);
    afficherScore(evaluerScore(d.positions.back()));
    if (p.resultat == VIDE)
        printf("Partie nulle.\n");
    else
        printf("Vainqueur : %s (%s)\n", nomCouleur(uint8_t(p.resultat)),
               p.nom(uint8_t(p.resultat)).c_str());
    return 0;
}

} // namespace arbitre
