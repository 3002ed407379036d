// Games near their end, for the analysis's tests: a position a few moves from the end reached by
// a fixed sequence of random moves, the game played from it, and the result of any position by a
// plain exhaustive search, with nothing of the strong player's search in it.
#pragma once

#include "partie/modele.h"
#include "plateau.h"
#include "vaskor.h"

#include <cstdint>

namespace fin_de_partie {

// The winner with best play (JAUNE, ROUGE, or VIDE for a draw), by trying every line to the end;
// noeuds counts the positions visited, and the search gives up (answering -1) past noeudsMax.
inline int resultatExact(const Position &p, long &noeuds, long noeudsMax = 1L << 40) {
    if (++noeuds > noeudsMax) return -1;
    const ListeCoups l = getCoupsLegaux(p);
    if (l.nombre == 0) return plateau::vainqueur(evaluerScore(p));
    const int adversaire = p.tour == JAUNE ? ROUGE : JAUNE;
    int meilleur = adversaire;
    for (int i = 0; i < l.nombre; ++i) {
        const int r = resultatExact(jouerCoup(p, l.coups[i].origine, l.coups[i].destination),
                                    noeuds, noeudsMax);
        if (r < 0) return -1;
        if (r == p.tour) return r;
        if (r == VIDE) meilleur = VIDE;
    }
    return meilleur;
}

inline int resultatExact(const Position &p) {
    long noeuds = 0;
    return resultatExact(p, noeuds);
}

// From the start, random legal moves drawn from graine until the whole game below has at most
// noeudsMax positions.
inline Position positionProcheDeLaFin(uint32_t graine, long noeudsMax) {
    Position p = plateau::POSITION_DEPART;
    uint32_t x = graine;
    for (;;) {
        const ListeCoups l = getCoupsLegaux(p);
        if (l.nombre == 0) return p;
        if (l.nombre <= 16) {
            long noeuds = 0;
            if (resultatExact(p, noeuds, noeudsMax) >= 0) return p;
        }
        x = x * 1664525u + 1013904223u;
        const Coup c = l.coups[(x >> 8) % uint32_t(l.nombre)];
        p = jouerCoup(p, c.origine, c.destination);
    }
}

// The record of the game from depart in which each side plays the move of index choix % the
// number of moves, to the end.
inline arbitre::Partie partieDepuis(const Position &depart, int choix = 0) {
    arbitre::Partie partie;
    partie.jaune = "ia_jaune";
    partie.rouge = "ia_rouge";
    partie.depart = depart;
    Position p = depart;
    for (ListeCoups l = getCoupsLegaux(p); l.nombre > 0; l = getCoupsLegaux(p)) {
        const int32_t i = choix % l.nombre;
        partie.coups.push_back({p.tour, i, l.coups[i], false, 0.0});
        p = jouerCoup(p, l.coups[i].origine, l.coups[i].destination);
    }
    partie.score = evaluerScore(p);
    partie.resultat = plateau::vainqueur(partie.score);
    return partie;
}

} // namespace fin_de_partie
