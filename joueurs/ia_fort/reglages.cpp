/*
 * Turns the player's arguments into settings, and a clock into milliseconds for one move.
 * lireReglages looks each argument up in OPTIONS and hands its text to that entry's reader, which
 * stores a value only after its checks pass and otherwise writes the reason into the message
 * buffer. tempsPourCoup falls back on the budget from those settings when there is no game clock.
 */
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
    // The whole text must be a number: « 5s » stops at the s. « nan » parses, and has to be caught
    // here because both comparisons below are false for it.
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

bool lireNiveau(const char *texte, int &niveau, char *message, size_t taille) {
    if (texte[0] == 0) {
        snprintf(message, taille, "--niveau attend un niveau de %d à %d", NIVEAU_MIN, NIVEAU_MAX);
        return false;
    }
    char *fin = nullptr;
    errno = 0;
    const long v = std::strtol(texte, &fin, 10);
    // strtol alone would skip leading spaces and accept a plus sign, so « +3 » is refused here. A
    // minus passes, which lets « -2 » reach the range message below.
    const bool chiffre = (texte[0] >= '0' && texte[0] <= '9') || texte[0] == '-';
    if (!chiffre || fin == texte || *fin != 0 || errno == ERANGE) {
        snprintf(message, taille, "--niveau attend un niveau de %d à %d, pas « %s »", NIVEAU_MIN,
                 NIVEAU_MAX, texte);
        return false;
    }
    if (v < NIVEAU_MIN || v > NIVEAU_MAX) {
        snprintf(message, taille, "--niveau %s : le niveau va de %d à %d", texte, NIVEAU_MIN,
                 NIVEAU_MAX);
        return false;
    }
    niveau = int(v);
    return true;
}

bool lireEvaluation(const char *texte, bool &manuelle, char *message, size_t taille) {
    if (std::strcmp(texte, "manuelle") == 0 || std::strcmp(texte, "apprise") == 0) {
        manuelle = texte[0] == 'm';
        return true;
    }
    if (texte[0] == 0)
        snprintf(message, taille, "--evaluation attend manuelle ou apprise");
    else
        snprintf(message, taille, "--evaluation attend manuelle ou apprise, pas « %s »", texte);
    return false;
}

// One option that takes a value: its name, and how the value is read into the settings.
struct Option {
    const char *nom;
    const char *attendu; // what the option wants, when its value is missing
    bool (*lire)(const char *texte, Reglages &r, char *message, size_t taille);
};
constexpr Option OPTIONS[] = {
    {"--budget", "un nombre de secondes",
     [](const char *t, Reglages &r, char *m, size_t n) {
         return lireBudget(t, r.budgetSecondes, m, n);
     }},
    {"--niveau", "un niveau de 1 à 8",
     [](const char *t, Reglages &r, char *m, size_t n) { return lireNiveau(t, r.niveau, m, n); }},
    {"--evaluation", "manuelle ou apprise",
     [](const char *t, Reglages &r, char *m, size_t n) {
         return lireEvaluation(t, r.evaluationManuelle, m, n);
     }},
};

} // namespace

bool lireReglages(int nombre, const char *const *arguments, Reglages &reglages, char *message,
                  size_t taille) {
    // Filled instead of the caller's settings, so that an error in a later argument cannot leave
    // them half changed.
    Reglages r;
    for (int i = 0; i < nombre; ++i) {
        const char *a = arguments[i];
        const Option *option = nullptr;
        const char *valeur = nullptr;
        for (const Option &o : OPTIONS) {
            const size_t n = std::strlen(o.nom);
            if (std::strcmp(a, o.nom) == 0) {
                option = &o;
                // The next argument is taken whatever it looks like: in « --budget --niveau » the
                // reader gets « --niveau » and refuses it. With nothing after the option, valeur
                // stays null.
                if (i + 1 < nombre) valeur = arguments[++i];
            } else if (std::strncmp(a, o.nom, n) == 0 && a[n] == '=') {
                option = &o;
                // For « --budget=2 » n is 8 and the value starts at index 9. An empty value is not
                // null, so the reader refuses it.
                valeur = a + n + 1;
            }
            if (option) break;
        }
        if (!option) {
            snprintf(message, taille,
                     "argument inconnu « %s » (permis : --budget SECONDES, --niveau 1..8, "
                     "--evaluation manuelle|apprise)",
                     a);
            return false;
        }
        if (!valeur) {
            snprintf(message, taille, "%s attend %s", option->nom, option->attendu);
            return false;
        }
        if (!option->lire(valeur, r, message, taille)) return false;
    }
    reglages = r;
    return true;
}

// Each bound belongs to the later phase: 25 gives 30, 24 and 13 give 200, 12 gives 100.
int partSelonLaPhase(int borne) {
    return borne > BORNE_MILIEU ? PART_OUVERTURE : borne > BORNE_FIN ? PART_MILIEU : PART_FIN;
}

int64_t tempsPourCoup(const Pendule &pendule, const Reglages &reglages, int part) {
    // A negative resteMs means no game clock, while 0 still counts as one. With 60000 ms left and
    // an increment of 1000 this is 3000 + 800 = 3800, which a part of 200 makes 7600.
    int64_t ms = pendule.resteMs >= 0
                     ? int64_t(pendule.resteMs) / 20 + int64_t(pendule.incrementMs) * 4 / 5
                     : int64_t(std::llround(reglages.budgetSecondes * 1000.0));
    ms = ms * part / 100;
    if (pendule.parCoupMs >= 0) {
        // A limit of 5000 ms leaves 4500, by the tenth; one of 40 leaves 15, by MARGE_MS.
        const int64_t marge =
            int64_t(pendule.parCoupMs) / 10 > MARGE_MS ? int64_t(pendule.parCoupMs) / 10 : MARGE_MS;
        if (ms > int64_t(pendule.parCoupMs) - marge) ms = int64_t(pendule.parCoupMs) - marge;
    }
    // A limit shorter than the margin makes ms negative, as in 10 - 25 = -15.
    return ms < 1 ? 1 : ms;
}

} // namespace fort
