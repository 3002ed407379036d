/*
 * Picks the winner from a score and prints a position as text, two output lines per grid row: cell
 * numbers, then the stacks under them. GRILLE says which cell, if there is one, sits at each grid
 * place. Each place takes five visible columns in both lines, which keeps a stack under its
 * number. Nothing is flushed here: that is left to the caller.
 */
#include "plateau.h"

namespace plateau {

// Stacks of five count only when the stack totals are equal: 9 to 9 with 3 fives against 2 gives
// GAGNE_JAUNE.
Issue vainqueur(const Score &s) {
    if (s.nbJaunes != s.nbRouges) return s.nbJaunes > s.nbRouges ? GAGNE_JAUNE : GAGNE_ROUGE;
    if (s.nbJaunes5 != s.nbRouges5) return s.nbJaunes5 > s.nbRouges5 ? GAGNE_JAUNE : GAGNE_ROUGE;
    return NULLE;
}

namespace {
constexpr const char *JAUNE_VIF = "\033[1;30;43m";
constexpr const char *ROUGE_VIF = "\033[1;37;41m";
constexpr const char *TERNE = "\033[2m";
constexpr const char *FIN = "\033[0m";

// One line of the picture, written whole without its trailing blanks.
struct Ligne {
    char texte[512];
    int n = 0;
    // Text past 511 bytes is dropped, which keeps room for the final zero that is added only when
    // the line is read.
    void ajouter(const char *s) {
        while (*s && n < int(sizeof texte) - 1) texte[n++] = *s++;
    }
    // Emptying the line at the end lets the caller reuse the same Ligne for the next one.
    void ecrire(FILE *f) {
        while (n > 0 && texte[n - 1] == ' ') --n;
        texte[n] = 0;
        fputs(texte, f);
        fputc('\n', f);
        n = 0;
    }
};

// After a move 12 -> 13 making a yellow stack of two, cell 12 shows "[ .]" and cell 13 "[J2]".
// Colour codes add bytes but no visible width.
void ajouterPile(Ligne &ligne, const Colonne &c, bool couleurs, bool marquee) {
    char t[64];
    const char gauche = marquee ? '[' : ' ', droite = marquee ? ']' : ' ';
    if (c.hauteur == 0)
        snprintf(t, sizeof t, " %c .%c", gauche, droite);
    else if (couleurs)
        snprintf(t, sizeof t, " %c%s%c%d%s%c", gauche, c.sommet == JAUNE ? JAUNE_VIF : ROUGE_VIF,
                 c.sommet == JAUNE ? 'J' : 'R', c.hauteur, FIN, droite);
    else
        snprintf(t, sizeof t, " %c%c%d%c", gauche, c.sommet == JAUNE ? 'J' : 'R', c.hauteur,
                 droite);
    ligne.ajouter(t);
}
} // namespace

void dessinerPosition(FILE *f, const Position &position, bool couleurs, int origine,
                      int destination) {
    Ligne ligne;
    for (int l = 0; l < COTE; ++l) {
        for (int c = 0; c < COTE; ++c) {
            const int i = GRILLE[l][c];
            char t[16] = "     ";
            if (i >= 0) snprintf(t, sizeof t, "  %2d ", i);
            ligne.ajouter(t);
        }
        if (couleurs) { // dim numbers: the stacks stand out
            // Blanks are trimmed before FIN is added, since ecrire would stop at that code and
            // leave them. ecrire then empties terne, not ligne, hence the reset by hand.
            Ligne terne;
            terne.ajouter(TERNE);
            while (ligne.n > 0 && ligne.texte[ligne.n - 1] == ' ') --ligne.n;
            ligne.texte[ligne.n] = 0;
            terne.ajouter(ligne.texte);
            terne.ajouter(FIN);
            terne.ecrire(f);
            ligne.n = 0;
        } else {
            ligne.ecrire(f);
        }
        for (int c = 0; c < COTE; ++c) {
            const int i = GRILLE[l][c];
            // Places without a cell are handled first, so an origine or destination of -1 marks
            // nothing.
            if (i < 0)
                ligne.ajouter("     ");
            else
                ajouterPile(ligne, position.colonnes[i], couleurs,
                            i == origine || i == destination);
        }
        ligne.ecrire(f);
    }
}

} // namespace plateau
