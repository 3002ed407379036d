// ia_motifs: libtarvel scores every cell under three patterns; the player takes the pattern whose
// best score is highest, one of that pattern's best cells at random, and plays the move proposed
// for it. When the pattern has nothing worth playing it plays any move of the list. Everything it
// says goes to standard error.
#include "motifs.h"

#include "affichage.h"
#include "hote.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>

const ScoreMaker decisionPattern[NB_PATTERNS] = {scoreMakerRandom, scoreMakerCastle,
                                                 scoreMakerDeadlyLoneliness};

namespace {

// A cell scoring below this can never be a target; a best score below 0 is not worth playing.
constexpr int32_t PLANCHER = -2;

constexpr std::string_view LIGNE_MOTIF[NB_PATTERNS] = {
    "\t\tChosen Pattern is Random lol.\n",
    "\t\tChosen Pattern is Castle xd.\n",
    "\t\tChosen Pattern is Deadly mdr.\n",
};

using Scores = ScoredMove[NB_PATTERNS][NB_COLONNES];

struct Cibles {
    uint8_t cases[NB_COLONNES];
    int nombre;
};

// Fixed texts are written with their exact length.
void ecrire(std::string_view texte) {
    fwrite(texte.data(), 1, texte.size(), stderr);
}

// Every cell under every pattern, with a pair of commentary lines for each. The library is asked
// twice about the cell: the first answer is shown, the second goes to the score function.
void noterCases(const Position &position, PatternContext &contexte, Scores &scores) {
    for (int p = 0; p < NB_PATTERNS; ++p) {
        for (int c = 0; c < NB_COLONNES; ++c) {
            const StackInfo vue = tarvel_Ui(position, uint8_t(c));
            fprintf(stderr, "Pattern %i Stack %i which is %s\n", p, c, motCouleur(vue.color));
            scores[p][c] = decisionPattern[p](&contexte, tarvel_Ui(position, uint8_t(c)));
            fprintf(stderr, "\tKeept Score: %i\n\n", scores[p][c].score);
        }
    }
}

// The best score of each pattern, never below the floor.
void meilleursScores(const Scores &scores, int32_t (&meilleurs)[NB_PATTERNS]) {
    for (int p = 0; p < NB_PATTERNS; ++p) {
        meilleurs[p] = PLANCHER;
        for (const ScoredMove &s : scores[p])
            if (s.score > meilleurs[p]) meilleurs[p] = s.score;
    }
}

// The pattern with the highest best score; a tie is drawn, in the order the patterns tied.
// Pattern 0 always enters, since no best score is below the floor.
int choisirMotif(const int32_t (&meilleurs)[NB_PATTERNS]) {
    int egaux[NB_PATTERNS] = {};
    int nombre = 0;
    int32_t meilleur = PLANCHER;
    for (int p = 0; p < NB_PATTERNS; ++p) {
        if (meilleurs[p] > meilleur) {
            meilleur = meilleurs[p];
            nombre = 0;
        }
        if (meilleurs[p] == meilleur) egaux[nombre++] = p;
    }
    return nombre > 1 ? egaux[rand() % nombre] : egaux[0];
}

// The cells, ascending, that reach the pattern's best score.
Cibles trouverCibles(const ScoredMove (&scores)[NB_COLONNES], int32_t meilleur) {
    Cibles cibles{};
    for (int c = 0; c < NB_COLONNES; ++c)
        if (scores[c].score == meilleur) cibles.cases[cibles.nombre++] = uint8_t(c);
    return cibles;
}

// Any move of the list, when the pattern has nothing to offer. An empty list has nothing to draw
// from: nothing is drawn and nothing recorded.
void jouerAuHasard(const ListeCoups &liste) {
    if (liste.nombre > 0) ecrireIndexCoup(rand() % liste.nombre);
}

// One of the targets at random, and the move the pattern proposed for it, recorded wherever it
// stands in the list. A move missing from the list records nothing, and is announced all the same.
void jouerCible(const Scores &scores, int motif, const Cibles &cibles, const ListeCoups &liste) {
    const uint8_t cible = cibles.cases[rand() % cibles.nombre];
    const ScoredMove &choix = scores[motif][cible];
    fprintf(stderr, "\n\nChosed Target : %i !\n", cible);
    fprintf(stderr, "\tWith score : %i !\n\n", choix.score);
    for (int32_t k = 0; k < liste.nombre; ++k)
        if (liste.coups[k].destination == choix.move.destination &&
            liste.coups[k].origine == choix.move.origine)
            ecrireIndexCoup(k);
    fprintf(stderr, "\n\nI'll make the move %i -> %i !\n\n", int(choix.move.origine),
            int(choix.move.destination));
    ecrire(LIGNE_MOTIF[motif]);
}

} // namespace

void choisirCoup(Position position, ListeCoups liste) {
    PatternContext contexte{position, position.tour};
    ecrire("Let's go through each moves.\n");
    Scores scores;
    noterCases(position, contexte, scores);
    int32_t meilleurs[NB_PATTERNS];
    meilleursScores(scores, meilleurs);

    ecrire("\n\nLet's chose a Pattern ptdr !\n\n");
    const int motif = choisirMotif(meilleurs);
    fprintf(stderr, "\n\nChosed Pattern : %i !\n\n", motif);

    ecrire("\n\nLet's find a target!\n\n");
    const Cibles cibles = trouverCibles(scores[motif], meilleurs[motif]);
    if (cibles.nombre == 0) {
        jouerAuHasard(liste);
        ecrire("All outsiders, buuh.");
        return;
    }
    if (meilleurs[motif] < 0) {
        jouerAuHasard(liste);
        ecrire("All is negative, buuh.");
        return;
    }
    jouerCible(scores, motif, cibles, liste);
}
