// Alpha-beta search that gives exactly the index and value of the exhaustive minimax.
//
// Why it is exact. A node's value is the best of its starting value (-10000 when it maximises,
// +10000 when it minimises) and of its children's values: the starting value acts as one more
// child, already searched. Below the root only values matter, never indexes, so each node is
// searched fail-soft within a window (alpha, beta): a result strictly inside the window is the
// exact value, a result <= alpha is an upper bound of it, a result >= beta a lower bound. The order
// of the moves below the root changes how much is cut, never these guarantees.
// At the root, moves are taken in list order and a maximising root searches each one with the
// window (best so far, +infinity): a move worth more than the best so far comes back exact and
// replaces it; any other comes back as a bound <= best and is passed over, as the strict
// comparison of the exhaustive search passes over a tie. The first move in list order that reaches
// the root's value is thus the one kept, and when no move beats the starting value none is kept:
// index -1 and the starting value, as in the exhaustive search. A minimising root is the mirror.
#include "recherche.h"
#include "evaluation.h"

#include <algorithm>

namespace arbre {

namespace {

constexpr int32_t INFINI = 1 << 20; // beyond every value a node can take

struct Contexte {
    uint8_t couleur;
    Voisinage voisinage;
    Compteurs &compteurs;
};

// The change in the stack count when the stack of the origin is put on the destination: only
// those two cells change. (A table may name a cell as its own neighbour; jouerCoup then leaves the
// cell empty. The sum below still gives that: the stack doubled is at most 4 high, so it counts
// what the stack counted, and only the empty cell's count remains.)
int32_t ecart(uint8_t couleur, const Position &p, Coup c) {
    const Colonne o = p.colonnes[c.origine], d = p.colonnes[c.destination];
    const Colonne empilee{uint8_t(o.hauteur + d.hauteur), o.sommet};
    return apport(couleur, empilee) + apport(couleur, Colonne{0, VIDE}) - apport(couleur, o) -
           apport(couleur, d);
}

// jouerCoup for a move known to be legal: no check, no message.
Position jouer(Position p, Coup c) {
    Colonne &o = p.colonnes[c.origine];
    Colonne &d = p.colonnes[c.destination];
    d.hauteur = uint8_t(d.hauteur + o.hauteur);
    d.sommet = o.sommet;
    o = Colonne{0, VIDE};
    p.tour = p.tour == JAUNE ? ROUGE : JAUNE;
    return p;
}

// Below the root the order is free: the moves that look best for the side to move after one move
// are tried first, so that the window closes early. Each entry packs the sort key above the move's
// index in the list.
constexpr int32_t BITS_INDICE = 9; // MAX_COUPS fits in 9 bits
static_assert(MAX_COUPS <= (1 << BITS_INDICE));

void ordonner(uint8_t couleur, const Position &p, const Coups &coups, bool maximise,
              int32_t (&ordre)[MAX_COUPS]) {
    for (int32_t i = 0; i < coups.nombre; ++i) {
        const int32_t e = ecart(couleur, p, coups.coups[i]); // between -12 and +12
        const int32_t cle = maximise ? -e : e;               // ascending key: best first
        ordre[i] = ((cle + 64) << BITS_INDICE) | i;
    }
    std::sort(ordre, ordre + coups.nombre);
}

int32_t valeur(Contexte &ctx, const Position &p, int32_t compte, int reste, int32_t alpha,
               int32_t beta) {
    ++ctx.compteurs.noeuds;
    if (reste == 0) return compte;
    const bool maximise = p.tour == ctx.couleur;
    int32_t meilleure = maximise ? PIRE_MAX : PIRE_MIN;
    // The starting value alone may already settle the node for its parent.
    if (maximise ? meilleure >= beta : meilleure <= alpha) return meilleure;

    Coups coups;
    genererCoups(ctx.voisinage, p, coups);

    if (reste == 1) { // the children are leaves: their count is one change away
        for (int32_t i = 0; i < coups.nombre; ++i) {
            ++ctx.compteurs.noeuds;
            const int32_t v = compte + ecart(ctx.couleur, p, coups.coups[i]);
            if (maximise ? v > meilleure : v < meilleure) {
                meilleure = v;
                if (maximise ? meilleure >= beta : meilleure <= alpha) break;
            }
        }
        return meilleure;
    }

    int32_t ordre[MAX_COUPS];
    ordonner(ctx.couleur, p, coups, maximise, ordre);
    for (int32_t k = 0; k < coups.nombre; ++k) {
        const Coup c = coups.coups[ordre[k] & ((1 << BITS_INDICE) - 1)];
        const int32_t e = ecart(ctx.couleur, p, c);
        if (maximise) {
            const int32_t v =
                valeur(ctx, jouer(p, c), compte + e, reste - 1, std::max(alpha, meilleure), beta);
            if (v > meilleure) {
                meilleure = v;
                if (meilleure >= beta) break;
            }
        } else {
            const int32_t v =
                valeur(ctx, jouer(p, c), compte + e, reste - 1, alpha, std::min(beta, meilleure));
            if (v < meilleure) {
                meilleure = v;
                if (meilleure <= alpha) break;
            }
        }
    }
    return meilleure;
}

} // namespace

Voisinage lireVoisinage() {
    Voisinage v{};
    for (int c = 0; c < NB_COLONNES; ++c) {
        const Voisins lus = getVoisins(uint8_t(c));
        // Only the cells of the board are kept, at most MAX_VOISINS of them: a table naming others
        // would make the library read outside the position.
        Voisins &garde = v.cases[c];
        for (int k = 0; k < lus.nombre && k < MAX_VOISINS; ++k)
            if (lus.cases[k] < NB_COLONNES) garde.cases[garde.nombre++] = lus.cases[k];
    }
    return v;
}

void genererCoups(const Voisinage &voisinage, const Position &p, Coups &coups) {
    int32_t n = 0;
    for (int o = 0; o < NB_COLONNES; ++o) {
        const int h = p.colonnes[o].hauteur;
        if (h == 0 || h >= HAUTEUR_MAX) continue; // a stack of 5 fits on nothing
        const Voisins &v = voisinage.cases[o];
        for (int k = 0; k < v.nombre; ++k) {
            const uint8_t d = v.cases[k];
            const int hd = p.colonnes[d].hauteur;
            if (hd != 0 && h + hd <= HAUTEUR_MAX) coups.coups[n++] = Coup{uint8_t(o), d};
        }
    }
    coups.nombre = n;
}

CoupEvalue rechercher(uint8_t couleur, uint8_t profondeur, const Position &position,
                      Compteurs &compteurs) {
    Contexte ctx{couleur, lireVoisinage(), compteurs};
    ++compteurs.noeuds;
    const int32_t compte = eval(couleur, position);
    if (profondeur == 0) return CoupEvalue{-1, compte};

    const bool maximise = position.tour == couleur;
    CoupEvalue meilleur{-1, maximise ? PIRE_MAX : PIRE_MIN};
    Coups coups;
    genererCoups(ctx.voisinage, position, coups);
    for (int32_t i = 0; i < coups.nombre; ++i) {
        const Coup c = coups.coups[i];
        const Position fille = jouer(position, c);
        const int32_t cf = compte + ecart(couleur, position, c);
        if (maximise) {
            const int32_t v = valeur(ctx, fille, cf, profondeur - 1, meilleur.valeur, INFINI);
            if (v > meilleur.valeur) meilleur = CoupEvalue{i, v};
        } else {
            const int32_t v = valeur(ctx, fille, cf, profondeur - 1, -INFINI, meilleur.valeur);
            if (v < meilleur.valeur) meilleur = CoupEvalue{i, v};
        }
    }
    return meilleur;
}

} // namespace arbre
