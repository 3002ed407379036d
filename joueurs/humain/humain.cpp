// The human player: shows its colour and every legal move with its index, asks for an index at the
// console and hands the number typed to the host as it stands.
#include "affichage.h"
#include "hote.h"

#include <cctype>
#include <cstdint>
#include <cstdio>

namespace {

// Reads one decimal integer the way "%d" does: leading white space skipped, one sign allowed,
// digits up to the first other character, which stays unread.
//
// When no number can be read, the answer is -1: at the end of input, and on text that is not a
// number. The host refuses -1 like any index outside the list and asks again, so a closed input
// ends in refusals rather than a loop here. On text that is not a number the rest of that line is
// thrown away, so that the host's next ask reads what the person types next instead of failing on
// the same text again. A number too long for 32 bits is held at the nearest 32-bit bound.
int32_t lireChoix() {
    constexpr int32_t AUCUN = -1;
    int c = getchar();
    while (c != EOF && isspace(c)) c = getchar();
    bool negatif = false;
    if (c == '-' || c == '+') {
        negatif = c == '-';
        c = getchar();
    }
    if (c == EOF || !isdigit(c)) {
        while (c != EOF && c != '\n') c = getchar();
        return AUCUN;
    }
    int64_t n = 0;
    for (; c != EOF && isdigit(c); c = getchar())
        if (n <= INT32_MAX) n = n * 10 + (c - '0');
    if (c != EOF) ungetc(c, stdin);
    if (negatif) n = -n;
    if (n > INT32_MAX) return INT32_MAX;
    if (n < INT32_MIN) return INT32_MIN;
    return int32_t(n);
}

} // namespace

void choisirCoup(Position position, ListeCoups liste) {
    afficherBanniere(&position);
    for (int32_t k = 0; k < liste.nombre; ++k) afficherLigneCoup(&position, &liste, k);
    printf("Votre choix ? ");
    fflush(stdout); // the prompt has no newline: show it before waiting for the answer
    const int32_t choix = lireChoix();
    printf("Vous avez choisi %d\n", choix);
    ecrireIndexCoup(choix); // unchecked: the host judges the index
}
