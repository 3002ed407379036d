// The strong player's levels, for people: each a named strength, from a beginner's up to the full
// player's. A level bounds the search (its depth, its share of the time, whether it proves the
// result near the end) and, with a given share of its moves, plays a weaker move than the one the
// search found: one of the next best by a look one move deep, never far below the best by that
// look. So the strength falls by steps, and the weaker moves stay those a person might play,
// not random ones. The draws use rand(), which the host seeds, as the other players do.
#pragma once

#include "plateau_fort.h"
#include "recherche_fort.h"
#include "reglages.h"

#include <cstdint>

#pragma GCC visibility push(hidden)
namespace fort {

struct Niveau {
    const char *nom;   // in French, as the player says it
    int profondeurMax; // moves; 0: as deep as the time allows
    int partDuTemps;   // per mille of the time the clock or the budget gives a move
    int64_t plafondMs; // and never more than this, whatever the budget; 0: no cap
    bool preuve;       // proves the result near the end (Limites::issueSeule)
    int coupsFaibles;  // per mille of the moves where a weaker one is played
};

// Level NIVEAU_MAX is the full player: its search, its time and its move, unchanged.
inline constexpr Niveau NIVEAUX[NIVEAU_MAX + 1] = {
    {"", 0, 0, 0, false, 0}, // no level 0
    {"débutant", 1, 1000, 50, false, 500},
    {"novice", 1, 1000, 50, false, 150},
    {"apprenti", 2, 1000, 50, false, 150},
    {"amateur", 3, 1000, 100, false, 80},
    {"confirmé", 4, 1000, 100, false, 30},
    {"fort", 5, 1000, 250, false, 0},
    {"expert", 0, 333, 0, false, 0},
    {"maître", 0, 1000, 0, true, 0},
};
static_assert(NIVEAU_MIN == 1 && NIVEAU_MAX == 8);

// The milliseconds a level gives a move, from those the clock or the budget gives it
// (tempsPourCoup): its share, under its cap; at least 1.
int64_t tempsDuNiveau(const Niveau &niveau, int64_t ms);

// The search's limits at that level, for a turn that started at debutNs.
Limites limitesDuNiveau(const Niveau &niveau, int64_t ms, int64_t debutNs, bool manuelle);

// A weaker move is one of the CANDIDATS_FAIBLES best by the look one move deep (the evaluation of
// the position it leads to, or the end of the game there), other than the search's, and at most
// MARGE_FAIBLE (a stack) below the best by that look: a move that gives away a stack at once, or
// the game, is never one.
inline constexpr int CANDIDATS_FAIBLES = 3;
inline constexpr int32_t MARGE_FAIBLE = 100;

// The weaker moves of l in place of its move `meilleur`: their indexes in l, best first, in
// candidats. Answers how many (0 to CANDIDATS_FAIBLES).
int coupsPlusFaibles(const Plateau &p, const ListeFort &l, int32_t meilleur, bool manuelle,
                     int32_t candidats[CANDIDATS_FAIBLES]);

// The move the level plays, an index in l: the search's (meilleur), or, at the level's share, one
// of its weaker moves, each as likely (plusFaible then says so). rand() is called only at a level
// with a share of weaker moves and where there is one: once for whether, once for which.
int32_t coupDuNiveau(const Niveau &niveau, const Plateau &p, const ListeFort &l, int32_t meilleur,
                     bool manuelle, bool &plusFaible);

} // namespace fort
#pragma GCC visibility pop
