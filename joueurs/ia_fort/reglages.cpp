#include "reglages.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace fort {

namespace {

bool lireBudget(const char *texte, double &secondes, char *message, size_t taille) {
    if (texte[0] == 0) {
        snprintf(message, taille, "--budget attend un nombre de secondes");
        return false;
    }
    char *fin = nullptr;
    errno = 0;
    const double v = std::strtod(texte, &fin);
    if (fin == texte || *fin != 0 || errno == ERANGE || !std::isfinite(v)) {
        snprintf(message, taille, "--budget attend un nombre de secondes, pas « %s »", texte);
        return false;
    }
    if (v <= 0 || v > BUDGET_MAX) {
        snprintf(message, taille,
                 "--budget %s : le budget doit être au-dessus de 0 et d'au plus %.0f secondes",
                 texte, BUDGET_MAX);
        return false;
    }
    secondes = v;
    return true;
}

} // namespace

bool lireReglages(int nombre, const char *const *arguments, Reglages &reglages, char *message,
                  size_t taille) {
    Reglages r;
    for (int i = 0; i < nombre; ++i) {
        const char *a = arguments[i];
        if (std::strcmp(a, "--budget") == 0) {
            if (i + 1 >= nombre) {
                snprintf(message, taille, "--budget attend un nombre de secondes");
                return false;
            }
            if (!lireBudget(arguments[++i], r.budgetSecondes, message, taille)) return false;
        } else if (std::strncmp(a, "--budget=", 9) == 0) {
            if (!lireBudget(a + 9, r.budgetSecondes, message, taille)) return false;
        } else {
            snprintf(message, taille, "argument inconnu « %s » (seul --budget SECONDES est permis)",
                     a);
            return false;
        }
    }
    reglages = r;
    return true;
}

int64_t tempsPourCoup(const Pendule &pendule, const Reglages &reglages) {
    int64_t ms = pendule.resteMs >= 0
                     ? int64_t(pendule.resteMs) / 20 + int64_t(pendule.incrementMs) * 4 / 5
                     : int64_t(std::llround(reglages.budgetSecondes * 1000.0));
    if (pendule.parCoupMs >= 0) {
        const int64_t marge =
            int64_t(pendule.parCoupMs) / 10 > MARGE_MS ? int64_t(pendule.parCoupMs) / 10 : MARGE_MS;
        if (ms > int64_t(pendule.parCoupMs) - marge) ms = int64_t(pendule.parCoupMs) - marge;
    }
    return ms < 1 ? 1 : ms;
}

} // namespace fort
