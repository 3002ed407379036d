// Counts of move sequences from the start of the standard board, found once by a walk written
// here from the board's geometry alone and compared with what the library generates and plays.
#include "plateau.h"
#include "testhote.h"
#include "vaskor.h"

#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <set>
#include <string>

namespace {

// Two distinct cells touch when neither row nor column differs by more than 1, diagonals included.
// A cell is not its own neighbour, which also keeps marcher from moving a stack onto itself.
bool voisinsSurLaGrille(int a, int b) {
    const plateau::Case ca = plateau::CASES[size_t(a)], cb = plateau::CASES[size_t(b)];
    return a != b && std::abs(ca.ligne - cb.ligne) <= 1 && std::abs(ca.colonne - cb.colonne) <= 1;
}

// Independent walk: every ordered pair of cells, judged from the grid and the heights.
template <class Visite> void marcher(const Position &p, int profondeur, Visite &&visite) {
    // Only positions at the full depth are visited; a line of play that runs out of moves earlier
    // counts for nothing, as in perftBibliotheque.
    if (profondeur == 0) {
        visite(p);
        return;
    }
    // Tries all 48 x 48 = 2304 ordered pairs for every position, without reading topologie or
    // calling the library's move functions.
    for (int o = 0; o < NB_COLONNES; ++o)
        for (int d = 0; d < NB_COLONNES; ++d) {
            const int ho = p.colonnes[o].hauteur, hd = p.colonnes[d].hauteur;
            // The height limit is written out here, so a change of HAUTEUR_MAX must be repeated by
            // hand.
            if (ho == 0 || hd == 0 || ho + hd > 5 || !voisinsSurLaGrille(o, d)) continue;
            Position q = p;
            q.colonnes[d] = Colonne{uint8_t(ho + hd), p.colonnes[o].sommet};
            q.colonnes[o] = Colonne{0, VIDE};
            q.tour = p.tour == JAUNE ? ROUGE : JAUNE;
            marcher(q, profondeur - 1, visite);
        }
}

uint64_t perftBibliotheque(const Position &p, int profondeur) {
    if (profondeur == 0) return 1;
    const ListeCoups l = getCoupsLegaux(p);
    // At the last level the list's length is the count, so those moves are not played: depth 3
    // plays two moves and counts the third.
    if (profondeur == 1) return uint64_t(l.nombre);
    uint64_t n = 0;
    for (int k = 0; k < l.nombre; ++k)
        n += perftBibliotheque(jouerCoup(p, l.coups[k].origine, l.coups[k].destination),
                               profondeur - 1);
    return n;
}

// Position has no ordering of its own; its 97 bytes, free of padding, serve as the key in a
// std::set.
std::string octets(const Position &p) {
    return std::string(reinterpret_cast<const char *>(&p), sizeof p);
}

} // namespace

TEST(Perft, DepuisLeDepart) {
    for (int profondeur = 1; profondeur <= 3; ++profondeur) {
        uint64_t independant = 0;
        marcher(plateau::POSITION_DEPART, profondeur, [&](const Position &) { ++independant; });
        EXPECT_EQ(perftBibliotheque(plateau::POSITION_DEPART, profondeur), independant)
            << "depth " << profondeur;
        // A fixed count for depth 1, so that the two walks cannot agree on a wrong number there.
        if (profondeur == 1) {
            EXPECT_EQ(independant, 292u);
        }
    }
}

TEST(Perft, PositionsDistinctesAtteintes) {
    for (int profondeur = 1; profondeur <= 2; ++profondeur) {
        // Equal counts could hide a wrongly played move, so the resulting positions themselves are
        // compared. The sets merge positions reached by different orders of moves.
        std::set<std::string> independantes, bibliotheque;
        marcher(plateau::POSITION_DEPART, profondeur,
                [&](const Position &p) { independantes.insert(octets(p)); });
        // The library's positions, reached through its own list and moves.
        auto parcourir = [&](auto &&soi, const Position &p, int reste) -> void {
            if (reste == 0) {
                bibliotheque.insert(octets(p));
                return;
            }
            const ListeCoups l = getCoupsLegaux(p);
            for (int k = 0; k < l.nombre; ++k)
                soi(soi, jouerCoup(p, l.coups[k].origine, l.coups[k].destination), reste - 1);
        };
        // The lambda receives itself as its first argument, since its body cannot refer to the
        // variable being initialised with a deduced type.
        parcourir(parcourir, plateau::POSITION_DEPART, profondeur);
        EXPECT_EQ(bibliotheque, independantes) << "depth " << profondeur;
    }
}
