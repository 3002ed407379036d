#include "series/calendrier.h"

#include "plateau.h"

#include <algorithm>
#include <random>
#include <set>

namespace arbitre {

namespace {

// What identifies a game in the record file: its players by colour and its opening (its start
// and its moves: openings given as positions have no moves).
std::string cle(const std::string &jaune, const std::string &rouge, const Position &depart,
                const std::vector<Coup> &ouv) {
    return jaune + '\n' + rouge + '\n' + cleOuverture(depart, ouv);
}

} // namespace

std::vector<std::vector<std::pair<size_t, size_t>>> rondesDuTournoi(size_t joueurs) {
    // The circle: the first player stays, the others turn one place a round; facing places pair
    // up. An odd field gets an empty place, and whoever faces it rests that round.
    const size_t n = joueurs + joueurs % 2;
    std::vector<size_t> cercle(n);
    for (size_t k = 0; k < n; ++k) cercle[k] = k;
    std::vector<std::vector<std::pair<size_t, size_t>>> rondes;
    for (size_t r = 0; r + 1 < n; ++r) {
        std::vector<std::pair<size_t, size_t>> ronde;
        for (size_t k = 0; k < n / 2; ++k) {
            const size_t a = cercle[k], b = cercle[n - 1 - k];
            if (a < joueurs && b < joueurs) ronde.push_back({std::min(a, b), std::max(a, b)});
        }
        rondes.push_back(ronde);
        std::rotate(cercle.begin() + 1, cercle.end() - 1, cercle.end());
    }
    return rondes;
}

std::vector<Ouverture> ouverturesTirees(int parties, int plis, uint64_t graine) {
    std::vector<Ouverture> r;
    for (int k = 0; k < parties; ++k)
        r.push_back({plateau::POSITION_DEPART, tirerOuverture(graine, k, plis)});
    return r;
}

std::vector<Ouverture> ouverturesDeSuite(const std::vector<Ouverture> &suite, int parties,
                                         bool melanger, uint64_t graine) {
    std::vector<size_t> ordre(suite.size());
    for (size_t i = 0; i < ordre.size(); ++i) ordre[i] = i;
    if (melanger) {
        // Fisher-Yates written out rather than std::shuffle, whose draws the standard leaves to
        // each library: the same seed gives the same order everywhere. Its own stream, apart
        // from the openings' and the games' draws.
        std::mt19937_64 hasard(graine ^ 0x6f75766572747572u);
        for (size_t i = ordre.size(); i > 1; --i) std::swap(ordre[i - 1], ordre[hasard() % i]);
    }
    std::vector<Ouverture> r;
    for (int k = 0; k < parties && !suite.empty(); ++k)
        r.push_back(suite[ordre[size_t(k) % suite.size()]]);
    return r;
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
                             const std::string &gauntlet, std::vector<Ouverture> ouvertures,
                             int tranche, int tranches) {
    Calendrier c;
    c.ouvertures = std::move(ouvertures);
    const std::vector<std::vector<std::pair<size_t, size_t>>> rondes =
        rondesDuTournoi(joueurs.size());
    int numero = 0;
    for (int k = 0; k < int(c.ouvertures.size()); ++k)
        for (const auto &ronde : rondes)
            for (const auto &[i, j] : ronde) {
                if (!gauntlet.empty() && joueurs[i] != gauntlet && joueurs[j] != gauntlet) continue;
                for (const auto &[jaune, rouge] :
                     {std::pair{joueurs[i], joueurs[j]}, std::pair{joueurs[j], joueurs[i]}}) {
                    if (numero % tranches == tranche - 1)
                        c.rencontres.push_back({numero,
                                                {"", jaune, rouge},
                                                {"", programmes.at(jaune), programmes.at(rouge)},
                                                k});
                    ++numero;
                }
            }
    return c;
}

std::vector<Rencontre> restantes(const Calendrier &calendrier, const std::vector<Partie> &jouees) {
    std::multiset<std::string> faites;
    for (const Partie &p : jouees) faites.insert(cle(p.jaune, p.rouge, p.depart, p.ouverture));
    std::vector<Rencontre> r;
    for (const Rencontre &m : calendrier.rencontres) {
        const Ouverture &o = calendrier.ouvertures[size_t(m.ouverture)];
        auto it = faites.find(cle(m.noms[JAUNE], m.noms[ROUGE], o.depart, o.coups));
        if (it != faites.end())
            faites.erase(it);
        else
            r.push_back(m);
    }
    return r;
}

} // namespace arbitre
