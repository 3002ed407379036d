/*
 * Turns a library position into bit masks by stack height and top colour, plays moves on them, and
 * answers questions about moves, live stacks, remaining length and result. depuisPosition builds
 * the masks, the direct heights and the hash from nothing; jouer then updates them together, and
 * the other functions only read them. Move questions share one test: a cell's neighbour mask ANDed
 * with the cells low enough to keep the merged stack within five. bornePlis starts from vivantes,
 * issueAcquise from vie, and gagnant from score.
 */
#include "plateau_fort.h"

#include <bit>

namespace fort {

namespace {
uint64_t clePile(int cellule, int hauteur, uint8_t sommet) {
    return CLES.pile[cellule][hauteur][sommet == ROUGE ? 1 : 0];
}

// bas[h]: the cells holding a stack of height 1 to h. A stack of height k may go onto (or take)
// a neighbour in bas[5 - k]; the stacks that may move at all are in bas[4].
struct Cumuls {
    uint64_t m[HAUTEUR_MAX + 1];
    uint64_t operator[](int h) const { return m[h]; }
};
// m[0] stays empty rather than holding the empty cells, so an empty cell is never taken for an
// origin or a destination.
Cumuls cumuls(const Plateau &p) {
    Cumuls c;
    c.m[0] = 0;
    for (int h = 1; h <= HAUTEUR_MAX; ++h) c.m[h] = c.m[h - 1] | p.parHauteur[h];
    return c;
}
} // namespace

// Empty cells go into parHauteur[0] but add nothing to the hash, which jouer relies on when it
// empties an origin. A top other than JAUNE is read as red, and a turn other than ROUGE as yellow.
Plateau depuisPosition(const Position &position) {
    Plateau p{};
    for (int c = 0; c < NB_COLONNES; ++c) {
        const Colonne col = position.colonnes[c];
        // A height beyond 5 cannot come from a game; it is read as 5 so the masks stay a partition.
        const int h = col.hauteur > HAUTEUR_MAX ? int(HAUTEUR_MAX) : int(col.hauteur);
        p.hauteur[c] = uint8_t(h);
        p.parHauteur[h] |= bit(c);
        if (h > 0) {
            if (col.sommet == JAUNE) p.jaunes |= bit(c);
            p.cle ^= clePile(c, h, col.sommet == JAUNE ? JAUNE : ROUGE);
        }
    }
    p.tour = position.tour == ROUGE ? ROUGE : JAUNE;
    if (p.tour == ROUGE) p.cle ^= CLES.rougeJoue;
    return p;
}

Position versPosition(const Plateau &p) {
    Position position{};
    position.tour = p.tour;
    for (int c = 0; c < NB_COLONNES; ++c) {
        if (p.hauteur[c] == 0) continue;
        position.colonnes[c] = Colonne{p.hauteur[c], uint8_t(p.jaunes & bit(c) ? JAUNE : ROUGE)};
    }
    return position;
}

void generer(const Plateau &p, ListeFort &liste) {
    const Cumuls bas = cumuls(p);
    int32_t n = 0;
    for (uint64_t origines = bas[HAUTEUR_MAX - 1]; origines; origines &= origines - 1) {
        const int o = std::countr_zero(origines);
        // An origin of height 2 looks in bas[3], since 2 + 3 = 5. Origins have height 1 to 4, so
        // the index stays between 1 and 4.
        for (uint64_t d = VOISINS[size_t(o)] & bas[HAUTEUR_MAX - p.hauteur[o]]; d; d &= d - 1)
            liste.coups[n++] = CoupFort{uint8_t(o), uint8_t(std::countr_zero(d))};
    }
    liste.nombre = n;
}

int32_t compterCoups(const Plateau &p) {
    const Cumuls bas = cumuls(p);
    int32_t n = 0;
    for (uint64_t origines = bas[HAUTEUR_MAX - 1]; origines; origines &= origines - 1) {
        const int o = std::countr_zero(origines);
        n += std::popcount(VOISINS[size_t(o)] & bas[HAUTEUR_MAX - p.hauteur[o]]);
    }
    return n;
}

bool aDesCoups(const Plateau &p) {
    // Every move can be played back the other way, so a move exists exactly when some stack of
    // height h has a neighbour of height at most 5-h: the smaller stacks are enough to look at.
    const Cumuls bas = cumuls(p);
    // Two stacks of 3 already make 6, so two stacks that can merge include one of height 1 or 2.
    for (int h = 1; h <= 2; ++h)
        for (uint64_t m = p.parHauteur[h]; m; m &= m - 1)
            if (VOISINS[size_t(std::countr_zero(m))] & bas[HAUTEUR_MAX - h]) return true;
    return false;
}

// Both cells must be occupied and their heights add up to at most five: h indexes parHauteur and
// the keys unchecked.
void jouer(Plateau &p, CoupFort c) {
    const int o = c.origine, d = c.destination;
    const int ho = p.hauteur[o], hd = p.hauteur[d], h = ho + hd;
    const bool oJaune = p.jaunes & bit(o), dJaune = p.jaunes & bit(d);
    // XOR takes out the keys of the two old stacks and puts in that of the merged one, under the
    // origin's colour. The result equals the hash depuisPosition would compute afresh.
    p.cle ^= clePile(o, ho, oJaune ? JAUNE : ROUGE) ^ clePile(d, hd, dJaune ? JAUNE : ROUGE) ^
             clePile(d, h, oJaune ? JAUNE : ROUGE) ^ CLES.rougeJoue;
    p.parHauteur[ho] ^= bit(o);
    p.parHauteur[0] |= bit(o);
    p.parHauteur[hd] ^= bit(d);
    p.parHauteur[h] |= bit(d);
    // Both colours were read above, before this clears them; the destination then takes the
    // origin's.
    p.jaunes &= ~(bit(o) | bit(d));
    if (oJaune) p.jaunes |= bit(d);
    p.hauteur[o] = 0;
    p.hauteur[d] = uint8_t(h);
    p.tour = p.tour == JAUNE ? ROUGE : JAUNE;
}

uint64_t vivantes(const Plateau &p) {
    const Cumuls bas = cumuls(p);
    uint64_t v = 0;
    for (uint64_t m = bas[HAUTEUR_MAX - 1]; m; m &= m - 1) {
        const int c = std::countr_zero(m);
        if (VOISINS[size_t(c)] & bas[HAUTEUR_MAX - p.hauteur[c]]) v |= bit(c);
    }
    return v;
}

// A first pass finds the stacks with a single partner, a second keeps those whose partner is also
// limited to them.
Vie vie(const Plateau &p) {
    const Cumuls bas = cumuls(p);
    Vie v{0, 0, 0, 0, 0};
    uint64_t partenaire[NB_COLONNES]; // for a stack that can combine with one stack only: that one
    for (uint64_t m = bas[HAUTEUR_MAX - 1]; m; m &= m - 1) {
        const int c = std::countr_zero(m);
        const uint64_t a = VOISINS[size_t(c)] & bas[HAUTEUR_MAX - p.hauteur[c]];
        if (a == 0) continue;
        v.vivantes |= bit(c);
        if (a & p.parHauteur[HAUTEUR_MAX - p.hauteur[c]]) v.versCinq |= bit(c);
        // Clearing the lowest bit of a non-zero mask leaves zero only when it had one bit.
        // partenaire is filled for these cells alone.
        if ((a & (a - 1)) == 0) {
            v.seules |= bit(c);
            partenaire[c] = a;
        }
    }
    for (uint64_t m = v.seules; m; m &= m - 1) {
        const int c = std::countr_zero(m);
        // The seules test must come first, as it guards the read of an unfilled partenaire entry.
        // In a row of heights 3-2-3 with no other partners, both ends are single but the middle
        // has two choices, so no pair results.
        if (!(v.seules & partenaire[c]) || partenaire[std::countr_zero(partenaire[c])] != bit(c))
            continue;
        v.paires |= bit(c);
        // The two bits sit at different positions, so each is reduced to true or false before they
        // are compared.
        if (!(p.jaunes & bit(c)) != !(p.jaunes & partenaire[c])) v.mixtes |= bit(c);
    }
    return v;
}

int bornePlis(const Plateau &p) {
    const Cumuls bas = cumuls(p);
    int borne = 0;
    for (uint64_t restantes = vivantes(p); restantes;) {
        // Isolates the lowest remaining cell as the seed of a group; the loop below floods outward
        // through stacks that can combine, until a round reaches nothing new.
        uint64_t groupe = restantes & (~restantes + 1);
        for (uint64_t frontiere = groupe; frontiere;) {
            uint64_t atteintes = 0;
            for (uint64_t m = frontiere; m; m &= m - 1) {
                const int c = std::countr_zero(m);
                atteintes |= VOISINS[size_t(c)] & bas[HAUTEUR_MAX - p.hauteur[c]];
            }
            frontiere = atteintes & ~groupe;
            groupe |= frontiere;
        }
        int pieces = 0;
        for (int h = 1; h < HAUTEUR_MAX; ++h) pieces += h * std::popcount(groupe & p.parHauteur[h]);
        // Heights 2, 2 and 3 hold 7 pieces, which need at least (7 + 4) / 5 = 2 stacks, so this
        // group adds 3 - 2 = 1 move.
        borne += std::popcount(groupe) - (pieces + HAUTEUR_MAX - 1) / HAUTEUR_MAX;
        restantes &= ~groupe;
    }
    return borne;
}

int issueAcquise(const Plateau &p) {
    const Vie v = vie(p);
    const uint64_t occ = occupees(p);
    const uint64_t miens = p.tour == JAUNE ? p.jaunes : occ & ~p.jaunes;
    const uint64_t siens = occ & ~miens;
    const uint64_t reglees = occ & ~v.vivantes;
    // Mixed pairs are left out because either colour may end on top.
    const uint64_t propres = v.paires & ~v.mixtes; // stacks of a pair of one side's own
    // Halved because both stacks of a pair are in the mask. A side with 6 stacks, 2 of them
    // settled and 2 forming its own pair, ends with 3 to 5.
    auto fourchette = [&](uint64_t cote, int &moins, int &plus) {
        const int paires = std::popcount(cote & propres) / 2;
        moins = std::popcount(cote & reglees) + paires;
        plus = std::popcount(cote) - paires;
    };
    int moinsMiens, plusMiens, moinsSiens, plusSiens;
    fourchette(miens, moinsMiens, plusMiens);
    fourchette(siens, moinsSiens, plusSiens);
    // The comparisons are strict: equal counts would be decided by the stacks of five, which these
    // ranges do not follow.
    if (moinsMiens > plusSiens) return 1;
    if (plusMiens < moinsSiens) return -1;
    return 0;
}

Score score(const Plateau &p) {
    const uint64_t occ = occupees(p);
    const uint64_t rouges = occ & ~p.jaunes;
    const uint64_t cinq = p.parHauteur[HAUTEUR_MAX];
    return Score{uint8_t(std::popcount(p.jaunes)), uint8_t(std::popcount(p.jaunes & cinq)),
                 uint8_t(std::popcount(rouges)), uint8_t(std::popcount(rouges & cinq))};
}

// More stacks wins; on equal counts, more stacks of five.
uint8_t gagnant(const Plateau &p) {
    const Score s = score(p);
    if (s.nbJaunes != s.nbRouges) return s.nbJaunes > s.nbRouges ? JAUNE : ROUGE;
    if (s.nbJaunes5 != s.nbRouges5) return s.nbJaunes5 > s.nbRouges5 ? JAUNE : ROUGE;
    return VIDE;
}

} // namespace fort
