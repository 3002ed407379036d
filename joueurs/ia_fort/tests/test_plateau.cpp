// The fast board against the library, move by move along random games of the standard board:
// the same legal moves in the same order, the same position after each of them, the same count,
// the same end and the same winner.
#include "plateau_fort.h"
#include "positions.h"
#include "recherche_fort.h"
#include "testhote.h"

#include <bit>
#include <cstring>
#include <gtest/gtest.h>

namespace {

using namespace fort;

bool memePosition(const Position &a, const Position &b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Checks the board against the library in position p, then answers the library's list.
ListeCoups comparer(const Plateau &plateau, const Position &p) {
    const ListeCoups l = getCoupsLegaux(p);
    ListeFort miens;
    generer(plateau, miens);
    EXPECT_EQ(miens.nombre, l.nombre);
    for (int32_t i = 0; i < l.nombre && i < miens.nombre; ++i) {
        EXPECT_EQ(miens.coups[i].origine, l.coups[i].origine) << "move " << i;
        EXPECT_EQ(miens.coups[i].destination, l.coups[i].destination) << "move " << i;
    }
    EXPECT_EQ(compterCoups(plateau), l.nombre);
    EXPECT_EQ(aDesCoups(plateau), l.nombre > 0);
    EXPECT_TRUE(memePosition(versPosition(plateau), p));
    // The hash kept move by move is the one computed from scratch.
    EXPECT_EQ(plateau.cle, depuisPosition(p).cle);
    const Score s = score(plateau), attendu = evaluerScore(p);
    EXPECT_EQ(std::memcmp(&s, &attendu, sizeof s), 0);
    EXPECT_EQ(gagnant(plateau), uint8_t(plateau::vainqueur(attendu)));
    return l;
}

TEST(PlateauFort, SuitLaBibliothequeSurDesPartiesAuHasard) {
    testhote::plateauStandard();
    int fins[3] = {0, 0, 0}; // draws, yellow wins, red wins: the games reach every kind of end
    for (uint64_t graine = 1; graine <= 400; ++graine) {
        SCOPED_TRACE(graine);
        fort_essais::Alea alea{graine};
        Position p = plateau::POSITION_DEPART;
        Plateau plateau = depuisPosition(p);
        int plis = 0;
        for (;;) {
            const ListeCoups l = comparer(plateau, p);
            if (::testing::Test::HasFailure()) return;
            if (l.nombre == 0) break;
            const Coup c = l.coups[alea.tirer(uint32_t(l.nombre))];
            p = jouerCoup(p, c.origine, c.destination);
            jouer(plateau, CoupFort{c.origine, c.destination});
            ++plis;
        }
        ++fins[gagnant(plateau)];
        EXPECT_LE(plis, 38); // 48 single stacks, and at least 10 stacks at the end
    }
    EXPECT_GT(fins[VIDE], 0);
    EXPECT_GT(fins[JAUNE], 0);
    EXPECT_GT(fins[ROUGE], 0);
}

// The start position as the guide describes it: 292 moves, yellow to move.
TEST(PlateauFort, PositionDeDepart) {
    const Plateau p = depuisPosition(plateau::POSITION_DEPART);
    EXPECT_EQ(compterCoups(p), 292);
    EXPECT_EQ(p.tour, JAUNE);
    EXPECT_EQ(std::popcount(occupees(p)), NB_COLONNES);
    EXPECT_EQ(std::popcount(p.jaunes), 24);
    EXPECT_EQ(bornePlis(p), 38); // one group of 48 pieces: 10 stacks at least at the end
}

// A settled stack stays settled, and the bound on the moves left holds, along random games.
TEST(PlateauFort, UnePileRegleeLeResteEtLaBorneTient) {
    for (uint64_t graine = 1; graine <= 200; ++graine) {
        SCOPED_TRACE(graine);
        fort_essais::Alea alea{graine * 7};
        Plateau p = depuisPosition(plateau::POSITION_DEPART);
        uint64_t reglees = 0;
        int plis = 0;
        const int borneDepart = bornePlis(p);
        int bornes[64];
        ListeFort l;
        for (generer(p, l); l.nombre > 0; generer(p, l)) {
            const uint64_t vives = vivantes(p);
            EXPECT_EQ(reglees & vives, 0u) << "a settled stack came back to life";
            reglees |= occupees(p) & ~vives;
            bornes[plis] = bornePlis(p);
            jouer(p, l.coups[alea.tirer(uint32_t(l.nombre))]);
            ++plis;
        }
        EXPECT_LE(plis, borneDepart);
        for (int k = 0; k < plis; ++k) EXPECT_LE(plis - k, bornes[k]) << "after " << k;
    }
}

// Cases written by hand: stacks whose fate the board must see, the pairs among the live ones,
// the bound on the moves left, and whether the stacks already decide the result.
TEST(PlateauFort, PilesVivantesEtRegleesSurDesCas) {
    using testhote::position;
    struct Cas {
        const char *nom;
        Position p;
        uint64_t vivantes, paires, mixtes;
        int borne;
        int issue; // for the side to move
    } cas[] = {
        // 0 and 1 are neighbours: 3 + 2 fits, both live, a pair of one stack each; 47 is alone.
        {"deux voisines", position(JAUNE, {{0, 3, JAUNE}, {1, 2, ROUGE}, {47, 1, ROUGE}}),
         bit(0) | bit(1), bit(0) | bit(1), bit(0) | bit(1), 1, 0},
        // 1 can take 0 or 5, which are not neighbours: no pair, and 6 pieces leave two stacks
        // at least, so one move.
        {"chaîne de trois", position(ROUGE, {{0, 1, JAUNE}, {1, 4, ROUGE}, {5, 1, JAUNE}}),
         bit(0) | bit(1) | bit(5), 0, 0, 1, 0},
        // A yellow pair at the top, a red pair at the bottom: one move in each.
        {"deux paires",
         position(JAUNE, {{0, 2, JAUNE}, {1, 2, JAUNE}, {46, 1, ROUGE}, {47, 1, ROUGE}}),
         bit(0) | bit(1) | bit(46) | bit(47), bit(0) | bit(1) | bit(46) | bit(47), 0, 2, 0},
        // Red's pair leaves it one stack, against yellow's two settled ones: lost already.
        {"perdue d'avance",
         position(ROUGE, {{0, 5, JAUNE}, {5, 5, JAUNE}, {46, 1, ROUGE}, {47, 1, ROUGE}}),
         bit(46) | bit(47), bit(46) | bit(47), 0, 1, -1},
        // 3 + 3 does not fit: both settled.
        {"trop hautes", position(ROUGE, {{0, 3, JAUNE}, {1, 3, ROUGE}}), 0, 0, 0, 0, 0},
        // A stack of five never moves.
        {"cinq", position(JAUNE, {{0, 5, JAUNE}, {1, 1, ROUGE}}), 0, 0, 0, 0, 0},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        const Plateau p = depuisPosition(c.p);
        EXPECT_EQ(vivantes(p), c.vivantes);
        EXPECT_EQ(aDesCoups(p), c.vivantes != 0);
        const Vie v = vie(p);
        EXPECT_EQ(v.vivantes, c.vivantes);
        EXPECT_EQ(v.paires, c.paires);
        EXPECT_EQ(v.mixtes, c.mixtes);
        EXPECT_EQ(bornePlis(p), c.borne);
        EXPECT_EQ(issueAcquise(p), c.issue);
    }
}

} // namespace
