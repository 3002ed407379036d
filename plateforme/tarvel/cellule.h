// What the three patterns share: the legal moves that involve one cell, and the stacks that no move
// can ever reach again.
#pragma once

#include "tarvel.h"

namespace tarvel {

inline bool touche(Coup coup, uint8_t cellule) {
    return coup.origine == cellule || coup.destination == cellule;
}

// A stack that no legal move takes or covers is settled: heights only grow and an emptied cell
// stays empty, so it keeps its top colour to the end of the game.
struct Reglees {
    bool cases[NB_COLONNES];
};
inline Reglees reglees(const Position &position, const ListeCoups &legaux) {
    Reglees r{};
    for (int c = 0; c < NB_COLONNES; ++c) r.cases[c] = position.colonnes[c].hauteur > 0;
    for (int32_t k = 0; k < legaux.nombre; ++k) {
        r.cases[legaux.coups[k].origine] = false;
        r.cases[legaux.coups[k].destination] = false;
    }
    return r;
}

// The cell's best legal move by noter(context, move), the first of the list on a tie. Every legal
// move scores -2 or more, so a cell with a move always proposes one, and a cell without scores
// TARVEL_HORS_JEU.
template <class Noter>
ScoredMove meilleurCoup(const PatternContext &contexte, StackInfo info, Noter noter) {
    ScoredMove meilleur{{info.cell, info.cell}, {}, TARVEL_HORS_JEU};
    if (info.cell >= NB_COLONNES) return meilleur;
    const ListeCoups legaux = getCoupsLegaux(contexte.position);
    for (int32_t k = 0; k < legaux.nombre; ++k) {
        if (!touche(legaux.coups[k], info.cell)) continue;
        const int32_t score = noter(contexte, legaux.coups[k]);
        if (score > meilleur.score) meilleur = ScoredMove{legaux.coups[k], {}, score};
    }
    return meilleur;
}

} // namespace tarvel
