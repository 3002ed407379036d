/*
 * Picks a move with the library's own functions and tells whether the host's neighbour table
 * matches the standard one. coupDeRepli drops the moves that legal refuses, plays each of the
 * others from the given position and compares the stack counts evaluerScore returns.
 */
#include "repli.h"

#include "plateau.h"

namespace fort {

// Order counts too: the same neighbours listed differently make the answer false.
bool tableStandard() {
    for (int c = 0; c < NB_COLONNES; ++c) {
        const Voisins lus = getVoisins(uint8_t(c));
        const Voisins &standard = plateau::TOPOLOGIE[size_t(c)];
        if (lus.nombre != standard.nombre) return false;
        for (int k = 0; k < lus.nombre; ++k)
            if (lus.cases[k] != standard.cases[k]) return false;
    }
    return true;
}

namespace {
// estValide without its messages: a list from a test host may hold anything.
bool legal(const Coup &c, const Position &p) {
    // Comes first because both values index colonnes just below.
    if (c.origine >= NB_COLONNES || c.destination >= NB_COLONNES) return false;
    const int h = p.colonnes[c.origine].hauteur, hd = p.colonnes[c.destination].hauteur;
    if (h == 0 || hd == 0 || h + hd > HAUTEUR_MAX) return false;
    const Voisins v = getVoisins(c.origine);
    for (int k = 0; k < v.nombre && k < MAX_VOISINS; ++k)
        if (v.cases[k] == c.destination) return true;
    return false;
}
} // namespace

int32_t coupDeRepli(const Position &position, const ListeCoups &liste) {
    int32_t meilleur = -1, meilleureValeur = 0;
    for (int32_t i = 0; i < liste.nombre && i < MAX_COUPS; ++i) {
        const Coup c = liste.coups[i];
        if (!legal(c, position)) continue;
        const Position apres = jouerCoup(position, c.origine, c.destination);
        const Score s = evaluerScore(apres);
        const int32_t difference = int32_t(s.nbJaunes) - int32_t(s.nbRouges);
        const int32_t v = position.tour == JAUNE ? difference : -difference;
        // Strictly greater keeps the first of equal moves; the test on meilleur lets the first
        // legal move in even when its value is negative.
        if (meilleur < 0 || v > meilleureValeur) {
            meilleur = i;
            meilleureValeur = v;
        }
    }
    // A non-empty list in which no move passed legal still gives index 0.
    return meilleur < 0 && liste.nombre > 0 ? 0 : meilleur;
}

} // namespace fort
