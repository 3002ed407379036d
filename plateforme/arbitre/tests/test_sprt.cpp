// The sequential test: its ratio on fixed pentanomial counts, worked from the formula by hand,
// and whole runs that must conclude, one way or the other, within a bounded number of pairs.
#include "arbitre_essai.h"
#include "series/sprt.h"

#include <cmath>

namespace {

using namespace essais;

// With half a pair added to each outcome, counts n give c = n + ½, the pair score's mean
// mu = sum c_k (k/4) / sum c_k and variance sigma^2 = sum c_k (k/4 - mu)^2 / sum c_k; then
// LLR = N (s1 - s0) (2 mu - s0 - s1) / (2 sigma^2) with s(E) = 1 / (1 + 10^(-E/400)).
TEST(Sprt, RapportSurDesComptesFixes) {
    // 2 4 8 4 2: mu = 11.25 / 22.5 = ½, sigma^2 = 1.8125 / 22.5 = 0.080556; s(10) = 0.514387:
    // LLR = 20 x 0.014387 x (-0.014387) / 0.161111 = -0.025695.
    Pentanomial egal;
    for (long k : {0, 1, 2, 3, 4}) egal.n[k] = std::vector<long>{2, 4, 8, 4, 2}[size_t(k)];
    EtatSprt b = evaluerSprt(egal, {0, 10, 0.05, 0.05});
    EXPECT_NEAR(b.llr, -0.025695, 1e-6);
    EXPECT_NEAR(b.elo, 0, 1e-9);
    EXPECT_NEAR(b.los, 0.5, 1e-9);
    EXPECT_NEAR(b.bas, std::log(0.05 / 0.95), 1e-12);
    EXPECT_NEAR(b.haut, std::log(0.95 / 0.05), 1e-12);
    EXPECT_EQ(b.decision, 0);
    // 1 2 6 8 5: mu = 18 / 28 = 0.642857, sigma^2 = 0.079082; s(5) = 0.507196:
    // LLR = 22 x 0.007196 x 0.278518 / 0.158163 = 0.278746; Elo = -400 log10(1/mu - 1) = +102.11;
    // LOS = P(N(mu, sigma^2/22) > ½) = 0.99141.
    Pentanomial fort;
    for (long k : {0, 1, 2, 3, 4}) fort.n[k] = std::vector<long>{1, 2, 6, 8, 5}[size_t(k)];
    b = evaluerSprt(fort, {0, 5, 0.05, 0.05});
    EXPECT_NEAR(b.llr, 0.278746, 1e-5);
    EXPECT_NEAR(b.elo, 102.109, 1e-3);
    EXPECT_NEAR(b.los, 0.991408, 1e-5);
    EXPECT_EQ(decrireSprt(fort, b), "LLR 0,28 [-2,94, 2,94] ; Elo +102,1 [+" +
                                        std::to_string(int(b.eloBas * 10 + 0.5) / 10) + "," +
                                        std::to_string(int(b.eloBas * 10 + 0.5) % 10) + ", +" +
                                        std::to_string(int(b.eloHaut * 10 + 0.5) / 10) + "," +
                                        std::to_string(int(b.eloHaut * 10 + 0.5) % 10) +
                                        "] ; LOS 99,1 % ; paires 22 : 1 2 6 8 5");
}

TEST(Sprt, PairesParOuverture) {
    // Two games on one opening, colours swapped, make a pair; a lone game counts nowhere; games
    // against another opponent belong to other pairs; an opening drawn twice (or no opening at
    // all, --plis 0) makes as many pairs as it has games in each colour, in their order.
    auto partie = [](const std::string &j, const std::string &r, int resultat,
                     std::vector<Coup> ouverture) {
        Partie p;
        p.jaune = j;
        p.rouge = r;
        p.resultat = resultat;
        p.ouverture = ouverture;
        return p;
    };
    const std::vector<Partie> parties = {
        partie("A", "B", JAUNE, {{0, 1}}), partie("B", "A", ROUGE, {{0, 1}}), // 2 points
        partie("A", "B", VIDE, {{2, 3}}),  partie("B", "A", JAUNE, {{2, 3}}), // ½ point
        partie("A", "B", JAUNE, {{4, 5}}),                                    // no pair yet
        partie("A", "C", ROUGE, {{4, 5}}), partie("C", "A", JAUNE, {{4, 5}}), // A - C: 0 points
        partie("A", "B", VIDE, {}),        partie("A", "B", ROUGE, {}),       // no opening:
        partie("B", "A", VIDE, {}),        partie("B", "A", VIDE, {}),        // 1 and ½ point
        partie("B", "A", JAUNE, {}),                                          // no pair yet
    };
    struct Cas {
        const char *premier, *second;
        std::vector<long> n;
    } cas[] = {
        {"A", "B", {0, 2, 1, 0, 1}},
        {"B", "A", {1, 0, 1, 2, 0}},
        {"A", "C", {1, 0, 0, 0, 0}},
        {"C", "B", {0, 0, 0, 0, 0}},
    };
    for (const Cas &c : cas) {
        const Pentanomial p = compterPaires(parties, c.premier, c.second);
        EXPECT_EQ(std::vector<long>(p.n, p.n + 5), c.n) << c.premier << " - " << c.second;
    }
}

class SprtEntier : public Arbitre {};

TEST_F(SprtEntier, ContreSoiMemeH0EtContreUnFaibleH1) {
    // A player against itself (under another name) is not stronger: H0. ia_arbre against a
    // player that always plays the first move of its list is: H1. Both within the pairs allowed.
    // A gauntlet of more than two is no test.
    const Execution trois = arbitre({"tournoi", "--gauntlet", "ia_arbre", "ia_glouton",
                                     "ia_discret", "--elo0", "0", "--elo1", "10"});
    EXPECT_EQ(trois.statut, 2);
    EXPECT_EQ(trois.err, "arbitre : --elo0 et --elo1 vont avec un --gauntlet de deux joueurs, par "
                         "exemple : arbitre tournoi --gauntlet A B --elo0 0 --elo1 10\n");
    const std::string copie = dossier + "/ia_glouton_bis";
    ASSERT_EQ(symlink((std::string(BIN) + "/ia_glouton").c_str(), copie.c_str()), 0);
    Execution e = arbitre({"sprt", "ia_glouton", copie, "--elo0", "0", "--elo1", "20", "--jobs",
                           "2", "--parties", "400", "--sans-coup", "hasard", "--sortie", record()});
    ASSERT_EQ(e.statut, 0) << e.err;
    EXPECT_NE(e.out.find("\nH0 acceptée : ia_glouton n'est pas plus fort de 20 Elo.\n"),
              std::string::npos)
        << e.out;
    // Resumed with the same command: the file already holds the answer, and gains nothing.
    const std::string avant = lire(record());
    const Execution reprise =
        arbitre({"sprt", "ia_glouton", copie, "--elo0", "0", "--elo1", "20", "--jobs", "2",
                 "--parties", "400", "--sans-coup", "hasard", "--sortie", record()});
    EXPECT_EQ(reprise.statut, 0);
    EXPECT_NE(reprise.out.find("H0 acceptée"), std::string::npos);
    EXPECT_EQ(lire(record()), avant);

    // The same test inside a gauntlet of two, its player named after the other.
    const std::string fort = dossier + "/fort.jsonl";
    e = arbitre({"tournoi", faute("premier"), "--gauntlet", "ia_arbre", "--elo0", "0", "--elo1",
                 "50", "--jobs", "2", "--parties", "200", "--sortie", fort});
    ASSERT_EQ(e.statut, 0) << e.err;
    EXPECT_NE(e.out.find("\nH1 acceptée : ia_arbre est plus fort (au moins 50 Elo).\n"),
              std::string::npos)
        << e.out;
}

} // namespace
