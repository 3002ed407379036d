// The terminal's narration of a game, the same live and in a replay. Names and messages may come
// from a record file or a peer: they are shown with their control characters escaped.
#include "partie/narrateur.h"
#include "commun/texte.h"
#include "plateau.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

namespace arbitre {

void NarrateurTerminal::debut(const Partie &p, const Position &position) {
    printf("Partie : jaune = %s, rouge = %s\n", affichable(p.jaune).c_str(),
           affichable(p.rouge).c_str());
    if (memcmp(&p.depart, &plateau::POSITION_DEPART, sizeof p.depart) != 0)
        printf("Départ d'une position donnée, %s au trait\n", nomCouleur(p.depart.tour));
    if (!p.ouverture.empty())
        printf("Ouverture tirée par l'arbitre : %zu coups\n", p.ouverture.size());
    plateau::dessinerPosition(stdout, position, couleurs);
    fflush(stdout);
}

void NarrateurTerminal::refus(const Partie &p, const RefusNote &r) {
    printf("Coup refusé à %s (%s) : %s (essai %d sur %d)\n", nomCouleur(r.couleur),
           affichable(p.nom(r.couleur)).c_str(), affichable(r.raison).c_str(), r.essai, p.essais);
    fflush(stdout);
}

void NarrateurTerminal::coup(const Partie &p, int numero, const CoupJoue &c,
                             const Position &apres) {
    if (pause > 0) {
        fflush(stdout);
        std::this_thread::sleep_for(std::chrono::duration<double>(pause));
    }
    printf("\nCoup %d : %s (%s) joue %d -> %d%s\n", numero, nomCouleur(c.couleur),
           affichable(p.nom(c.couleur)).c_str(), c.coup.origine, c.coup.destination,
           c.hasard ? " (tiré au hasard par l'arbitre)" : "");
    plateau::dessinerPosition(stdout, apres, couleurs, c.coup.origine, c.coup.destination);
    fflush(stdout);
}

void NarrateurTerminal::forfait(const Partie &p) {
    printf("%s (%s) perd par forfait : %s\n", nomCouleur(p.forfait.couleur),
           affichable(p.nom(p.forfait.couleur)).c_str(), affichable(p.forfait.detail).c_str());
    fflush(stdout);
}

void NarrateurTerminal::fin(const Partie &p) {
    printf("\nFin de la partie après %zu coups.\n", p.coups.size());
    fflush(stdout);
    afficherScore(p.score);
    if (p.resultat == VIDE)
        printf("Partie nulle.\n");
    else
        printf("Vainqueur : %s (%s)\n", nomCouleur(uint8_t(p.resultat)),
               affichable(p.nom(uint8_t(p.resultat))).c_str());
    fflush(stdout);
}

void NarrateurTerminal::interruption(const Partie &) {
    printf("\nPartie interrompue.\n");
    fflush(stdout);
}

} // namespace arbitre
