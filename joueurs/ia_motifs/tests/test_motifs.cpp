// ia_motifs against a double of libtarvel: each test sets the double's answers, runs one turn and
// compares the whole commentary, the recorded indexes and the number of rand calls.
#include "doublure_tarvel.h"
#include "motifs.h"
#include "testhote.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace {

using testhote::jouerTour;

constexpr const char *LIGNE_MOTIF[NB_PATTERNS] = {
    "\t\tChosen Pattern is Random lol.\n",
    "\t\tChosen Pattern is Castle xd.\n",
    "\t\tChosen Pattern is Deadly mdr.\n",
};

std::string f(const char *format, ...) {
    char tampon[256];
    va_list args;
    va_start(args, format);
    vsnprintf(tampon, sizeof tampon, format, args);
    va_end(args);
    return tampon;
}

// The opening line and the 144 pairs of lines that the double's current answers give.
std::string commentaire() {
    std::string s = "Let's go through each moves.\n";
    for (int p = 0; p < NB_PATTERNS; ++p)
        for (int c = 0; c < NB_COLONNES; ++c) {
            const char *mot = doublure::couleur(uint8_t(c)) == ROUGE ? "rouge" : "jaune";
            s += f("Pattern %d Stack %d which is %s\n", p, c, mot);
            s += f("\tKeept Score: %d\n\n", doublure::reponse(p, uint8_t(c)).score);
        }
    return s;
}

std::string choixDuMotif(int motif) {
    return "\n\nLet's chose a Pattern ptdr !\n\n" + f("\n\nChosed Pattern : %d !\n\n", motif) +
           "\n\nLet's find a target!\n\n";
}

std::string coupAnnonce(int motif, int cible) {
    const ScoredMove r = doublure::reponse(motif, uint8_t(cible));
    return f("\n\nChosed Target : %d !\n", cible) + f("\tWith score : %d !\n\n", r.score) +
           f("\n\nI'll make the move %d -> %d !\n\n", r.move.origine, r.move.destination) +
           LIGNE_MOTIF[motif];
}

// The first n values of rand after srand(graine).
std::vector<int> tirages(unsigned graine, int n) {
    srand(graine);
    std::vector<int> v;
    for (int i = 0; i < n; ++i) v.push_back(rand());
    return v;
}

// A seed whose first draws, each reduced modulo its count, give these values: {count, value}...
unsigned graineDonnant(std::initializer_list<std::pair<int, int>> voulus) {
    for (unsigned graine = 1;; ++graine) {
        srand(graine);
        bool ok = true;
        for (auto [nombre, valeur] : voulus) ok = ok && rand() % nombre == valeur;
        if (ok) return graine;
    }
}

// The turn run since srand(graine) made exactly n rand calls: the next value is the (n+1)th.
void verifierTirages(unsigned graine, int n) {
    const int suivant = rand();
    EXPECT_EQ(suivant, tirages(graine, n + 1)[size_t(n)]) << "expected " << n << " rand calls";
}

const Position POSITION = testhote::position(ROUGE, {{0, 1, ROUGE}, {5, 2, JAUNE}, {47, 5, ROUGE}});
const ListeCoups LISTE = testhote::liste({{0, 5}, {5, 6}, {7, 8}, {9, 10}, {11, 12}});

class IaMotifs : public ::testing::Test {
  protected:
    void SetUp() override { doublure::reinitialiser(); }
};

TEST_F(IaMotifs, CentQuaranteQuatrePairesDeLignesEtAppelsALaBibliotheque) {
    const uint8_t couleurs[] = {ROUGE, JAUNE, VIDE, 7};
    for (int c = 0; c < NB_COLONNES; ++c) {
        doublure::fixerCouleur(uint8_t(c), couleurs[c % 4]);
        for (int p = 0; p < NB_PATTERNS; ++p) doublure::fixerScore(p, uint8_t(c), p * 100 - c);
    }
    doublure::fixerScore(2, 0, 200, {5, 6}); // the single best cell of the best pattern

    srand(1);
    const auto t = jouerTour(POSITION, LISTE);
    verifierTirages(1, 1); // the target draw, even for a single target
    EXPECT_EQ(t.sorties.out, "");
    ASSERT_TRUE(commentaire().starts_with("Let's go through each moves.\n"
                                          "Pattern 0 Stack 0 which is rouge\n\tKeept Score: 0\n\n"
                                          "Pattern 0 Stack 1 which is jaune\n\tKeept Score: -1\n\n"
                                          "Pattern 0 Stack 2 which is jaune\n"));
    EXPECT_EQ(t.sorties.err, commentaire() + choixDuMotif(2) + coupAnnonce(2, 0));
    EXPECT_EQ(t.appels, std::vector<int32_t>{1});

    // tarvel_Ui twice per pattern and cell with the same arguments, then the pattern's function
    // with the turn's context and the second answer, unchanged.
    const auto &ui = doublure::appelsUi();
    const auto &scores = doublure::appelsScore();
    ASSERT_EQ(ui.size(), 288u);
    ASSERT_EQ(scores.size(), 144u);
    for (size_t i = 0; i < scores.size(); ++i) {
        const int p = int(i / NB_COLONNES);
        const uint8_t c = uint8_t(i % NB_COLONNES);
        for (size_t k : {2 * i, 2 * i + 1}) {
            EXPECT_EQ(ui[k].cellule, c);
            EXPECT_EQ(std::memcmp(&ui[k].position, &POSITION, sizeof(Position)), 0);
        }
        EXPECT_EQ(scores[i].motif, p);
        EXPECT_EQ(scores[i].uiAvant, 2 * i + 2);
        EXPECT_EQ(std::memcmp(&scores[i].info, &ui[2 * i + 1].reponse, sizeof(StackInfo)), 0);
        EXPECT_NE(std::memcmp(&scores[i].info, &ui[2 * i].reponse, sizeof(StackInfo)), 0);
        EXPECT_EQ(scores[i].adresse, scores[0].adresse);
        EXPECT_EQ(std::memcmp(&scores[i].contexte.position, &POSITION, sizeof(Position)), 0);
        EXPECT_EQ(scores[i].contexte.color, ROUGE);
    }
}

// The pattern with the highest best score; a tie is drawn by rand() modulo the number tied, in
// the order they tied. Each pattern's only scoring cell is 10 + p, proposing move p of the list.
TEST_F(IaMotifs, ChoixDuMotifEtTirageEntreEgaux) {
    struct Cas {
        int32_t meilleurs[NB_PATTERNS];
        std::vector<int> egaux;
    };
    const Cas cas[] = {
        {{5, 5, 3}, {0, 1}},    {{3, 7, 7}, {1, 2}}, // pattern 0 is dropped once pattern 1 beats it
        {{4, 4, 4}, {0, 1, 2}}, {{1, 2, 3}, {2}},
        {{9, 2, 3}, {0}},       {{INT_MAX, INT_MAX, 0}, {0, 1}},
    };
    for (const Cas &c : cas) {
        const int nombre = int(c.egaux.size());
        for (int k = 0; k < nombre; ++k) {
            SCOPED_TRACE(testing::Message() << c.meilleurs[0] << " " << c.meilleurs[1] << " "
                                            << c.meilleurs[2] << ", draw " << k);
            doublure::reinitialiser();
            for (int p = 0; p < NB_PATTERNS; ++p)
                doublure::fixerScore(p, uint8_t(10 + p), c.meilleurs[p], LISTE.coups[p]);
            const unsigned graine = nombre > 1 ? graineDonnant({{nombre, k}}) : 1;
            const int motif = c.egaux[size_t(k)];

            srand(graine);
            const auto t = jouerTour(POSITION, LISTE);
            verifierTirages(graine, nombre > 1 ? 2 : 1);
            EXPECT_EQ(t.sorties.err,
                      commentaire() + choixDuMotif(motif) + coupAnnonce(motif, 10 + motif));
            EXPECT_EQ(t.sorties.out, "");
            EXPECT_EQ(t.appels, std::vector<int32_t>{motif});
        }
    }
}

// Every cell reaching the best score is a target, in ascending order; rand() modulo their number
// picks one, and its proposed move is played.
TEST_F(IaMotifs, TirageDeLaCible) {
    doublure::fixerScores(0, 2);
    doublure::fixerScores(1, 3);
    doublure::fixerScores(2, -3);
    const uint8_t cibles[] = {3, 10, 40};
    for (int k = 0; k < 3; ++k) doublure::fixerScore(1, cibles[k], 4, LISTE.coups[k]);
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        const unsigned graine = graineDonnant({{3, k}});
        srand(graine);
        const auto t = jouerTour(POSITION, LISTE);
        verifierTirages(graine, 1);
        EXPECT_EQ(t.sorties.err, commentaire() + choixDuMotif(1) + coupAnnonce(1, cibles[k]));
        EXPECT_EQ(t.sorties.out, "");
        EXPECT_EQ(t.appels, std::vector<int32_t>{k});
    }
}

// No cell of any pattern reaches -2: all three tie at -2, one is drawn, it has no target, and
// rand() modulo the list's size picks the move before the message, which has no line end.
TEST_F(IaMotifs, TousHorsJeuRepliAuHasard) {
    doublure::fixerScores(0, -3);
    doublure::fixerScores(1, -100);
    doublure::fixerScores(2, INT_MIN);
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        const unsigned graine = graineDonnant({{3, k}});
        const int32_t indice = tirages(graine, 2)[1] % LISTE.nombre;
        srand(graine);
        const auto t = jouerTour(POSITION, LISTE);
        verifierTirages(graine, 2);
        EXPECT_EQ(t.sorties.err, commentaire() + choixDuMotif(k) + "All outsiders, buuh.");
        EXPECT_EQ(t.sorties.out, "");
        EXPECT_EQ(t.appels, std::vector<int32_t>{indice});
    }
}

// Pattern 0 has one cell at exactly -2, the others none: all three tie at -2. Drawn, pattern 0
// has a target at -2 and falls back as negative; pattern 1 or 2 has no target at all.
TEST_F(IaMotifs, MoinsDeuxAvecUneCaseEstNegatifPasHorsJeu) {
    doublure::fixerScores(0, -3);
    doublure::fixerScore(0, 20, -2, LISTE.coups[0]);
    doublure::fixerScores(1, -3);
    doublure::fixerScores(2, -3);
    const char *messages[] = {"All is negative, buuh.", "All outsiders, buuh.",
                              "All outsiders, buuh."};
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        const unsigned graine = graineDonnant({{3, k}, {LISTE.nombre, 4}});
        srand(graine);
        const auto t = jouerTour(POSITION, LISTE);
        verifierTirages(graine, 2);
        EXPECT_EQ(t.sorties.err, commentaire() + choixDuMotif(k) + messages[k]);
        EXPECT_EQ(t.appels, std::vector<int32_t>{4});
    }
}

// A single best pattern at -1 or -2 is not worth playing: one draw over the list, no tie draw.
// At 0 it takes the normal path.
TEST_F(IaMotifs, MeilleurNegatifRepliMaisZeroJoue) {
    for (int32_t meilleur : {-1, -2}) {
        SCOPED_TRACE(meilleur);
        doublure::reinitialiser();
        doublure::fixerScores(0, -3);
        doublure::fixerScores(1, -3);
        doublure::fixerScore(1, 2, meilleur, LISTE.coups[0]);
        doublure::fixerScores(2, -7);
        // -1 beats the -2 that patterns 0 and 2 stay at; -2 ties with them, so 1 is drawn.
        const unsigned graine = meilleur == -1 ? graineDonnant({{LISTE.nombre, 3}})
                                               : graineDonnant({{3, 1}, {LISTE.nombre, 3}});
        srand(graine);
        const auto t = jouerTour(POSITION, LISTE);
        verifierTirages(graine, meilleur == -1 ? 1 : 2);
        EXPECT_EQ(t.sorties.err, commentaire() + choixDuMotif(1) + "All is negative, buuh.");
        EXPECT_EQ(t.appels, std::vector<int32_t>{3});
    }

    doublure::reinitialiser();
    doublure::fixerScores(0, -1);
    doublure::fixerScores(1, -3);
    doublure::fixerScore(2, 7, 0, LISTE.coups[3]);
    srand(5);
    const auto t = jouerTour(POSITION, LISTE);
    verifierTirages(5, 1);
    EXPECT_EQ(t.sorties.err, commentaire() + choixDuMotif(2) + coupAnnonce(2, 7));
    EXPECT_EQ(t.appels, std::vector<int32_t>{3});
}

// The proposed move is looked for by origin and destination over the whole list: a missing move
// records nothing and is announced all the same; a move listed twice is recorded twice.
TEST_F(IaMotifs, CoupProposeChercheDansToutLaListe) {
    struct Cas {
        Coup propose;
        ListeCoups liste;
        std::vector<int32_t> appels;
    };
    const Cas cas[] = {
        {{40, 41}, LISTE, {}},
        {{41, 40}, testhote::liste({{40, 41}, {41, 39}, {39, 40}}), {}},
        {{1, 2}, testhote::liste({{2, 1}, {1, 2}, {1, 3}, {1, 2}}), {1, 3}},
        {{200, 255}, testhote::liste({{200, 255}}), {0}},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(testing::Message()
                     << int(c.propose.origine) << " -> " << int(c.propose.destination));
        doublure::reinitialiser();
        doublure::fixerScore(1, 4, 9, c.propose);
        srand(3);
        const auto t = jouerTour(POSITION, c.liste);
        verifierTirages(3, 1);
        EXPECT_EQ(t.sorties.err, commentaire() + choixDuMotif(1) + coupAnnonce(1, 4));
        EXPECT_EQ(t.sorties.out, "");
        EXPECT_EQ(t.appels, c.appels);
    }
}

// An empty list: a fallback has nothing to draw from, so it records nothing and draws nothing;
// the normal path draws its target and finds no move to record.
TEST_F(IaMotifs, ListeVide) {
    const ListeCoups vide = testhote::liste({});

    // Every pattern below -2: the tie draw, then nothing more.
    const unsigned graine = graineDonnant({{3, 2}});
    srand(graine);
    auto t = jouerTour(POSITION, vide);
    verifierTirages(graine, 1);
    EXPECT_EQ(t.sorties.err, commentaire() + choixDuMotif(2) + "All outsiders, buuh.");
    EXPECT_TRUE(t.appels.empty());

    doublure::fixerScore(0, 9, -1);
    srand(4);
    t = jouerTour(POSITION, vide);
    verifierTirages(4, 0);
    EXPECT_EQ(t.sorties.err, commentaire() + choixDuMotif(0) + "All is negative, buuh.");
    EXPECT_TRUE(t.appels.empty());

    doublure::fixerScore(1, 9, 6, {8, 9});
    srand(4);
    t = jouerTour(POSITION, vide);
    verifierTirages(4, 1);
    EXPECT_EQ(t.sorties.err, commentaire() + choixDuMotif(1) + coupAnnonce(1, 9));
    EXPECT_EQ(t.sorties.out, "");
    EXPECT_TRUE(t.appels.empty());
}

// The fallback messages end without a newline: the next turn's commentary follows on that line.
TEST_F(IaMotifs, MessagesDeRepliSansFinDeLigne) {
    doublure::fixerScores(0, -3);
    doublure::fixerScores(1, -1);
    doublure::fixerScores(2, -3);
    srand(8);
    const auto sorties = testhote::capturer([] {
        choisirCoup(POSITION, LISTE);
        choisirCoup(POSITION, LISTE);
    });
    const std::string tour = commentaire() + choixDuMotif(1) + "All is negative, buuh.";
    EXPECT_EQ(sorties.err, tour + tour);
    EXPECT_EQ(sorties.out, "");
}

} // namespace
