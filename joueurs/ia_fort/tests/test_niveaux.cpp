// The player's levels: each plays a legal move within its time through the real choisirCoup, the
// full level is the full player, and the weaker moves come at their share, among moves a look one
// move deep finds close to the best.
#include "cas.h"
#include "evaluation_fort.h"
#include "niveaux.h"
#include "plateau_fort.h"
#include "positions.h"
#include "recherche_fort.h"
#include "testhote.h"

#include <chrono>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>

namespace {

using fort::NIVEAU_MAX;
using fort::NIVEAUX;
using testhote::jouerTour;

// Each level a step above the one below: as deep or deeper, as much time or more, as few weaker
// moves or fewer; only the full level proves the result near the end.
TEST(NiveauxFort, UnPasAuDessusDuPrecedent) {
    const auto profondeur = [](int n) {
        return NIVEAUX[n].profondeurMax > 0 ? NIVEAUX[n].profondeurMax : fort::PLIS_MAX;
    };
    const auto temps = [](int n) { return fort::tempsDuNiveau(NIVEAUX[n], 3600000); };
    for (int n = fort::NIVEAU_MIN; n <= NIVEAU_MAX; ++n) {
        SCOPED_TRACE(n);
        EXPECT_NE(std::string(NIVEAUX[n].nom), "");
        EXPECT_GE(NIVEAUX[n].coupsFaibles, 0);
        EXPECT_LT(NIVEAUX[n].coupsFaibles, 1000);
        EXPECT_EQ(NIVEAUX[n].preuve, n == NIVEAU_MAX);
        if (n == fort::NIVEAU_MIN) continue;
        EXPECT_GE(profondeur(n), profondeur(n - 1));
        EXPECT_GE(temps(n), temps(n - 1));
        EXPECT_LE(NIVEAUX[n].coupsFaibles, NIVEAUX[n - 1].coupsFaibles);
        EXPECT_TRUE(profondeur(n) > profondeur(n - 1) || temps(n) > temps(n - 1) ||
                    NIVEAUX[n].coupsFaibles < NIVEAUX[n - 1].coupsFaibles ||
                    NIVEAUX[n].preuve != NIVEAUX[n - 1].preuve);
    }
}

// A level's time: its share of what the clock or the budget gives, under its cap, at least 1 ms.
TEST(NiveauxFort, TempsDuNiveau) {
    struct Cas {
        int niveau;
        int64_t ms, attendu;
    } cas[] = {
        {1, 100, 50},      {1, 20, 20},     {1, 1, 1},      {5, 3000, 100},
        {6, 3000, 250},    {6, 100, 100},   {7, 3000, 999}, {7, 2, 1},
        {7, 60000, 19980}, {8, 3000, 3000}, {8, 1, 1},      {8, 3600000, 3600000},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(::testing::Message() << c.niveau << " " << c.ms);
        EXPECT_EQ(fort::tempsDuNiveau(NIVEAUX[c.niveau], c.ms), c.attendu);
    }
}

// The full level searches as the player always did: no depth limit, all the time, the proof near
// the end; the evaluation is the one asked for.
TEST(NiveauxFort, LePleinNiveauCherchePareil) {
    for (bool manuelle : {false, true}) {
        const fort::Limites l = fort::limitesDuNiveau(NIVEAUX[NIVEAU_MAX], 1234, 99, manuelle);
        EXPECT_EQ(l.profondeurMax, 0);
        EXPECT_EQ(l.budgetNs, int64_t(1234) * 1000000);
        EXPECT_EQ(l.debutNs, 99);
        EXPECT_FALSE(l.pleineLargeur);
        EXPECT_TRUE(l.issueSeule);
        EXPECT_EQ(l.manuelle, manuelle);
    }
    const fort::Limites l = fort::limitesDuNiveau(NIVEAUX[3], 1234, 99, true);
    EXPECT_EQ(l.profondeurMax, 2);
    EXPECT_EQ(l.budgetNs, int64_t(50) * 1000000);
    EXPECT_FALSE(l.issueSeule);
    EXPECT_TRUE(l.manuelle);
}

// The line of a turn below the full level: "ia_fort niveau N : profondeur D, ..." ending with the
// time and, after a weaker move, saying so. Answers D, or -1 when the line is not of that shape.
int profondeurDeLaLigne(const std::string &ligne, int niveau) {
    const std::string debut = niveau < NIVEAU_MAX
                                  ? "ia_fort niveau " + std::to_string(niveau) + " : profondeur "
                                  : "ia_fort : profondeur ";
    if (ligne.rfind(debut, 0) != 0) return -1;
    const bool fin = ligne.ends_with(" s\n") ||
                     (niveau < NIVEAU_MAX && ligne.ends_with(" s, un coup moins bon joué\n"));
    if (!fin || ligne.find(" positions en ") == std::string::npos ||
        ligne.find('\n') != ligne.size() - 1)
        return -1;
    return std::atoi(ligne.c_str() + debut.size());
}

class NiveauxAuTour : public testhote::SurTable {
  protected:
    void SetUp() override { testhote::definirPendule(Pendule{-1, 0, -1}); }
    void TearDown() override {
        testhote::definirArguments({});
        testhote::SurTable::TearDown();
    }

    // One turn at that level and budget; its time in milliseconds in ms.
    testhote::Tour tour(const Position &p, int niveau, const char *budget, int64_t &ms) {
        testhote::definirArguments({"--niveau", std::to_string(niveau), "--budget", budget});
        const auto debut = std::chrono::steady_clock::now();
        const testhote::Tour t = jouerTour(p, getCoupsLegaux(p));
        ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                 std::chrono::steady_clock::now() - debut)
                 .count();
        return t;
    }
};

// Every level, from the start to the end of a game: a legal move, the last one recorded, one line
// that names the level and a depth within it, nothing on standard error, and no more time than the
// level's with room to spare (a bound, not a measure).
TEST_F(NiveauxAuTour, ChaqueNiveauJoueUnCoupLegalDansSonTemps) {
    for (int niveau = fort::NIVEAU_MIN; niveau <= NIVEAU_MAX; ++niveau)
        for (int plis : {0, 8, 16, 24, 30}) {
            SCOPED_TRACE(::testing::Message() << "niveau " << niveau << ", " << plis << " plis");
            const Position p = fort_essais::apresPlis(uint64_t(niveau), plis);
            const ListeCoups l = getCoupsLegaux(p);
            if (l.nombre == 0) continue;
            int64_t ms = 0;
            const testhote::Tour t = tour(p, niveau, "0.2", ms);
            ASSERT_FALSE(t.appels.empty());
            for (int32_t i : t.appels) EXPECT_TRUE(i >= 0 && i < l.nombre) << i;
            const int profondeur = profondeurDeLaLigne(t.sorties.out, niveau);
            EXPECT_GE(profondeur, 1) << t.sorties.out;
            if (NIVEAUX[niveau].profondeurMax > 0) {
                EXPECT_LE(profondeur, NIVEAUX[niveau].profondeurMax);
            }
            EXPECT_EQ(t.sorties.err, "");
            EXPECT_LE(ms, fort::tempsDuNiveau(NIVEAUX[niveau], 200) + 1000);
        }
}

// A large budget does not make a capped level stronger: it keeps to its cap.
TEST_F(NiveauxAuTour, UnGrandBudgetNeDepassePasLePlafond) {
    for (int niveau = fort::NIVEAU_MIN; niveau <= NIVEAU_MAX; ++niveau) {
        if (NIVEAUX[niveau].plafondMs == 0) continue;
        SCOPED_TRACE(niveau);
        int64_t ms = 0;
        const testhote::Tour t = tour(fort_essais::apresPlis(5, 6), niveau, "60", ms);
        ASSERT_FALSE(t.appels.empty());
        EXPECT_GE(profondeurDeLaLigne(t.sorties.out, niveau), 1) << t.sorties.out;
        EXPECT_LE(ms, NIVEAUX[niveau].plafondMs + 2000);
    }
}

// Near the end, where the search proves the result and so ends the same way every time, the full
// level plays the move of the full search, and the same as the player without a level.
TEST_F(NiveauxAuTour, LePleinNiveauJoueLeCoupDeLaRecherche) {
    for (uint64_t graine = 1; graine <= 8; ++graine) {
        SCOPED_TRACE(graine);
        const Position p = fort_essais::apresPlis(graine, 30);
        const ListeCoups l = getCoupsLegaux(p);
        if (l.nombre == 0) continue;
        fort::Table table;
        fort::Limites limites{0, int64_t(5) * 1000000000, fort::horloge()};
        limites.issueSeule = true;
        const fort::Resultat r = fort::chercher(fort::depuisPosition(p), limites, table);
        ASSERT_TRUE(r.prouve);
        testhote::definirArguments({"--budget", "5"});
        const testhote::Tour sans = jouerTour(p, l);
        testhote::definirArguments({"--budget", "5", "--niveau", "8"});
        const testhote::Tour huit = jouerTour(p, l);
        ASSERT_FALSE(sans.appels.empty());
        ASSERT_FALSE(huit.appels.empty());
        EXPECT_EQ(huit.appels.back(), r.indice);
        EXPECT_EQ(sans.appels.back(), r.indice);
        // The same line but for the time it took.
        const std::string a = sans.sorties.out, b = huit.sorties.out;
        EXPECT_EQ(a.substr(0, a.rfind(" en ")), b.substr(0, b.rfind(" en ")));
    }
}

// Each move's value one move deep for its mover, as niveaux.h defines it.
int32_t valeurUnCoup(const fort::Plateau &p, fort::CoupFort m) {
    fort::Plateau f = p;
    fort::jouer(f, m);
    if (!fort::aDesCoups(f)) {
        const uint8_t g = fort::gagnant(f);
        return g == VIDE ? 0 : g == p.tour ? fort::GAGNE : -fort::GAGNE;
    }
    return -fort::evaluer(f);
}

// Over many draws with a seeded rand(), each level with weaker moves plays one at about its share,
// always one of the candidates: never the search's move, at most a stack below the best by the
// look one move deep, the best of the others by that look.
TEST(NiveauxFort, CoupsPlusFaiblesASaPart) {
    constexpr int TIRAGES = 2000;
    for (int plis : {0, 12}) {
        const fort::Plateau p = fort::depuisPosition(fort_essais::apresPlis(3, plis));
        fort::ListeFort l;
        fort::generer(p, l);
        int32_t premiere = -fort::INFINI;
        for (int32_t i = 0; i < l.nombre; ++i)
            premiere = std::max(premiere, valeurUnCoup(p, l.coups[i]));
        for (int niveau = fort::NIVEAU_MIN; niveau <= NIVEAU_MAX; ++niveau) {
            SCOPED_TRACE(::testing::Message() << "niveau " << niveau << ", " << plis << " plis");
            const fort::Niveau &n = NIVEAUX[niveau];
            fort::Table table;
            // The search's move at that depth, two moves deep at most: any move of the search
            // will do here.
            fort::Limites limites{std::min(n.profondeurMax > 0 ? n.profondeurMax : 2, 2), 0, 0};
            const int32_t meilleur = fort::chercher(p, limites, table).indice;
            int32_t candidats[fort::CANDIDATS_FAIBLES];
            const int nc = fort::coupsPlusFaibles(p, l, meilleur, false, candidats);
            ASSERT_GT(nc, 0);
            for (int k = 0; k < nc; ++k) {
                EXPECT_NE(candidats[k], meilleur);
                const int32_t v = valeurUnCoup(p, l.coups[candidats[k]]);
                EXPECT_GE(v, premiere - fort::MARGE_FAIBLE);
                if (k > 0) {
                    EXPECT_LE(v, valeurUnCoup(p, l.coups[candidats[k - 1]]));
                }
                // None left out is better by the look than the last one kept.
                if (k == nc - 1 && nc == fort::CANDIDATS_FAIBLES)
                    for (int32_t i = 0; i < l.nombre; ++i)
                        if (i != meilleur && i != candidats[0] && i != candidats[1] &&
                            i != candidats[2]) {
                            EXPECT_LE(valeurUnCoup(p, l.coups[i]), v) << i;
                        }
            }
            srand(unsigned(niveau));
            int faibles = 0;
            for (int k = 0; k < (n.coupsFaibles > 0 ? TIRAGES : 0); ++k) {
                bool plusFaible = false;
                const int32_t i = fort::coupDuNiveau(n, p, l, meilleur, false, plusFaible);
                if (!plusFaible) {
                    EXPECT_EQ(i, meilleur);
                    continue;
                }
                ++faibles;
                bool candidat = false;
                for (int c = 0; c < nc; ++c) candidat = candidat || candidats[c] == i;
                EXPECT_TRUE(candidat) << i;
            }
            EXPECT_NEAR(double(faibles) / TIRAGES, n.coupsFaibles / 1000.0, 0.035);
            if (n.coupsFaibles == 0) {
                // Not a draw made: rand() goes on as if the level had not been asked.
                srand(11);
                const int suivant = rand();
                srand(11);
                bool plusFaible = true;
                EXPECT_EQ(fort::coupDuNiveau(n, p, l, meilleur, false, plusFaible), meilleur);
                EXPECT_FALSE(plusFaible);
                EXPECT_EQ(rand(), suivant);
            }
        }
    }
}

// The last move of a game: the one that wins, and the other that loses at once is no weaker move
// to draw, so the beginner plays the win and calls no rand().
TEST_F(NiveauxAuTour, JamaisUnCoupQuiPerdSurLeChamp) {
    const Position pos =
        testhote::position(JAUNE, {{0, 1, JAUNE}, {1, 1, ROUGE}}); // cells 0 and 1 touch
    const fort::Plateau p = fort::depuisPosition(pos);
    fort::ListeFort l;
    fort::generer(p, l);
    ASSERT_EQ(l.nombre, 2);
    const int32_t gagnant = l.coups[0].origine == 0 ? 0 : 1; // yellow on top of the last stack
    int32_t candidats[fort::CANDIDATS_FAIBLES];
    EXPECT_EQ(fort::coupsPlusFaibles(p, l, gagnant, false, candidats), 0);
    srand(3);
    const int suivant = rand();
    srand(3);
    bool plusFaible = true;
    EXPECT_EQ(fort::coupDuNiveau(NIVEAUX[1], p, l, gagnant, false, plusFaible), gagnant);
    EXPECT_FALSE(plusFaible);
    EXPECT_EQ(rand(), suivant);
    // And at the turn, the beginner takes the win.
    int64_t ms = 0;
    for (int k = 0; k < 20; ++k) {
        const testhote::Tour t = tour(pos, 1, "0.1", ms);
        ASSERT_FALSE(t.appels.empty());
        EXPECT_EQ(t.appels.back(), gagnant);
    }
}

} // namespace
