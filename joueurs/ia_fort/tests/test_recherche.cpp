// The search against plain exhaustive searches written with the library alone: at small depths
// the same value as a negamax over every move with the same evaluation, and near the end the same
// proven result as play to the end of every line.
#include "analyse.h"
#include "evaluation_fort.h"
#include "plateau_fort.h"
#include "positions.h"
#include "recherche_fort.h"
#include "testhote.h"

#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>

namespace {

// The end of the game for the side to move, as analyse.h scores it.
int32_t valeurFinale(const Position &p, int ply) {
    const plateau::Issue issue = plateau::vainqueur(evaluerScore(p));
    if (issue == plateau::NULLE) return 0;
    return issue == p.tour ? ANALYSE_GAGNE - ply : -(ANALYSE_GAGNE - ply);
}

// Every move to depth `prof`, leaves scored by the player's evaluation.
int32_t negamax(const Position &p, int prof, int ply) {
    const ListeCoups l = getCoupsLegaux(p);
    if (l.nombre == 0) return valeurFinale(p, ply);
    if (prof == 0) return fort::evaluer(fort::depuisPosition(p));
    int32_t meilleure = -fort::INFINI;
    for (int32_t i = 0; i < l.nombre; ++i) {
        const Position f = jouerCoup(p, l.coups[i].origine, l.coups[i].destination);
        meilleure = std::max(meilleure, -negamax(f, prof - 1, ply + 1));
    }
    return meilleure;
}

// Win (+1), draw (0) or loss (-1) for the side to move, every line played to its end (cut as
// soon as a win is found, which changes nothing to the result).
int issue(const Position &p) {
    const ListeCoups l = getCoupsLegaux(p);
    if (l.nombre == 0) {
        const int32_t v = valeurFinale(p, 0);
        return v > 0 ? 1 : v < 0 ? -1 : 0;
    }
    int meilleure = -1;
    for (int32_t i = 0; i < l.nombre && meilleure < 1; ++i)
        meilleure =
            std::max(meilleure, -issue(jouerCoup(p, l.coups[i].origine, l.coups[i].destination)));
    return meilleure;
}

struct CasValeur {
    uint64_t graine;
    int plis;
    int profondeur;
};

TEST(RechercheFort, MemeValeurQueLeMinimaxExhaustif) {
    testhote::plateauStandard();
    const CasValeur cas[] = {
        {1, 0, 1},  {2, 8, 2},  {3, 16, 2}, {4, 20, 3},  {5, 22, 3},  {6, 24, 3},
        {7, 26, 3}, {8, 28, 4}, {9, 30, 4}, {10, 24, 3}, {11, 31, 5}, {12, 32, 5},
    };
    for (const CasValeur &c : cas) {
        SCOPED_TRACE(::testing::Message() << "graine " << c.graine << ", " << c.plis << " plis");
        const Position p = fort_essais::apresPlis(c.graine, c.plis);
        const ListeCoups l = getCoupsLegaux(p);
        ASSERT_GT(l.nombre, 0);
        // Without reductions, the value is the minimax's: the window, the table and the order
        // of the moves change how much is searched, not the value.
        static fort::Table table;
        const fort::Resultat a =
            fort::chercher(fort::depuisPosition(p), fort::Limites{c.profondeur, 0, 0, true}, table);
        EXPECT_EQ(a.valeur, negamax(p, c.profondeur, 0));
        // The depth asked, unless the end of the game came first.
        if (!a.prouve) {
            EXPECT_EQ(a.profondeur,
                      std::min(c.profondeur, fort::bornePlis(fort::depuisPosition(p))));
        }
        // The move named reaches that value.
        ASSERT_GE(a.indice, 0);
        ASSERT_LT(a.indice, l.nombre);
        const Coup m = l.coups[a.indice];
        EXPECT_EQ(-negamax(jouerCoup(p, m.origine, m.destination), c.profondeur - 1, 1), a.valeur);
    }
}

TEST(RechercheFort, FinaleResolueCommeLeJeuExhaustif) {
    testhote::plateauStandard();
    int resultats[3] = {0, 0, 0};
    int parIssue = 0;
    for (uint64_t graine = 1; graine <= 40; ++graine) {
        SCOPED_TRACE(graine);
        Position p = fort_essais::apresPlis(graine, 26);
        // Random moves on to a position at most 9 moves from the end.
        for (uint64_t k = 0; fort::bornePlis(fort::depuisPosition(p)) > 9; ++k)
            p = fort_essais::apresPlis(graine + 1000 * k, 26 + int(k));
        const ListeCoups l = getCoupsLegaux(p);
        const AnalyseFort a = analyserFort(p, NB_COLONNES, 0);
        ASSERT_EQ(a.prouve, 1);
        const int attendu = issue(p);
        EXPECT_EQ(a.resultat, attendu);
        ++resultats[attendu + 1];
        if (l.nombre == 0) {
            EXPECT_EQ(a.indice, -1);
            continue;
        }
        ASSERT_GE(a.indice, 0);
        ASSERT_LT(a.indice, l.nombre);
        const Coup m = l.coups[a.indice];
        EXPECT_EQ(-issue(jouerCoup(p, m.origine, m.destination)), attendu) << "move played";
        // The result alone, as the player proves it: the same result, a move that keeps it, and
        // when it is proven so, a win or loss within the bound.
        static fort::Table table;
        fort::Limites limites{0, 0, 0};
        limites.issueSeule = true;
        const fort::Plateau q = fort::depuisPosition(p);
        const fort::Resultat r = fort::chercher(q, limites, table);
        ASSERT_TRUE(r.prouve);
        EXPECT_EQ(r.resultat, attendu);
        const Coup j = l.coups[r.indice];
        EXPECT_EQ(-issue(jouerCoup(p, j.origine, j.destination)), attendu) << "move of the result";
        if (r.auPlus) {
            ++parIssue;
            EXPECT_NE(attendu, 0);
            EXPECT_EQ(ANALYSE_GAGNE - std::abs(r.valeur), fort::bornePlis(q));
        }
    }
    // The positions hold wins and losses for the side to move (draws are rarer), and some too far
    // from the end for the exact search to have proven them first.
    EXPECT_GT(resultats[0], 0);
    EXPECT_GT(resultats[2], 0);
    EXPECT_GT(parIssue, 0);
}

// What the stacks alone decide (issueAcquise), play to the end of every line confirms: on the
// positions of random games, from 9 moves before their end.
TEST(RechercheFort, IssueAcquiseCommeLeJeuExhaustif) {
    int acquises = 0;
    for (uint64_t graine = 1; graine <= 60; ++graine) {
        for (int plis = 26; plis < NB_COLONNES; ++plis) {
            const Position p = fort_essais::apresPlis(graine, plis);
            const fort::Plateau q = fort::depuisPosition(p);
            if (fort::bornePlis(q) > 9) continue;
            if (const int acquise = fort::issueAcquise(q); acquise != 0) {
                SCOPED_TRACE(testing::Message() << "graine " << graine << ", plis " << plis);
                ++acquises;
                EXPECT_EQ(acquise, issue(p));
            }
            if (!fort::aDesCoups(q)) break;
        }
    }
    EXPECT_GT(acquises, 0);
}

// A position without a move: no index, the result of the final position, proven.
TEST(RechercheFort, PositionSansCoup) {
    using testhote::position;
    const AnalyseFort a =
        analyserFort(position(ROUGE, {{0, 3, JAUNE}, {1, 3, ROUGE}, {47, 2, ROUGE}}), 0, 0);
    EXPECT_EQ(a.indice, -1);
    EXPECT_EQ(a.prouve, 1);
    EXPECT_EQ(a.resultat, 1); // red tops two stacks, yellow one
    EXPECT_EQ(a.valeur, ANALYSE_GAGNE);
}

} // namespace
