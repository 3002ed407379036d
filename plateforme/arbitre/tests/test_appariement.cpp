// The arena's matchmaking, alone on hand-made ratings and in simulated leagues where every pairing
// is chosen from a fresh fit of the games so far; the gauntlet's opponents and its verdict.
#include "series/appariement.h"
#include "simulation_arene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <stdexcept>

namespace {

using namespace arbitre;
using namespace essais;

Note note(double elo, double ecart, int parties = 100) {
    Note n;
    n.elo = elo;
    n.ecart = ecart;
    n.parties = parties;
    return n;
}

// A league of versions with known strengths: each pairing is chosen from the fit of all the games
// so far and plays its two games, one in each colour.
struct Ligue {
    std::vector<double> forces;
    std::vector<ResultatPaire> paires;
    std::mt19937_64 alea{3};
    ReglesAppariement regles;

    std::vector<Note> notes() const { return ajusterNotes(forces.size(), paires); }

    Paire jouerUnePaire() {
        const std::vector<Note> n = notes();
        std::vector<Candidat> candidats;
        for (size_t i = 0; i < n.size(); ++i) candidats.push_back({int(i), n[i]});
        const std::optional<Paire> p = choisirPaire(candidats, regles, alea);
        EXPECT_TRUE(p);
        if (!p) return {};
        const double fa = forces[size_t(p->a)], fb = forces[size_t(p->b)];
        ajouterResultat(paires, p->a, p->b, jouerUnJeu(fa, fb, alea));
        ajouterResultat(paires, p->b, p->a, jouerUnJeu(fb, fa, alea));
        return *p;
    }

    bool quelqueNouveau() const {
        for (const Note &n : notes())
            if (estNouveau(n, regles)) return true;
        return false;
    }
};

TEST(Appariement, LaNouvelleVersionJoueDAbord) {
    // Six versions play until none is new, and then some; a seventh arrives. Every pairing
    // includes it until its ecart is within the bound, which takes a bounded number of pairings;
    // its opponents are near its rating of the moment. (The field's mean now holds a rating still
    // uncertain: the others' ecarts grow a little, which is why the field is played well within
    // the bound first.)
    Ligue ligue;
    ligue.forces = {-250, -150, -40, 60, 140, 260};
    for (int k = 0; k < 2000 && ligue.quelqueNouveau(); ++k) ligue.jouerUnePaire();
    ASSERT_FALSE(ligue.quelqueNouveau());
    for (int k = 0; k < 300; ++k) ligue.jouerUnePaire();
    ligue.forces.push_back(100);
    const int nouvelle = 6;
    int pairesJouees = 0;
    while (ligue.notes()[nouvelle].ecart > ligue.regles.borneEcart) {
        ASSERT_LT(pairesJouees, 150) << "the new version still above the bound";
        const std::vector<Note> avant = ligue.notes();
        const Paire p = ligue.jouerUnePaire();
        ++pairesJouees;
        ASSERT_EQ(p.a, nouvelle) << "pairing " << pairesJouees;
        // Among the three nearest its rating of the established versions (of all, when none
        // is).
        bool etablis = false;
        for (int i = 0; i < nouvelle; ++i) etablis |= avant[size_t(i)].ecart <= 50;
        int plusPres = 0;
        for (int i = 0; i < nouvelle; ++i)
            plusPres += (!etablis || avant[size_t(i)].ecart <= 50) &&
                        std::fabs(avant[size_t(i)].elo - avant[nouvelle].elo) <
                            std::fabs(avant[size_t(p.b)].elo - avant[nouvelle].elo);
        EXPECT_LT(plusPres, 3) << "pairing " << pairesJouees;
    }
    EXPECT_GT(pairesJouees, 5);
    EXPECT_EQ(ligue.notes()[nouvelle].parties, 2 * pairesJouees);
}

TEST(Appariement, LesIntervallesSeResserrentEtLesEcartsLointainsSontRares) {
    // Eight versions from nothing, 1000 pairings (2000 games): after them, every interval is
    // narrower than after the first 100 pairings, and pairs more than 400 Elo apart (twice the
    // neighbourhood) are rare.
    Ligue ligue;
    ligue.forces = {-500, -350, -200, -100, 0, 100, 250, 400};
    double moyenne = 0;
    for (double f : ligue.forces) moyenne += f / double(ligue.forces.size());
    std::vector<Note> apres200;
    int lointaines = 0;
    for (int k = 0; k < 1000; ++k) {
        if (k == 100) apres200 = ligue.notes();
        const Paire p = ligue.jouerUnePaire();
        lointaines += std::fabs(ligue.forces[size_t(p.a)] - ligue.forces[size_t(p.b)]) > 400;
    }
    const std::vector<Note> apres2000 = ligue.notes();
    for (size_t i = 0; i < ligue.forces.size(); ++i) {
        EXPECT_LT(apres2000[i].ecart, apres200[i].ecart) << "version " << i;
        EXPECT_NEAR(apres2000[i].elo, ligue.forces[i] - moyenne, 3 * apres2000[i].ecart) << i;
    }
    EXPECT_LT(lointaines, 50);
}

TEST(Appariement, TirageSelonLIncertitudeEtLaProximite) {
    // Established versions: pairs drawn with weights (ecart_a^2 + ecart_b^2) exp(-gap^2 / 2v^2):
    // 0-1: (1600 + 900) x 1 = 2500, 0-2: 3200 e^-2 = 433.1, 1-2: 2500 e^-2 = 338.3.
    const std::vector<Candidat> candidats = {
        {10, note(0, 40)}, {11, note(0, 30)}, {12, note(400, 40)}};
    const double total = 2500 + 3200 * std::exp(-2.0) + 2500 * std::exp(-2.0);
    const std::map<std::pair<int, int>, double> attendu = {
        {{10, 11}, 2500 / total},
        {{10, 12}, 3200 * std::exp(-2.0) / total},
        {{11, 12}, 2500 * std::exp(-2.0) / total}};
    std::mt19937_64 alea(5);
    std::map<std::pair<int, int>, int> vues;
    const int tirages = 20000;
    for (int k = 0; k < tirages; ++k) {
        const Paire p = *choisirPaire(candidats, {}, alea);
        ++vues[{p.a, p.b}];
    }
    ASSERT_EQ(vues.size(), 3u);
    for (const auto &[paire, part] : attendu)
        EXPECT_NEAR(vues[paire] / double(tirages), part, 0.015)
            << paire.first << "-" << paire.second;
    // No positive weight (no uncertainty left anywhere): the nearest pair.
    EXPECT_EQ(choisirPaire({{1, note(0, 0)}, {2, note(300, 0)}, {3, note(250, 0)}}, {}, alea)->a,
              2);
}

TEST(Appariement, QuiJoueDAbord) {
    // Which version plays first, and against whom, on hand-made ratings.
    const struct {
        const char *cas;
        std::vector<Candidat> candidats;
        ReglesAppariement regles;
        int a;
        std::vector<int> adversaires; // every opponent it may be drawn against
    } cas[] = {
        {"the largest ecart among the new, against the three nearest established",
         {{1, note(0, 30)},
          {2, note(100, 30)},
          {3, note(-50, 30)},
          {4, note(500, 30)},
          {5, note(120, 60, 10)},
          {6, note(20, 300, 4)},
          {7, note(60, 30)}},
         {},
         6,
         {1, 3, 7}},
        {"no established version: the nearest of all",
         {{1, note(0, 900, 0)},
          {2, note(0, 1000, 0)},
          {3, note(10, 900, 0)},
          {4, note(400, 80, 2)},
          {5, note(900, 60, 3)}},
         {},
         2,
         {1, 3, 4}},
        {"a version over its games is no longer new",
         {{1, note(0, 30)}, {2, note(-1500, 300, 200)}, {3, note(40, 30)}},
         {},
         -1,
         {}},
        {"one nearest opponent only",
         {{1, note(0, 30)}, {2, note(100, 30)}, {3, note(90, 200, 3)}},
         {50, 200, 1, 200},
         3,
         {2}},
    };
    for (const auto &c : cas) {
        std::mt19937_64 alea(1);
        std::map<int, int> vus;
        for (int k = 0; k < 200; ++k) {
            const Paire p = *choisirPaire(c.candidats, c.regles, alea);
            if (c.a < 0) {
                EXPECT_NE(p.a, 2) << c.cas;
                EXPECT_NE(p.b, 2) << c.cas;
                continue;
            }
            EXPECT_EQ(p.a, c.a) << c.cas;
            ++vus[p.b];
        }
        if (c.a < 0) continue;
        EXPECT_EQ(vus.size(), c.adversaires.size()) << c.cas;
        for (int id : c.adversaires) EXPECT_GT(vus[id], 0) << c.cas << ": " << id;
    }
}

TEST(Appariement, LesCasLimites) {
    std::mt19937_64 alea(1);
    EXPECT_FALSE(choisirPaire({}, {}, alea));
    EXPECT_FALSE(choisirPaire({{1, note(0, 50)}}, {}, alea));
    // One seed, one sequence.
    const std::vector<Candidat> candidats = {
        {1, note(0, 40)}, {2, note(50, 45)}, {3, note(-80, 30)}, {4, note(200, 35)}};
    std::mt19937_64 x(42), y(42);
    for (int k = 0; k < 50; ++k) {
        const Paire p = *choisirPaire(candidats, {}, x), q = *choisirPaire(candidats, {}, y);
        EXPECT_EQ(std::make_pair(p.a, p.b), std::make_pair(q.a, q.b));
    }
    // One version listed twice is not two versions, new or established.
    for (const Note &n : {note(0, 300, 2), note(0, 30)})
        EXPECT_THROW(choisirPaire({{1, n}, {1, n}}, {}, alea), std::invalid_argument);
    // Rules that mean nothing are refused.
    for (const ReglesAppariement &r :
         {ReglesAppariement{-1, 200, 3, 200}, ReglesAppariement{50, 0, 3, 200},
          ReglesAppariement{50, NAN, 3, 200}, ReglesAppariement{50, 200, 0, 200}})
        EXPECT_THROW(choisirPaire(candidats, r, alea), std::invalid_argument);
}

TEST(Gauntlet, LesPartiesSeRepartissentEgalement) {
    // Each pairing goes to the opponent with the fewest games against the candidate (the first of
    // equals): the counts never differ by more than one pairing, and the order is a round.
    const std::vector<int> adversaires = {4, 9, 2, 7};
    std::vector<int> parties = {0, 0, 0, 0};
    std::vector<int> ordre;
    for (int k = 0; k < 10; ++k) {
        const Paire p = paireDeGauntlet(5, adversaires, parties);
        EXPECT_EQ(p.a, 5);
        const size_t i =
            size_t(std::find(adversaires.begin(), adversaires.end(), p.b) - adversaires.begin());
        ASSERT_LT(i, adversaires.size());
        parties[i] += 2;
        ordre.push_back(p.b);
        EXPECT_LE(*std::max_element(parties.begin(), parties.end()) -
                      *std::min_element(parties.begin(), parties.end()),
                  2);
    }
    EXPECT_EQ(ordre, (std::vector<int>{4, 9, 2, 7, 4, 9, 2, 7, 4, 9}));
    // Games played before (an opponent added later starts behind and catches up first); the
    // candidate listed in its own set is passed over.
    EXPECT_EQ(paireDeGauntlet(5, {4, 9, 2}, {6, 6, 0}).b, 2);
    EXPECT_EQ(paireDeGauntlet(5, {5, 9}, {0, 8}).b, 9);
    // No opponent, or counts that do not match: refused.
    EXPECT_THROW(paireDeGauntlet(5, {}, {}), std::invalid_argument);
    EXPECT_THROW(paireDeGauntlet(5, {5}, {0}), std::invalid_argument);
    EXPECT_THROW(paireDeGauntlet(5, {4, 9}, {0}), std::invalid_argument);
}

TEST(Gauntlet, LeVerdictEstCeluiDuSprt) {
    // The verdict is the sequential test's on the same pairs: the same ratio and bounds, and its
    // decision in words.
    const Hypotheses h{0, 10, 0.05, 0.05};
    const struct {
        std::vector<long> n;
        Conclusion conclusion;
    } cas[] = {
        {{2, 4, 8, 4, 2}, Conclusion::continuer},
        {{1, 2, 6, 8, 5}, Conclusion::continuer},
        {{2, 10, 40, 60, 30}, Conclusion::h1Acceptee},
        {{30, 60, 40, 10, 2}, Conclusion::h0Acceptee},
        {{0, 0, 0, 0, 0}, Conclusion::continuer},
    };
    for (const auto &c : cas) {
        Pentanomial p;
        for (size_t k = 0; k < 5; ++k) p.n[k] = c.n[k];
        const VerdictGauntlet v = verdictGauntlet(h, p);
        const EtatSprt b = evaluerSprt(p, h);
        EXPECT_EQ(v.conclusion, c.conclusion) << decrireSprt(p, b);
        EXPECT_EQ(v.etat.llr, b.llr);
        EXPECT_EQ(v.etat.bas, b.bas);
        EXPECT_EQ(v.etat.haut, b.haut);
        EXPECT_EQ(v.etat.decision, b.decision);
    }
}

TEST(Gauntlet, LesPairesContreLEnsemble) {
    // From the records: the candidate's pairs against each opponent of the set, summed; games
    // against a version outside the set count nowhere.
    auto partie = [](const std::string &j, const std::string &r, int resultat, uint8_t cellule) {
        Partie p;
        p.jaune = j;
        p.rouge = r;
        p.resultat = resultat;
        p.ouverture = {{cellule, uint8_t(cellule + 1)}};
        return p;
    };
    const std::vector<Partie> parties = {
        partie("C", "A", JAUNE, 0), partie("A", "C", ROUGE, 0), // 2 points against A
        partie("C", "B", VIDE, 2),  partie("B", "C", JAUNE, 2), // ½ point against B
        partie("C", "X", JAUNE, 4), partie("X", "C", ROUGE, 4), // X is not in the set
    };
    const Pentanomial p = pairesContre(parties, "C", {"A", "B", "C"});
    EXPECT_EQ(std::vector<long>(p.n, p.n + 5), (std::vector<long>{0, 1, 0, 0, 1}));
    // Pairs counted one at a time by their points.
    Pentanomial q;
    for (double points : {0.0, 0.5, 1.0, 1.5, 2.0, 2.0}) ajouterPaire(q, points);
    EXPECT_EQ(std::vector<long>(q.n, q.n + 5), (std::vector<long>{1, 1, 1, 1, 2}));
    for (double points : {-0.5, 2.5, 0.25, double(NAN)})
        EXPECT_THROW(ajouterPaire(q, points), std::invalid_argument);
    EXPECT_EQ(q.paires(), 6);
}

} // namespace
