// The terminal's narration of a game, the same live and in a replay. Names and messages may come
// from a record file or a peer: they are shown with their control characters escaped.
#include "partie/narrateur.h"
#include "commun/texte.h"
#include "langue.h"
#include "partie/affichage.h"
#include "plateau.h"
#include "sieges/mot_couleur.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

namespace arbitre {

// The board drawn is the position handed over, while the line about the start looks at p.depart.
// The opening shows only as a count: its moves are not listed.
void NarrateurTerminal::debut(const Partie &p, const Position &position) {
    printf(_("Game: yellow = %s, red = %s\n"), affichable(p.jaune).c_str(),
           affichable(p.rouge).c_str());
    // The whole record is compared as bytes, so one different cell, or the other side to move, is
    // enough to print the line.
    if (memcmp(&p.depart, &plateau::POSITION_DEPART, sizeof p.depart) != 0)
        printf(_("Starting from a given position, %s to move\n"), motCouleur(p.depart.tour));
    // The count goes in twice: once for pluriel to pick the form, once for the %zu of the form it
    // picks.
    if (!p.ouverture.empty())
        printf(langue::pluriel("Opening drawn by the referee: %zu move\n",
                               "Opening drawn by the referee: %zu moves\n", p.ouverture.size()),
               p.ouverture.size());
    plateau::dessinerPosition(stdout, position, couleurs);
    fflush(stdout);
}

void NarrateurTerminal::refus(const Partie &p, const RefusNote &r) {
    printf(_("Move refused to %s (%s): %s (try %d of %d)\n"), motCouleur(r.couleur),
           affichable(p.nom(r.couleur)).c_str(), affichable(motifAffiche(r.raison)).c_str(),
           r.essai, p.essais);
    fflush(stdout);
}

void NarrateurTerminal::coup(const Partie &p, int numero, const CoupJoue &c,
                             const Position &apres) {
    // Flushed first, or buffered text of the previous move could stay hidden during the sleep. A
    // pause of 0, the default, skips both.
    if (pause > 0) {
        fflush(stdout);
        std::this_thread::sleep_for(std::chrono::duration<double>(pause));
    }
    // Both formats take the same five arguments in the same order, so a change to one has to be
    // made to the other.
    printf(c.hasard ? _("\nMove %d: %s (%s) plays %d -> %d (drawn at random by the referee)\n")
                    : _("\nMove %d: %s (%s) plays %d -> %d\n"),
           numero, motCouleur(c.couleur), affichable(p.nom(c.couleur)).c_str(), c.coup.origine,
           c.coup.destination);
    plateau::dessinerPosition(stdout, apres, couleurs, c.coup.origine, c.coup.destination);
    fflush(stdout);
}

// Needs a forfeit that has a colour: nom() answers yellow's name for VIDE, so a call without one
// would name yellow.
void NarrateurTerminal::forfait(const Partie &p) {
    printf(_("%s (%s) loses by forfeit: %s\n"), motCouleur(p.forfait.couleur),
           affichable(p.nom(p.forfait.couleur)).c_str(),
           affichable(motifAffiche(p.forfait.detail)).c_str());
    fflush(stdout);
}

void NarrateurTerminal::fin(const Partie &p) {
    printf(langue::pluriel("\nGame over after %zu move.\n", "\nGame over after %zu moves.\n",
                           p.coups.size()),
           p.coups.size());
    fflush(stdout);
    afficherScore(p.score);
    if (p.resultat == VIDE)
        printf("%s", _("Draw.\n"));
    else
        printf(_("Winner: %s (%s)\n"), motCouleur(uint8_t(p.resultat)),
               affichable(p.nom(uint8_t(p.resultat))).c_str());
    fflush(stdout);
}

void NarrateurTerminal::interruption(const Partie &) {
    printf("%s", _("\nGame interrupted.\n"));
    fflush(stdout);
}

} // namespace arbitre
