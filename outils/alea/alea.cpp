// alea <strGraine> [<strEnsemble>]: turns a seed string into a string of the same length whose
// characters are taken from a character set. The derived string goes to standard output with no
// newline; the trace of the work goes to standard error.
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

constexpr char USAGE[] = "alea <strGraine> [<strEnsemble>]\n";
constexpr char ENSEMBLE_DEFAUT[] = "uUdDtTqQcC123456789";

// The set is the second argument only when exactly two are given; otherwise the default.
const char *choisirEnsemble(int argc, char **argv) {
    return argc == 3 ? argv[2] : ENSEMBLE_DEFAUT;
}

// Index into the set for one seed byte. The byte is read as signed, so bytes of 128 and more
// give a negative remainder; shifting it by the set's length keeps it a valid index while bytes
// 0 to 127 keep the plain remainder.
int32_t indexDans(int32_t octet, int32_t longueur) {
    const int32_t reste = octet % longueur;
    return reste < 0 ? reste + longueur : reste;
}

} // namespace

int main(int argc, char **argv) {
    if (argc < 2) {
        fwrite(USAGE, 1, sizeof USAGE - 1, stderr);
        return 1;
    }
    const char *graine = argv[1];
    const char *ensemble = choisirEnsemble(argc, argv);
    const int32_t n = int32_t(strlen(graine));
    const int32_t m = int32_t(strlen(ensemble));

    // An empty set leaves no character to take: refuse before any output.
    if (m == 0) {
        fputs("alea : l'ensemble est vide, aucun caractère à choisir\n", stderr);
        return 1;
    }

    fprintf(stderr, "Graine : %s (%d car.)\n", graine, n);
    fprintf(stderr, "Ensemble : %s (%d car.)\n", ensemble, m);
    for (int32_t i = 0; i < n; ++i) {
        const int32_t c = static_cast<signed char>(graine[i]);
        const int32_t r = indexDans(c, m);
        fprintf(stderr, "graine[%d]=%d, graine[%d]%%%d = %d\n", i, c, i, m, r);
        putchar(ensemble[r]);
    }
    return 0;
}
