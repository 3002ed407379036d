#include "plateau.h"

namespace plateau {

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

void dessinerPile(FILE *f, const Colonne &c, bool couleurs, bool marquee) {
    const char gauche = marquee ? '[' : ' ', droite = marquee ? ']' : ' ';
    if (c.hauteur == 0) {
        fprintf(f, " %c .%c", gauche, droite);
        return;
    }
    const char lettre = c.sommet == JAUNE ? 'J' : 'R';
    if (couleurs)
        fprintf(f, " %c%s%c%d%s%c", gauche, c.sommet == JAUNE ? JAUNE_VIF : ROUGE_VIF, lettre,
                c.hauteur, FIN, droite);
    else
        fprintf(f, " %c%c%d%c", gauche, lettre, c.hauteur, droite);
}
} // namespace

void dessinerPosition(FILE *f, const Position &position, bool couleurs, int origine,
                      int destination) {
    for (int l = 0; l < COTE; ++l) {
        fputs(couleurs ? TERNE : "", f);
        for (int c = 0; c < COTE; ++c) {
            const int i = GRILLE[l][c];
            if (i < 0) fputs("     ", f);
            else fprintf(f, "  %2d ", i);
        }
        fputs(couleurs ? FIN : "", f);
        fputc('\n', f);
        for (int c = 0; c < COTE; ++c) {
            const int i = GRILLE[l][c];
            if (i < 0) fputs("     ", f);
            else dessinerPile(f, position.colonnes[i], couleurs, i == origine || i == destination);
        }
        fputc('\n', f);
    }
}

} // namespace plateau
