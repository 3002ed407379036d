// The arena's ratings: known strengths recovered from simulated games, the standard errors against
// the closed form of two versions and their shrinking with the games, the same figures whatever
// the games' order, and the cases the games leave open (all won, no game, groups that never met).
#include "rapports/notation.h"
#include "simulation_arene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace {

using namespace arbitre;
using namespace essais;

double moyenne(const std::vector<Note> &notes) {
    double s = 0;
    for (const Note &n : notes) s += n.elo;
    return s / double(notes.size());
}

TEST(Notation, RetrouveDesForcesConnues) {
    // Centred strengths; 200 games per pair, 3000 in all. Every rating lies within three of its
    // standard errors of the truth, and the standard errors are those of a few hundred games.
    const std::vector<double> forces = {-300, -120, 0, 50, 150, 220};
    std::mt19937_64 alea(7);
    const std::vector<Jeu> jeux = toutesRondes(forces, 200, alea);
    const std::vector<Note> notes = ajusterNotes(forces.size(), sommerJeux(jeux));
    ASSERT_EQ(notes.size(), forces.size());
    EXPECT_NEAR(moyenne(notes), 0, 1e-9);
    for (size_t i = 0; i < forces.size(); ++i) {
        EXPECT_NEAR(notes[i].elo, forces[i], 3 * notes[i].ecart) << "version " << i;
        EXPECT_GT(notes[i].ecart, 5) << "version " << i;
        EXPECT_LT(notes[i].ecart, 20) << "version " << i;
        EXPECT_EQ(notes[i].parties, 1000);
    }
    // Points: each game gives one point in all.
    double points = 0;
    for (const Note &n : notes) points += n.points;
    EXPECT_DOUBLE_EQ(points, double(jeux.size()));
}

TEST(Notation, DeuxVersionsCommeLaFormuleFermee) {
    // A takes 640 points of 1000 (560 wins, 160 draws, 280 losses). Without prior, the gap is
    // d = ln(640 / 360) (400 log10(640 / 360) = 99.95 Elo), split evenly around the mean, and its
    // variance is 1 / (n p (1 - p)): each rating, half the gap, has half its standard error. The
    // prior moves these by less than a hundredth of an Elo.
    const std::vector<Note> notes = ajusterNotes(2, {{0, 1, 560, 160, 280}});
    const double parElo = std::log(10.0) / 400;
    const double ecart = 0.5 * std::sqrt(1 / (1000 * 0.64 * 0.36)) / parElo;
    EXPECT_NEAR(notes[0].elo, 200 * std::log10(640.0 / 360), 0.01);
    EXPECT_NEAR(notes[1].elo, -notes[0].elo, 1e-9);
    for (const Note &n : notes) EXPECT_NEAR(n.ecart, ecart, 0.01);
    EXPECT_EQ(notes[0].parties, 1000);
    EXPECT_DOUBLE_EQ(notes[0].points, 640);
    EXPECT_DOUBLE_EQ(notes[1].points, 360);
}

TEST(Notation, EcartEnUnSurRacineDesParties) {
    // Four even versions, every pair with n games split evenly: four times the games, half the
    // standard error.
    auto notes = [](double n) {
        std::vector<ResultatPaire> paires;
        for (int a = 0; a < 4; ++a)
            for (int b = a + 1; b < 4; ++b) paires.push_back({a, b, 0.4 * n, 0.2 * n, 0.4 * n});
        return ajusterNotes(4, paires);
    };
    const std::vector<Note> peu = notes(50), beaucoup = notes(200), enorme = notes(800);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(peu[i].elo, 0, 1e-9);
        EXPECT_NEAR(peu[i].ecart / beaucoup[i].ecart, 2, 0.01);
        EXPECT_NEAR(beaucoup[i].ecart / enorme[i].ecart, 2, 0.01);
    }
}

TEST(Notation, LOrdreDesPartiesNeChangeRien) {
    // The same games summed in another order, or handed over unsummed, one entry per game with
    // the sides as they came (a > b included): the same figures.
    const std::vector<double> forces = {-200, -50, 0, 80, 170};
    std::mt19937_64 alea(11);
    std::vector<Jeu> jeux = toutesRondes(forces, 40, alea);
    const std::vector<Note> reference = ajusterNotes(forces.size(), sommerJeux(jeux));
    std::vector<ResultatPaire> uneParPartie;
    for (const Jeu &j : jeux)
        uneParPartie.push_back({j.jaune, j.rouge, j.scoreJaune == 1 ? 1.0 : 0.0,
                                j.scoreJaune == 0.5 ? 1.0 : 0.0, j.scoreJaune == 0 ? 1.0 : 0.0});
    for (int essai = 0; essai < 4; ++essai) {
        std::shuffle(jeux.begin(), jeux.end(), alea);
        std::shuffle(uneParPartie.begin(), uneParPartie.end(), alea);
        for (const std::vector<Note> &notes : {ajusterNotes(forces.size(), sommerJeux(jeux)),
                                               ajusterNotes(forces.size(), uneParPartie)})
            for (size_t i = 0; i < forces.size(); ++i) {
                EXPECT_NEAR(notes[i].elo, reference[i].elo, 1e-9);
                EXPECT_NEAR(notes[i].ecart, reference[i].ecart, 1e-9);
                EXPECT_EQ(notes[i].parties, reference[i].parties);
                EXPECT_EQ(notes[i].points, reference[i].points);
            }
    }
}

TEST(Notation, ToutGagneOuToutPerduResteFini) {
    // 0 beat 1 in all ten games, 1 beat 2 in all ten: no finite maximum likelihood, but the
    // prior keeps every rating finite, in the order the games say, each with a finite error.
    // And the same with a single game.
    for (double n : {10.0, 1.0}) {
        const std::vector<Note> notes = ajusterNotes(3, {{0, 1, n, 0, 0}, {1, 2, n, 0, 0}});
        for (const Note &note : notes) {
            EXPECT_TRUE(std::isfinite(note.elo));
            EXPECT_TRUE(std::isfinite(note.ecart));
            EXPECT_GT(note.ecart, 0);
        }
        EXPECT_GT(notes[0].elo, notes[1].elo);
        EXPECT_GT(notes[1].elo, notes[2].elo);
        EXPECT_NEAR(moyenne(notes), 0, 1e-9);
    }
}

TEST(Notation, UneVersionSansPartie) {
    // Version 3 played nothing: it is shown at 0, and the others' figures are those of a field
    // without it. Its ecart is the prior's, against the mean of the three that played, whose
    // common level only the prior bounds (variance s^2 / 3): s sqrt(1 + 1/3). No versions, or one
    // alone: no crash, and the prior's ecart.
    const std::vector<ResultatPaire> paires = {
        {0, 1, 30, 10, 20}, {1, 2, 25, 5, 30}, {0, 2, 12, 6, 2}};
    const std::vector<Note> sans = ajusterNotes(3, paires), avec = ajusterNotes(4, paires);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_NEAR(avec[i].elo, sans[i].elo, 1e-9);
        EXPECT_NEAR(avec[i].ecart, sans[i].ecart, 1e-9);
    }
    EXPECT_EQ(avec[3].elo, 0);
    EXPECT_NEAR(avec[3].ecart, ECART_A_PRIORI * std::sqrt(4.0 / 3), 1e-6);
    EXPECT_EQ(avec[3].parties, 0);
    EXPECT_EQ(avec[3].points, 0);
    EXPECT_TRUE(ajusterNotes(0, {}).empty());
    const std::vector<Note> seule = ajusterNotes(1, {});
    ASSERT_EQ(seule.size(), 1u);
    EXPECT_EQ(seule[0].elo, 0);
    EXPECT_EQ(seule[0].ecart, ECART_A_PRIORI);
    // A version against itself measures nothing.
    const std::vector<Note> contreSoi = ajusterNotes(2, {{1, 1, 5, 0, 5}});
    EXPECT_EQ(contreSoi[1].parties, 0);
    EXPECT_EQ(contreSoi[1].ecart, ECART_A_PRIORI);
}

TEST(Notation, GroupesQuiNeSeSontJamaisRencontres) {
    // {0, 1} and {2, 3} never met. Within a group the gap is the games' (as for two versions
    // alone); between the groups nothing is known but the prior, which every ecart shows: half
    // the prior's spread of the two groups' levels, at least.
    const std::vector<Note> notes = ajusterNotes(4, {{0, 1, 70, 0, 30}, {2, 3, 50, 0, 50}});
    for (const Note &n : notes) {
        EXPECT_TRUE(std::isfinite(n.elo));
        EXPECT_GT(n.ecart, ECART_A_PRIORI / 2);
    }
    EXPECT_NEAR(notes[0].elo - notes[1].elo, 400 * std::log10(70.0 / 30), 0.5);
    EXPECT_NEAR(notes[2].elo - notes[3].elo, 0, 1e-9);
    EXPECT_NEAR(moyenne(notes), 0, 1e-9);
}

TEST(Notation, LesMauvaisArgumentsSontRefuses) {
    // A version out of range, a count negative or not finite: refused with the reason, before
    // any work.
    const struct {
        size_t n;
        ResultatPaire paire;
        const char *raison;
    } cas[] = {
        {3, {0, 3, 1, 0, 0}, "notation : version 3 hors de 0..2"},
        {3, {-1, 2, 1, 0, 0}, "notation : version -1 hors de 0..2"},
        {3, {0, 1, -1, 0, 0}, "notation : compte invalide"},
        {3, {0, 1, 1, NAN, 0}, "notation : compte invalide"},
        {3, {0, 1, 1, 0, INFINITY}, "notation : compte invalide"},
    };
    for (const auto &c : cas) {
        try {
            ajusterNotes(c.n, {{0, 1, 1, 0, 0}, c.paire});
            ADD_FAILURE() << c.raison;
        } catch (const std::invalid_argument &e) {
            EXPECT_EQ(std::string(e.what()).rfind(c.raison, 0), 0u) << e.what();
        }
    }
    // A game with an impossible score or version is refused, and the counts stay as they were.
    std::vector<ResultatPaire> paires;
    ajouterResultat(paires, 2, 0, 1);
    ajouterResultat(paires, 0, 2, 0.5);
    ajouterResultat(paires, 1, 0, 0);
    const struct {
        int jaune, rouge;
        double score;
    } mauvais[] = {{0, 1, 0.3}, {0, 1, 2}, {0, 1, NAN}, {-1, 1, 1}, {0, -2, 0}};
    for (const auto &m : mauvais) {
        EXPECT_THROW(ajouterResultat(paires, m.jaune, m.rouge, m.score), std::invalid_argument);
        ASSERT_EQ(paires.size(), 2u);
        EXPECT_EQ(std::tie(paires[0].a, paires[0].b, paires[0].gainsA, paires[0].nulles,
                           paires[0].gainsB),
                  std::make_tuple(0, 1, 1.0, 0.0, 0.0));
        EXPECT_EQ(std::tie(paires[1].a, paires[1].b, paires[1].gainsA, paires[1].nulles,
                           paires[1].gainsB),
                  std::make_tuple(0, 2, 0.0, 1.0, 1.0));
    }
}

} // namespace
