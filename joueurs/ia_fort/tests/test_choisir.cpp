// The player's turn through its real choisirCoup, with the test host's clock and arguments.
#include "cas.h"
#include "partie.h"
#include "positions.h"
#include "testhote.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>

namespace {

using testhote::jouerTour;
using testhote::position;

// The one line a turn prints: depth, value, positions visited, time. (Read by hand: GCC 12 warns
// falsely inside std::regex under the sanitizers.)
struct Lecteur {
    const std::string &t;
    size_t i = 0;
    bool mot(const char *m) {
        const size_t n = std::char_traits<char>::length(m);
        if (t.compare(i, n, m) != 0) return false;
        i += n;
        return true;
    }
    bool chiffres(size_t exactement = 0) {
        const size_t debut = i;
        while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i;
        return exactement ? i - debut == exactement : i > debut;
    }
};
bool ligneBienFormee(const std::string &ligne) {
    Lecteur l{ligne};
    if (!l.mot("ia_fort : profondeur ") || !l.chiffres() || !l.mot(", ")) return false;
    const size_t valeur = l.i;
    const bool piles = (l.mot("+") || l.mot("-")) && l.chiffres() && l.mot(".") && l.chiffres(2) &&
                       l.mot(" piles");
    if (!piles) {
        l.i = valeur;
        const bool fin = ((l.mot("gagnée en ") || l.mot("perdue en ")) && l.chiffres() &&
                          l.mot(" coups") && (l.mot(" au plus") || true)) ||
                         (l.i = valeur, l.mot("partie nulle"));
        if (!fin) return false;
    }
    return l.mot(", ") && l.chiffres() && l.mot(" positions en ") && l.chiffres() && l.mot(".") &&
           l.chiffres(3) && l.mot(" s\n") && l.i == ligne.size();
}

// Short turns: 40 ms a move, 15 once the margin is taken.
class ChoisirFort : public testhote::SurTable {
  protected:
    void SetUp() override {
        testhote::definirPendule(Pendule{-1, 0, 40});
        testhote::definirArguments({});
    }
    void TearDown() override {
        testhote::definirPendule(Pendule{-1, 0, -1});
        testhote::SurTable::TearDown();
    }
};

// Every turn of whole games from random openings: indexes inside the list, the last one a legal
// move, one line on standard output and nothing on standard error.
TEST_F(ChoisirFort, ToujoursUnIndiceLegalEtUneLigne) {
    testhote::jouerParties(
        3, [](unsigned graine) { return fort_essais::apresPlis(graine, 4); },
        [](const Position &, const ListeCoups &l, const testhote::Tour &t) -> int32_t {
            if (t.appels.empty()) {
                ADD_FAILURE() << "no move recorded";
                return -1;
            }
            for (int32_t i : t.appels) EXPECT_TRUE(i >= 0 && i < l.nombre) << i;
            EXPECT_TRUE(ligneBienFormee(t.sorties.out)) << t.sorties.out;
            EXPECT_EQ(t.sorties.err, "");
            return t.appels.back();
        });
}

// Win (+1), draw (0) or loss (-1) for the side to move, every line played to its end.
int issue(const Position &p) {
    const ListeCoups l = getCoupsLegaux(p);
    if (l.nombre == 0) {
        const plateau::Issue i = plateau::vainqueur(evaluerScore(p));
        return i == plateau::NULLE ? 0 : i == p.tour ? 1 : -1;
    }
    int meilleure = -1;
    for (int32_t i = 0; i < l.nombre && meilleure < 1; ++i)
        meilleure =
            std::max(meilleure, -issue(jouerCoup(p, l.coups[i].origine, l.coups[i].destination)));
    return meilleure;
}

// Near the end the player plays a move that keeps the position's result: it wins what can be won
// and draws what can be drawn.
TEST_F(ChoisirFort, JoueLeResultatProuveEnFinDePartie) {
    testhote::definirPendule(Pendule{-1, 0, -1});
    testhote::definirArguments({"--budget", "5"}); // the search ends when proven, long before
    for (uint64_t graine = 1; graine <= 12; ++graine) {
        SCOPED_TRACE(graine);
        const Position p = fort_essais::apresPlis(graine, 30);
        const ListeCoups l = getCoupsLegaux(p);
        if (l.nombre == 0) continue;
        const testhote::Tour t = jouerTour(p, l);
        ASSERT_FALSE(t.appels.empty());
        const int32_t i = t.appels.back();
        ASSERT_TRUE(i >= 0 && i < l.nombre);
        EXPECT_EQ(-issue(jouerCoup(p, l.coups[i].origine, l.coups[i].destination)), issue(p));
        EXPECT_NE(t.sorties.out.find(issue(p) > 0   ? "gagnée"
                                     : issue(p) < 0 ? "perdue"
                                                    : "nulle"),
                  std::string::npos)
            << t.sorties.out;
    }
}

// Bad settings stop the program at its first turn: the reason on standard error, status 2.
TEST_F(ChoisirFort, ArgumentsRefuses) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Cas {
        std::vector<std::string> arguments;
        std::string erreur;
    } cas[] = {
        {{"--budget", "zero"}, "ia_fort : --budget attend un nombre de secondes, pas « zero »\n"},
        {{"--budget", "-2"},
         "ia_fort : --budget -2 : le budget doit être au-dessus de 0 et "
         "d'au plus 3600 secondes\n"},
        {{"--vite"},
         "ia_fort : argument inconnu « --vite » (permis : --budget SECONDES, --niveau 1..8, "
         "--evaluation manuelle|apprise)\n"},
        {{"--niveau", "9"}, "ia_fort : --niveau 9 : le niveau va de 1 à 8\n"},
        {{"--budget", "1", "--evaluation"}, "ia_fort : --evaluation attend manuelle ou apprise\n"},
    };
    const Position p = plateau::POSITION_DEPART;
    const ListeCoups l = getCoupsLegaux(p);
    for (const Cas &c : cas) {
        testhote::definirArguments(c.arguments);
        EXPECT_EXIT(choisirCoup(p, l), ::testing::ExitedWithCode(2), ::testing::Eq(c.erreur));
    }
}

// On another board the player falls back to the library, one move deep: here the only move
// onto a red stack (the others put yellow on yellow or take from nobody).
TEST_F(ChoisirFort, AutreTableUnCoupDeLaBibliotheque) {
    testhote::installerLiens({{0, 1}, {1, 2}, {2, 3}});
    const Position p =
        position(JAUNE, {{0, 1, JAUNE}, {1, 1, JAUNE}, {2, 2, JAUNE}, {3, 1, ROUGE}});
    const ListeCoups l = getCoupsLegaux(p);
    const testhote::Tour t = jouerTour(p, l);
    ASSERT_EQ(t.appels.size(), 1u);
    EXPECT_EQ(l.coups[t.appels[0]].origine, 2);
    EXPECT_EQ(l.coups[t.appels[0]].destination, 3);
    EXPECT_EQ(t.sorties.out, "");
    EXPECT_EQ(t.sorties.err, "");
}

// Nothing to choose: nothing recorded, nothing printed.
TEST_F(ChoisirFort, ListeVide) {
    const testhote::Tour t = jouerTour(position(ROUGE, {{0, 1, ROUGE}}), ListeCoups{});
    EXPECT_TRUE(t.appels.empty());
    EXPECT_EQ(t.sorties.out, "");
    EXPECT_EQ(t.sorties.err, "");
}

} // namespace
