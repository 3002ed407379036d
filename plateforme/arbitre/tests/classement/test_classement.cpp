// The standings of recorded games: the tables against figures worked out by hand on parties.jsonl
// (written by hand; each game's start position holds its final score in stacks of three and five,
// which no move can merge, so that the games read as whole and consistent), the Elo estimates, the
// edge cases and the faults of record files.
#include "commandes/classement.h"
#include "commandes/terminer.h"
#include "rapports/classement.h"
#include "rapports/elo.h"
#include "registres/enregistrement.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace {

using namespace arbitre;

const std::string PARTIES = DONNEES "/parties.jsonl";

// parties.jsonl, game by game (yellow first; final score as yellow stacks - red stacks):
//  1 alpha - bêta      yellow wins            10 - 7
//  2 bêta - alpha      red wins, yellow forfeits (plantage)   6 - 9
//  3 alpha - gamma     draw                    8 - 8
//  4 gamma - alpha     yellow wins, red forfeits (temps)     21 - 19
//  5 bêta - gamma      red wins                5 - 8
//  6 gamma - bêta      draw                    7 - 7
//  7 alpha - delta,2   yellow wins, red forfeits (plantage)  24 - 24
//  8 delta,2 - alpha   red wins, yellow forfeits (lancement) 24 - 24
//  9 bêta - delta,2    yellow wins, red forfeits (refus)     15 - 12
// 10 delta,2 - bêta    red wins, yellow forfeits (protocole) 24 - 24
// 11 gamma - delta,2   yellow wins, red forfeits (temps)     18 - 17
// 12 delta,2 - gamma   red wins, yellow forfeits (connexion) 24 - 24
// 13 bêta - epsilon    red wins               11 - 13
//
// Per player (W D L, points, forfeits, stack differences from its own side):
//  gamma   6 games 4 2 0 = 5.0   -             0 +2 +3 0 +1 0 = +6 / 6 = +1.00
//  alpha   6 games 4 1 1 = 4.5   temps 1       +3 +3 0 -2 0 0 = +4 / 6 = +0.67
//  bêta    7 games 2 1 4 = 2.5   plantage 1    -3 -3 -3 0 +3 0 -2 = -8 / 7 = -1.14
//  epsilon 1 game  1 0 0 = 1.0   -             +2 / 1 = +2.00
//  delta,2 6 games 0 0 6 = 0.0   temps 1, plantage 1, refus 1, autres 3 (lancement, protocole,
//                                connexion)    0 0 -3 0 -1 0 = -4 / 6 = -0.67
// Elo, with E = -400 log10(1/p - 1) and the margin from p ± 1.96 σ/√n (σ over the game results):
//  gamma   p = 5/6: E = -400 log10(1/5) = +279.6; σ² = 4.5/6 - (5/6)² = 0.0556, σ = 0.2357,
//          1.96 σ/√6 = 0.1886, p + 0.1886 > 1: margin ∞
//  alpha   p = 3/4: E = -400 log10(1/3) = +190.8; σ² = 4.25/6 - 0.5625 = 0.1458, σ = 0.3819,
//          1.96 σ/√6 = 0.3056, p + 0.3056 > 1: margin ∞
//  bêta    p = 2.5/7 = 0.35714: E = -400 log10(1.8) = -102.1; σ² = 2.25/7 - 0.12755 = 0.19388,
//          σ = 0.44032, 1.96 σ/√7 = 0.32619, interval [0.03095, 0.68333]:
//          E(0.68333) = -400 log10(0.46341) = +133.6, E(0.03095) = -400 log10(31.308) = -598.3,
//          margin (133.6 + 598.3) / 2 = 365.9
//  epsilon one game, won: +∞, no margin; delta,2 every game lost: -∞, no margin.
// Draws in % of the games: gamma 2/6 = 33.3, alpha 1/6 = 16.7, bêta 1/7 = 14.3, the others 0.0.
// LOS = Phi((W - L) / sqrt(W + L)): gamma Phi(4/2) = 97.7, alpha Phi(3/√5 = 1.342) = 91.0,
//  bêta Phi(-2/√6 = -0.816) = 20.7, epsilon Phi(1) = 84.1, delta,2 Phi(-√6 = -2.449) = 0.7.
// Pairs (both colours of one opening: the same start and the same opening moves), for the
// player ranked higher, in halves: each game of this file starts from a position of its own
// (made to hold its final score), so only alpha - delta,2, whose two games share their start,
// make a pair: 2 points each, 2 in all. bêta - epsilon played one game: no pair.
// Players level on points would share a rank; here none are.
const std::string TEXTE =
    "Classement (13 parties)\n"
    "\n"
    "                                                                 Forfaits\n"
    "Rang  Joueur   Points  Parties  Gains  Nulles  Pertes  Nulles %  temps  plantage  refus  "
    "autres  Au hasard  Écart moyen   Elo    ±  LOS %\n"
    "   1  gamma       5,0        6      4       2       0      33,3      0         0      0  "
    "     0          0        +1,00  +280    ∞   97,7\n"
    "   2  alpha       4,5        6      4       1       1      16,7      1         0      0  "
    "     0          0        +0,67  +191    ∞   91,0\n"
    "   3  bêta        2,5        7      2       1       4      14,3      0         1      0  "
    "     0          0        -1,14  -102  366   20,7\n"
    "   4  epsilon     1,0        1      1       0       0       0,0      0         0      0  "
    "     0          0        +2,00    +∞    -   84,1\n"
    "   5  delta,2     0,0        6      0       0       6       0,0      1         1      1  "
    "     3          0        -0,67    -∞    -    0,7\n"
    "\n"
    "Points de chaque joueur (ligne) contre chaque adversaire (colonne)\n"
    "\n"
    "Joueur   gamma  alpha   bêta  epsilon  delta,2\n"
    "gamma        -  1,5/2  1,5/2        -    2,0/2\n"
    "alpha    0,5/2      -  2,0/2        -    2,0/2\n"
    "bêta     0,5/2  0,0/2      -    0,0/1    2,0/2\n"
    "epsilon      -      -  1,0/1        -        -\n"
    "delta,2  0,0/2  0,0/2  0,0/2        -        -\n"
    "\n"
    "Paires (une ouverture jouée dans les deux couleurs) selon les points du joueur sur les "
    "deux parties\n"
    "\n"
    "Joueur  Adversaire  Paires  0  0,5  1  1,5  2\n"
    "alpha   delta,2          1  0    0  0    0  1\n";

const std::string ENTETE_CSV =
    "Rang,Joueur,Points,Parties,Gains,Nulles,Pertes,Nulles %,Forfaits : temps,Forfaits : plantage,"
    "Forfaits : refus,Forfaits : autres,Coups au hasard,Écart moyen,Elo,±,LOS %\n";

const std::string CSV = ENTETE_CSV + "1,gamma,5.0,6,4,2,0,33.3,0,0,0,0,0,1.00,280,inf,97.7\n"
                                     "2,alpha,4.5,6,4,1,1,16.7,1,0,0,0,0,0.67,191,inf,91.0\n"
                                     "3,bêta,2.5,7,2,1,4,14.3,0,1,0,0,0,-1.14,-102,366,20.7\n"
                                     "4,epsilon,1.0,1,1,0,0,0.0,0,0,0,0,0,2.00,inf,,84.1\n"
                                     "5,\"delta,2\",0.0,6,0,0,6,0.0,1,1,1,3,0,-0.67,-inf,,0.7\n";

const std::string CSV_MATRICE = "Joueur,gamma,alpha,bêta,epsilon,\"delta,2\"\n"
                                "gamma,-,1.5/2,1.5/2,-,2.0/2\n"
                                "alpha,0.5/2,-,2.0/2,-,2.0/2\n"
                                "bêta,0.5/2,0.0/2,-,0.0/1,2.0/2\n"
                                "epsilon,-,-,1.0/1,-,-\n"
                                "\"delta,2\",0.0/2,0.0/2,0.0/2,-,-\n";

std::string lire(const std::string &chemin) {
    std::ifstream f(chemin, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

void ecrire(const std::string &chemin, const std::string &texte) {
    std::ofstream(chemin, std::ios::binary) << texte;
}

std::vector<std::string> lignesDe(const std::string &texte) {
    std::vector<std::string> lignes;
    std::istringstream s(texte);
    for (std::string l; std::getline(s, l);) lignes.push_back(l);
    return lignes;
}

// What one of the writers writes for these games: the text tables (by default), or one table
// in CSV.
using Ecrivain = void (*)(FILE *, const std::vector<Partie> &);
std::string tableau(const std::vector<Partie> &parties, Ecrivain ecrire = ecrireClassement) {
    FILE *f = tmpfile();
    ecrire(f, parties);
    std::string s(size_t(ftell(f)), '\0');
    rewind(f);
    EXPECT_EQ(fread(s.data(), 1, s.size(), f), s.size());
    fclose(f);
    return s;
}

// classement() run with standard output and standard error redirected to files.
struct Sortie {
    int statut;
    std::string out, err;
};

Sortie lancer(const std::vector<std::string> &fichiers, const SortiesCsv &csv = {}) {
    fflush(stdout), fflush(stderr);
    FILE *out = tmpfile(), *err = tmpfile();
    const int sauveOut = dup(1), sauveErr = dup(2);
    dup2(fileno(out), 1), dup2(fileno(err), 2);
    Sortie s;
    s.statut = terminer(classement(fichiers, csv));
    fflush(stdout), fflush(stderr);
    dup2(sauveOut, 1), dup2(sauveErr, 2);
    close(sauveOut), close(sauveErr);
    for (auto [f, texte] : {std::pair{out, &s.out}, std::pair{err, &s.err}}) {
        texte->resize(size_t(ftell(f)));
        rewind(f);
        EXPECT_EQ(fread(texte->data(), 1, texte->size(), f), texte->size());
        fclose(f);
    }
    return s;
}

Partie partie(const std::string &jaune, const std::string &rouge, int resultat,
              Score score = Score{20, 0, 20, 0}, uint8_t forfait = VIDE,
              const std::string &genre = "") {
    Partie p;
    p.jaune = jaune;
    p.rouge = rouge;
    p.resultat = resultat;
    p.score = score;
    p.forfait = Forfait{forfait, genreDuMot(genre), "", genre};
    return p;
}

std::vector<Partie> partiesDuFichier() {
    std::vector<Partie> parties;
    for (const std::string &ligne : lignesDe(lire(PARTIES))) {
        Partie p;
        EXPECT_FALSE(depuisJson(ligne, p)) << depuisJson(ligne, p).raison;
        parties.push_back(p);
    }
    return parties;
}

TEST(Classement, TablesDuFichierAuxChiffresFaitsALaMain) {
    const std::vector<Partie> parties = partiesDuFichier();
    ASSERT_EQ(parties.size(), 13u);
    EXPECT_EQ(tableau(parties), TEXTE);
    EXPECT_EQ(tableau(parties, ecrireClassementCsv), CSV);
    EXPECT_EQ(tableau(parties, ecrireMatriceCsv), CSV_MATRICE);
}

// Standard output carries the text tables, or the CSV alone when a CSV table goes there ("-");
// both there come as the standings, a blank line and the matrix.
TEST(Classement, CommandeSurLeFichier) {
    const struct {
        SortiesCsv csv;
        std::string out;
    } cas[] = {
        {{}, TEXTE},
        {{"-", ""}, CSV},
        {{"", "-"}, CSV_MATRICE},
        {{"-", "-"}, CSV + "\n" + CSV_MATRICE},
    };
    for (const auto &c : cas) {
        const Sortie s = lancer({PARTIES}, c.csv);
        EXPECT_EQ(s.statut, 0);
        EXPECT_EQ(s.out, c.out);
        EXPECT_EQ(s.err, "");
    }
}

class Fichiers : public ::testing::Test {
  protected:
    std::string dossier;
    void SetUp() override {
        char modele[] = "/tmp/test_classement.XXXXXX";
        ASSERT_NE(mkdtemp(modele), nullptr);
        dossier = modele;
    }
    void TearDown() override { std::system(("rm -rf " + dossier).c_str()); }
};

// Shares of one tournament, blank lines among them, give the standings of the whole file.
TEST_F(Fichiers, PartsReuniesCommeLeTout) {
    const std::vector<std::string> lignes = lignesDe(lire(PARTIES));
    std::string premier, second = "\n";
    for (size_t k = 0; k < lignes.size(); ++k)
        (k < 6 ? premier : second) += lignes[k] + (k == 2 ? "\n\n" : "\n");
    ecrire(dossier + "/1.jsonl", premier);
    ecrire(dossier + "/2.jsonl", second);
    const Sortie s = lancer({dossier + "/1.jsonl", dossier + "/2.jsonl"});
    EXPECT_EQ(s.statut, 0);
    EXPECT_EQ(s.out, TEXTE);
    EXPECT_EQ(s.err, "");
}

// Any fault stops the command before it writes anything: standings that left games out unseen
// would mislead. The message names the file and, for a bad line, its number (blank lines count).
TEST_F(Fichiers, FautesDeFichier) {
    const std::vector<std::string> lignes = lignesDe(lire(PARTIES));
    const std::string bon = dossier + "/bon.jsonl", absent = dossier + "/absent.jsonl",
                      version = dossier + "/version.jsonl", coupe = dossier + "/coupe.jsonl";
    ecrire(bon, lignes[0] + "\n" + lignes[1] + "\n");
    std::string autreVersion = lignes[2];
    autreVersion.replace(autreVersion.find("\"version\":1"), 11, "\"version\":2");
    ecrire(version, lignes[0] + "\n\n" + autreVersion + "\n" + lignes[3] + "\n");
    // A record cut short, as a full disk would leave it.
    const std::string moitie = lignes[4].substr(0, lignes[4].size() / 2);
    ecrire(coupe, lignes[3] + "\n" + moitie);
    Partie p;
    const std::string erreurCoupe = depuisJson(moitie, p).raison;
    ASSERT_FALSE(erreurCoupe.empty());

    struct Cas {
        std::vector<std::string> fichiers;
        std::string err;
    };
    const Cas cas[] = {
        {{absent}, "arbitre : " + absent + " : No such file or directory\n"},
        {{bon, absent}, "arbitre : " + absent + " : No such file or directory\n"},
        {{bon, version},
         "arbitre : " + version + ", ligne 3 : enregistrement invalide : " + "version inconnue\n"},
        {{coupe, bon},
         "arbitre : " + coupe + ", ligne 2 : enregistrement inachevé à la fin du fichier (" +
             erreurCoupe + ") ; rien n'est lisible de l'octet " +
             std::to_string(lignes[3].size() + 1) +
             " à la fin du fichier : coupez le fichier à cet octet avec « truncate -s " +
             std::to_string(lignes[3].size() + 1) + " " + coupe + " », puis relancez\n"},
        {{dossier},
         "arbitre : " + dossier +
             " n'est pas un fichier ordinaire (c'est un dossier) : un fichier ordinaire est "
             "attendu\n"},
    };
    for (const Cas &c : cas)
        for (const SortiesCsv &csv : {SortiesCsv{}, SortiesCsv{"-", "-"}}) {
            const Sortie s = lancer(c.fichiers, csv);
            EXPECT_EQ(s.statut, 1) << c.err;
            EXPECT_EQ(s.out, "") << c.err;
            EXPECT_EQ(s.err, c.err);
        }
}

TEST_F(Fichiers, FichierVide) {
    ecrire(dossier + "/vide.jsonl", "");
    const Sortie texte = lancer({dossier + "/vide.jsonl"});
    EXPECT_EQ(texte.statut, 0);
    EXPECT_EQ(texte.out, "Aucune partie.\n");
    EXPECT_EQ(texte.err, "");
    const Sortie csv = lancer({dossier + "/vide.jsonl"}, {"-", "-"});
    EXPECT_EQ(csv.statut, 0);
    EXPECT_EQ(csv.out, ENTETE_CSV + "\nJoueur\n");
    EXPECT_EQ(csv.err, "");
}

// One player won every game (one of them by the other's time-out): infinite Elo both ways and no
// margin; widths follow the longest name.
TEST(Classement, ToutGagne) {
    const std::vector<Partie> parties = {
        partie("ia_victorieuse", "b", JAUNE, Score{12, 1, 10, 0}),
        partie("b", "ia_victorieuse", ROUGE, Score{9, 0, 11, 2}),
        partie("b", "ia_victorieuse", ROUGE, Score{20, 0, 20, 0}, JAUNE, "temps"),
    };
    // Differences: +2 +2 0 = +4 / 3 = +1.33 for ia_victorieuse, -1.33 for b. LOS: Phi(3/√3)
    // = Phi(1.732) = 95.8 and 4.2. Pairs: the yellow win with the first red win (games on one
    // opening pair in the order they were played), 2 points; the third game waits for its pair.
    EXPECT_EQ(tableau(parties),
              "Classement (3 parties)\n"
              "\n"
              "                                                                        Forfaits\n"
              "Rang  Joueur          Points  Parties  Gains  Nulles  Pertes  Nulles %  temps  "
              "plantage  refus  autres  Au hasard  Écart moyen  Elo  ±  LOS %\n"
              "   1  ia_victorieuse     3,0        3      3       0       0       0,0      0  "
              "       0      0       0          0        +1,33   +∞  -   95,8\n"
              "   2  b                  0,0        3      0       0       3       0,0      1  "
              "       0      0       0          0        -1,33   -∞  -    4,2\n"
              "\n"
              "Points de chaque joueur (ligne) contre chaque adversaire (colonne)\n"
              "\n"
              "Joueur          ia_victorieuse      b\n"
              "ia_victorieuse               -  3,0/3\n"
              "b                        0,0/3      -\n"
              "\n"
              "Paires (une ouverture jouée dans les deux couleurs) selon les points du joueur "
              "sur les deux parties\n"
              "\n"
              "Joueur          Adversaire  Paires  0  0,5  1  1,5  2\n"
              "ia_victorieuse  b                1  0    0  0    0  1\n");
}

// A single drawn game: both share the first rank (listed by name), Elo 0 and no margin, every
// game drawn, no decisive game (LOS 50 %) and no pair.
TEST(Classement, UnePartieNulle) {
    const std::vector<Partie> parties = {partie("zed", "abc", VIDE, Score{14, 1, 14, 0})};
    EXPECT_EQ(tableau(parties),
              "Classement (1 partie)\n"
              "\n"
              "                                                                Forfaits\n"
              "Rang  Joueur  Points  Parties  Gains  Nulles  Pertes  Nulles %  temps  plantage  "
              "refus  autres  Au hasard  Écart moyen  Elo  ±  LOS %\n"
              "   1  abc        0,5        1      0       1       0     100,0      0         0  "
              "    0       0          0         0,00    0  -   50,0\n"
              "   1  zed        0,5        1      0       1       0     100,0      0         0  "
              "    0       0          0         0,00    0  -   50,0\n"
              "\n"
              "Points de chaque joueur (ligne) contre chaque adversaire (colonne)\n"
              "\n"
              "Joueur    abc    zed\n"
              "abc         -  0,5/1\n"
              "zed     0,5/1      -\n");
    EXPECT_EQ(tableau(parties, ecrireClassementCsv) + "\n" + tableau(parties, ecrireMatriceCsv),
              ENTETE_CSV + "1,abc,0.5,1,0,1,0,100.0,0,0,0,0,0,0.00,0,,50.0\n"
                           "1,zed,0.5,1,0,1,0,100.0,0,0,0,0,0,0.00,0,,50.0\n"
                           "\n"
                           "Joueur,abc,zed\n"
                           "abc,-,0.5/1\n"
                           "zed,0.5/1,-\n");
}

// A game a player played against itself counts once per colour and stays off the matrix; a
// name with quotes and a line break is quoted in CSV; an unknown forfeit kind counts as "autres".
TEST(Classement, ContreSoiMemeEtNomsACiter) {
    const std::string bizarre = "dit \"non\"\npuis";
    const std::vector<Partie> parties = {
        partie("seul", "seul", JAUNE, Score{15, 2, 13, 0}),
        partie(bizarre, "seul", ROUGE, Score{10, 0, 12, 1}),
        partie("seul", bizarre, VIDE, Score{10, 0, 10, 0}),
        partie("x", "y", JAUNE, Score{3, 0, 0, 0}, ROUGE, "inconnu"),
    };
    // seul: W L (itself) W D = 2.5 over 4, differences +2 -2 +2 0 = +0.50;
    //   p = 0.625, σ² = 2.25/4 - 0.390625 = 0.171875, 1.96 σ/√4 = 0.40628 > 1 - p: margin inf.
    //   E = -400 log10(0.6) = +88.7.
    // dit "non"...: L D = 0.5 over 2, differences -2 0 = -1.00; p = 0.25, σ = 0.25,
    //   1.96 σ/√2 = 0.34648 > p: margin inf; E = -400 log10(3) = -190.8.
    // x: 1.0 over 1, +3.00; y: 0.0 over 1, forfeit of an unknown kind counted with the others.
    // Draws: seul 1/4 = 25.0, dit "non"... 1/2 = 50.0. LOS: seul Phi(1/√3 = 0.577) = 71.8,
    // dit "non"... Phi(-1) = 15.9, x Phi(1) = 84.1, y 15.9. The one pair: seul - dit "non"...,
    // ½ + 1 = 1.5 for seul (its game against itself makes none); the text escapes the break.
    EXPECT_EQ(tableau(parties, ecrireClassementCsv) + "\n" + tableau(parties, ecrireMatriceCsv),
              ENTETE_CSV +
                  "1,seul,2.5,4,2,1,1,25.0,0,0,0,0,0,0.50,89,inf,71.8\n"
                  "2,x,1.0,1,1,0,0,0.0,0,0,0,0,0,3.00,inf,,84.1\n"
                  "3,\"dit \"\"non\"\"\npuis\",0.5,2,0,1,1,50.0,0,0,0,0,0,-1.00,-191,inf,15.9\n"
                  "4,y,0.0,1,0,0,1,0.0,0,0,0,1,0,-3.00,-inf,,15.9\n"
                  "\n"
                  "Joueur,seul,x,\"dit \"\"non\"\"\npuis\",y\n"
                  "seul,-,-,1.5/2,-\n"
                  "x,-,-,-,1.0/1\n"
                  "\"dit \"\"non\"\"\npuis\",0.5/2,-,-,-\n"
                  "y,-,0.0/1,-,-\n");
    const std::string texte = tableau(parties);
    const std::string paires = "Joueur  Adversaire         Paires  0  0,5  1  1,5  2\n"
                               "seul    dit \"non\"\\x0apuis       1  0    0  0    1  0\n";
    ASSERT_GE(texte.size(), paires.size());
    EXPECT_EQ(texte.substr(texte.size() - paires.size()), paires);
}

TEST(Classement, AucunePartie) {
    EXPECT_EQ(tableau({}), "Aucune partie.\n");
}

// Elo from the results alone, worked out by hand:
// - 2 wins 2 draws: p = 0.75, E = -400 log10(1/3) = +190.85; results 1 1 .5 .5 lie 0.25 from p,
//   σ = 0.25, 1.96 σ/√4 = 0.245, interval [0.505, 0.995]: E(0.995) = 400 log10(199) = 919.54,
//   E(0.505) = -400 log10(0.980198) = 3.47, margin (919.54 - 3.47) / 2 = 458.03.
// - 3 wins 1 loss: same p, σ = √(0.75 - 0.5625) = 0.4330, 1.96 σ/√4 = 0.4244: p + 0.4244 > 1, ∞.
// - 5 wins 5 losses: p = 0.5, E = 0, σ = 0.5, 1.96 · 0.5/√10 = 0.30990, interval
//   [0.19010, 0.80990], margin E(0.80990) = -400 log10(0.23472) = 251.78.
// - 4 draws: σ = 0, margin 0. One game, or every game won or lost: no margin.
TEST(Elo, CasSimples) {
    struct Cas {
        int gains, nulles, pertes;
        double valeur;
        bool margeConnue;
        double marge;
    };
    const Cas cas[] = {
        {2, 2, 0, 190.849, true, 458.033},
        {0, 2, 2, -190.849, true, 458.033},
        {3, 0, 1, 190.849, true, INFINITY},
        {1, 0, 3, -190.849, true, INFINITY},
        {5, 0, 5, 0, true, 251.783},
        {0, 4, 0, 0, true, 0},
        {12, 4, 4, 147.191, true, 160.678},
        {1, 0, 0, INFINITY, false, 0},
        {0, 0, 3, -INFINITY, false, 0},
        {0, 1, 0, 0, false, 0},
        {0, 0, 0, 0, false, 0},
    };
    for (const Cas &c : cas) {
        const Elo e = estimerElo(c.gains, c.nulles, c.pertes);
        SCOPED_TRACE(testing::Message() << c.gains << " " << c.nulles << " " << c.pertes);
        if (std::isinf(c.valeur))
            EXPECT_EQ(e.valeur, c.valeur);
        else
            EXPECT_NEAR(e.valeur, c.valeur, 1e-3);
        EXPECT_EQ(e.margeConnue, c.margeConnue);
        if (!c.margeConnue) continue;
        if (std::isinf(c.marge))
            EXPECT_EQ(e.marge, c.marge);
        else
            EXPECT_NEAR(e.marge, c.marge, 1e-3);
    }
    EXPECT_NEAR(eloDepuisScore(0.75), 400 * std::log10(3.0), 1e-9);
    EXPECT_EQ(eloDepuisScore(1), INFINITY);
    EXPECT_EQ(eloDepuisScore(0), -INFINITY);
}

} // namespace
