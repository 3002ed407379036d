/*
 * Tallies one player's forfeits and random moves and puts them into words. A tally is taken per
 * game and colour, tallies are summed with +=, and the sum is rendered as a phrase. The forfeit
 * columns follow the order of GENRES_COMPTES, with one last column for the other kinds, and both
 * counting and wording rely on that order.
 */
#include "rapports/incidents.h"

#include "langue.h"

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
    // NB_GENRES must stay one more than the entries of GENRES_COMPTES, which is indexed up to that
    // bound here and in incidentsEnMots.
    for (int k = 0; k < NB_GENRES - 1; ++k)
        if (genre == GENRES_COMPTES[k]) return k;
    // AUCUN ends up here too, so the caller must first know that there was a forfeit.
    return NB_GENRES - 1;
}

Incidents incidentsDe(const Partie &partie, uint8_t couleur) {
    Incidents i;
    // A game without forfeit carries VIDE as its colour, so couleur must be JAUNE or ROUGE: VIDE
    // would count a forfeit that never happened.
    if (partie.forfait.couleur == couleur) ++i.forfaits[indiceGenre(partie.forfait.genre)];
    i.auHasard =
        int(std::count_if(partie.coups.begin(), partie.coups.end(),
                          [&](const CoupJoue &c) { return c.hasard && c.couleur == couleur; }));
    return i;
}

std::string nomDuForfait(GenreForfait genre) {
    switch (genre) {
    case GenreForfait::REFUS:
        return P_("forfeit", "refusal");
    case GenreForfait::TEMPS:
        return P_("forfeit", "time");
    case GenreForfait::BLOQUE:
        return P_("forfeit", "stuck");
    case GenreForfait::PROTOCOLE:
        return P_("forfeit", "protocol");
    case GenreForfait::CONNEXION:
        return P_("forfeit", "connection");
    case GenreForfait::PLANTAGE:
        return P_("forfeit", "crash");
    case GenreForfait::MEMOIRE:
        return P_("forfeit", "memory");
    case GenreForfait::PROCESSEUR:
        return P_("forfeit", "processor");
    case GenreForfait::FICHIER:
        return P_("forfeit", "file");
    case GenreForfait::ABANDON:
        return P_("forfeit", "resignation");
    case GenreForfait::LANCEMENT:
        return P_("forfeit", "launch");
    case GenreForfait::AUCUN:
    case GenreForfait::AUTRE:
        break;
    }
    return "";
}

std::string incidentsEnMots(const Incidents &incidents) {
    std::string s;
    if (const int n = incidents.totalForfaits()) {
        // The kinds, with each one's count when there are several forfeits.
        std::string genres;
        for (int k = 0; k < NB_GENRES; ++k) {
            if (!incidents.forfaits[k]) continue;
            // The last column has no entry in GENRES_COMPTES, hence its own word.
            const std::string mot =
                k < NB_GENRES - 1 ? nomDuForfait(GENRES_COMPTES[k]) : P_("forfeit kinds", "others");
            genres += (genres.empty() ? "" : ", ") + mot;
            // Two losses on time and one refusal give "3 forfeits (time 2, refusal 1)"; a single
            // forfeit gives "1 forfeit (time)".
            if (n > 1) genres += " " + std::to_string(incidents.forfaits[k]);
        }
        s = langue::formater(langue::pluriel("%d forfeit (%s)", "%d forfeits (%s)", size_t(n)), n,
                             genres.c_str());
    }
    if (const int n = incidents.auHasard)
        s += (s.empty() ? "" : ", ") +
             langue::formater(langue::pluriel("%d move at random", "%d moves at random", size_t(n)),
                              n);
    return s;
}

} // namespace arbitre
