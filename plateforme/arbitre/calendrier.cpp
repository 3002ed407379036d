/*
 * Builds a tournament's list of games from a seed and the players' names, then drops those already
 * played. etablirCalendrier draws the openings with tirerOuverture and numbers the games;
 * restantes matches them with recorded games by a text key. Nothing is kept between calls: a rerun
 * recognises its earlier games because the same seed and ply count draw the same openings.
 */
#include "calendrier.h"

#include "plateau.h"

#include <random>
#include <set>

namespace arbitre {

namespace {

// What identifies a game in the record file: its players by colour and its opening.
std::string cle(const std::string &jaune, const std::string &rouge, const std::vector<Coup> &ouv) {
    std::string k = jaune + '\n' + rouge + '\n';
    for (const Coup &c : ouv)
        k += std::to_string(c.origine) + '-' + std::to_string(c.destination) + ' ';
    return k;
}

} // namespace

std::vector<Coup> tirerOuverture(uint64_t graine, int numero, int plis) {
    std::mt19937_64 hasard(graine * 1000003u + uint64_t(numero));
    std::vector<Coup> coups;
    Position p = plateau::POSITION_DEPART;
    for (int i = 0; i < plis; ++i) {
        const ListeCoups l = getCoupsLegaux(p);
        // A position without legal moves ends the opening early, which also avoids a modulo by
        // zero below.
        if (l.nombre == 0) break;
        const Coup c = l.coups[hasard() % uint64_t(l.nombre)];
        coups.push_back(c);
        p = jouerCoup(p, c.origine, c.destination);
    }
    return coups;
}

uint64_t graineDePartie(uint64_t graine, int numero) {
    // The openings' own seed, mixed (one step of splitmix64): game k's random moves would
    // otherwise repeat opening k's draws.
    uint64_t z = graine * 1000003u + uint64_t(numero) + 0x9e3779b97f4a7c15u;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9u;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebu;
    return z ^ (z >> 31);
}

Calendrier etablirCalendrier(const std::vector<std::string> &joueurs,
                             const std::map<std::string, std::string> &programmes,
                             const std::string &gauntlet, int parties, int plis, uint64_t graine,
                             int tranche, int tranches) {
    Calendrier c;
    // Every share draws all the openings, so a game's opening number indexes this list directly.
    for (int k = 0; k < parties; ++k) c.ouvertures.push_back(tirerOuverture(graine, k, plis));
    int numero = 0;
    for (size_t i = 0; i < joueurs.size(); ++i)
        for (size_t j = i + 1; j < joueurs.size(); ++j) {
            if (!gauntlet.empty() && joueurs[i] != gauntlet && joueurs[j] != gauntlet) continue;
            for (int k = 0; k < parties; ++k)
                for (const auto &[jaune, rouge] :
                     {std::pair{joueurs[i], joueurs[j]}, std::pair{joueurs[j], joueurs[i]}}) {
                    // Shares count from 1: with tranches 3, tranche 2 keeps games 1, 4, 7.
                    // tranches must not be 0.
                    if (numero % tranches == tranche - 1)
                        c.rencontres.push_back({numero,
                                                {"", jaune, rouge},
                                                {"", programmes.at(jaune), programmes.at(rouge)},
                                                k});
                    // Counts the other shares' games too, so a game has the same number whichever
                    // share plays it.
                    ++numero;
                }
        }
    return c;
}

std::vector<Rencontre> restantes(const Calendrier &calendrier, const std::vector<Partie> &jouees) {
    // A multiset, since two short openings can coincide and give equal keys: each record then
    // cancels one game, not both.
    std::multiset<std::string> faites;
    for (const Partie &p : jouees) faites.insert(cle(p.jaune, p.rouge, p.ouverture));
    std::vector<Rencontre> r;
    for (const Rencontre &m : calendrier.rencontres) {
        auto it = faites.find(
            cle(m.noms[JAUNE], m.noms[ROUGE], calendrier.ouvertures[size_t(m.ouverture)]));
        if (it != faites.end())
            faites.erase(it);
        else
            r.push_back(m);
    }
    return r;
}

} // namespace arbitre
