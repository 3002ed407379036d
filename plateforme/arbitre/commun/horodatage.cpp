/*
 * Formats and checks the timestamps of game records; the check works on the text alone, first its
 * shape, then its values.
 */
#include "commun/horodatage.h"

#include <cstdio>

namespace arbitre {

std::string horodatage(time_t t) {
    tm utc{};
    gmtime_r(&t, &utc);
    char texte[32];
    strftime(texte, sizeof texte, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return texte;
}

bool horodatageValide(const std::string &texte) {
    // Digits where the form has digits, and its separators elsewhere.
    constexpr char FORME[] = "dddd-dd-ddTdd:dd:ddZ";
    // The later steps read fixed positions, so the length of 20 is checked first.
    if (texte.size() != sizeof FORME - 1) return false;
    for (size_t k = 0; k < texte.size(); ++k)
        if (FORME[k] == 'd' ? texte[k] < '0' || texte[k] > '9' : texte[k] != FORME[k]) return false;
    const auto nombre = [&](size_t debut, size_t n) {
        int v = 0;
        for (size_t k = debut; k < debut + n; ++k) v = v * 10 + (texte[k] - '0');
        return v;
    };
    const int annee = nombre(0, 4), mois = nombre(5, 2), jour = nombre(8, 2);
    const bool bissextile = (annee % 4 == 0 && annee % 100 != 0) || annee % 400 == 0;
    const int jours[] = {31, bissextile ? 29 : 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month is tested before it indexes jours. For 2023-02-29, jours[1] is 28, so the day is
    // refused; 2024 is a leap year and allows it.
    return mois >= 1 && mois <= 12 && jour >= 1 && jour <= jours[mois - 1] && nombre(11, 2) <= 23 &&
           nombre(14, 2) <= 59 && nombre(17, 2) <= 59;
}

} // namespace arbitre
