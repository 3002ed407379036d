#include "rapports/incidents.h"

#include <algorithm>

namespace arbitre {

int Incidents::totalForfaits() const {
    int n = 0;
    for (int f : forfaits) n += f;
    return n;
}

Incidents &Incidents::operator+=(const Incidents &autres) {
    for (int k = 0; k < NB_GENRES; ++k) forfaits[k] += autres.forfaits[k];
    auHasard += autres.auHasard;
    return *this;
}

int indiceGenre(GenreForfait genre) {
    for (int k = 0; k < NB_GENRES - 1; ++k)
        if (genre == GENRES_COMPTES[k]) return k;
    return NB_GENRES - 1;
}

Incidents incidentsDe(const Partie &partie, uint8_t couleur) {
    Incidents i;
    if (partie.forfait.couleur == couleur) ++i.forfaits[indiceGenre(partie.forfait.genre)];
    i.auHasard =
        int(std::count_if(partie.coups.begin(), partie.coups.end(),
                          [&](const CoupJoue &c) { return c.hasard && c.couleur == couleur; }));
    return i;
}

std::string incidentsEnMots(const Incidents &incidents) {
    std::string s;
    if (const int n = incidents.totalForfaits()) {
        s = std::to_string(n) + (n > 1 ? " forfaits (" : " forfait (");
        bool premier = true;
        for (int k = 0; k < NB_GENRES; ++k) {
            if (!incidents.forfaits[k]) continue;
            s += (premier ? "" : ", ") +
                 (k < NB_GENRES - 1 ? motDuForfait(GENRES_COMPTES[k]) : std::string("autres"));
            if (n > 1) s += " " + std::to_string(incidents.forfaits[k]);
            premier = false;
        }
        s += ")";
    }
    if (const int n = incidents.auHasard)
        s += (s.empty() ? "" : ", ") + std::to_string(n) +
             (n > 1 ? " coups au hasard" : " coup au hasard");
    return s;
}

} // namespace arbitre
