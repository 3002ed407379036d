/*
 * Chooses pairings for a league or a gauntlet and keeps the pair counts that the gauntlet's
 * sequential test reads. For the league, choisirPaire checks the rules, gives the turn to a new
 * version when there is one, and otherwise draws a weighted pair. For the gauntlet, pairesContre
 * sums the counts from the records, ajouterPaire adds one pair to them, and verdictGauntlet turns
 * them into a conclusion. Nothing is kept between calls: the generator belongs to the caller and
 * advances with the draws.
 */
#include "series/appariement.h"

#include "langue.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace arbitre {

namespace {

// A number in [0, 1) from the generator's top 53 bits, the same with every standard library.
double uniforme(std::mt19937_64 &alea) {
    // 53 bits fit a double exactly, so the largest result is 1 - 2^-53; converting all 64 bits
    // could round up to 1.
    return double(alea() >> 11) * 0x1.0p-53;
}

void verifierRegles(const ReglesAppariement &r) {
    // The comparisons are negated so that a NaN is refused too. With plusProches below 1,
    // adversaireProche would take a remainder by zero.
    if (!(r.borneEcart >= 0) || !(r.voisinage > 0) || r.plusProches < 1)
        throw std::invalid_argument(
            _("matchmaking: invalid rules (gap bound >= 0, neighbourhood > 0 and at least one "
              "close opponent expected)"));
}

// The new version with the largest ecart (the first of equals), if any.
const Candidat *plusIncertainDesNouveaux(const std::vector<Candidat> &candidats,
                                         const ReglesAppariement &regles) {
    // Points into candidats, so it holds only while that vector is unchanged; null sends
    // choisirPaire to the weighted draw.
    const Candidat *choisi = nullptr;
    for (const Candidat &c : candidats)
        if (estNouveau(c.note, regles) && (!choisi || c.note.ecart > choisi->note.ecart))
            choisi = &c;
    return choisi;
}

// The new version's opponent: among the established others (all others when none is), one of the
// nearest in rating, drawn.
Paire adversaireProche(const Candidat &nouveau, const std::vector<Candidat> &candidats,
                       const ReglesAppariement &regles, std::mt19937_64 &alea) {
    std::vector<const Candidat *> autres, etablis;
    for (const Candidat &c : candidats) {
        if (c.id == nouveau.id) continue;
        autres.push_back(&c);
        // Judged by ecart alone: a version no longer new because of its number of games, but still
        // above the bound, is left out here.
        if (c.note.ecart <= regles.borneEcart) etablis.push_back(&c);
    }
    std::vector<const Candidat *> &vivier = etablis.empty() ? autres : etablis;
    if (vivier.empty())
        throw std::invalid_argument(_("matchmaking: two distinct versions expected"));
    const auto distance = [&](const Candidat *c) {
        return std::fabs(c->note.elo - nouveau.note.elo);
    };
    // Stable: equally near versions keep the candidates' order.
    std::stable_sort(vivier.begin(), vivier.end(), [&](const Candidat *x, const Candidat *y) {
        return distance(x) < distance(y);
    });
    // Distances of 20, 30, 100 and 400 with plusProches = 3 leave the first three to draw from;
    // with only two in the pool, k is 2, which keeps the index in range.
    const size_t k = std::min(vivier.size(), size_t(regles.plusProches));
    return {nouveau.id, vivier[size_t(alea() % k)]->id};
}

// A pair drawn with the weight of the header; the nearest pair when no weight is positive.
Paire paireTiree(const std::vector<Candidat> &candidats, const ReglesAppariement &regles,
                 std::mt19937_64 &alea) {
    struct Ponderee {
        size_t i, j;
        double poids;
    };
    std::vector<Ponderee> paires;
    double total = 0;
    const Candidat *proche[2] = {nullptr, nullptr};
    double plusPetitEcart = INFINITY;
    for (size_t i = 0; i < candidats.size(); ++i)
        for (size_t j = i + 1; j < candidats.size(); ++j) {
            const Note &a = candidats[i].note, &b = candidats[j].note;
            if (candidats[i].id == candidats[j].id) continue;
            const double ecartElo = a.elo - b.elo;
            // The first distinct pair is taken whatever its distance, so proche[0] stays null only
            // when no two ids differ.
            if (!proche[0] || std::fabs(ecartElo) < plusPetitEcart) {
                plusPetitEcart = std::fabs(ecartElo);
                proche[0] = &candidats[i];
                proche[1] = &candidats[j];
            }
            // Ecarts of 30 and 40 give 900 + 1600 = 2500; at 200 Elo apart with voisinage 200, the
            // factor exp(-0.5) brings that to about 1516.
            const double poids =
                (a.ecart * a.ecart + b.ecart * b.ecart) *
                std::exp(-ecartElo * ecartElo / (2 * regles.voisinage * regles.voisinage));
            // The exponential can underflow to zero, and a single infinite or NaN weight would
            // spoil the total.
            if (poids > 0 && std::isfinite(poids)) {
                paires.push_back({i, j, poids});
                total += poids;
            }
        }
    if (!proche[0]) throw std::invalid_argument(_("matchmaking: two distinct versions expected"));
    // Finite weights can still add up to infinity. Returning here on a zero total also guarantees
    // that paires is not empty below.
    if (!(total > 0) || !std::isfinite(total)) return {proche[0]->id, proche[1]->id};
    // With weights 1, 3 and 4 and a draw of 0.25, u is 2: it passes the first weight, becomes 1,
    // and falls within the second.
    double u = uniforme(alea) * total;
    for (const Ponderee &p : paires) {
        if (u < p.poids) return {candidats[p.i].id, candidats[p.j].id};
        u -= p.poids;
    }
    // Rounding left u past the last weight.
    return {candidats[paires.back().i].id, candidats[paires.back().j].id};
}

} // namespace

bool estNouveau(const Note &note, const ReglesAppariement &regles) {
    return note.ecart > regles.borneEcart && note.parties < regles.partiesNouveau;
}

std::optional<Paire> choisirPaire(const std::vector<Candidat> &candidats,
                                  const ReglesAppariement &regles, std::mt19937_64 &alea) {
    // Comes before the size test, so invalid rules throw even when there is nobody to pair.
    verifierRegles(regles);
    if (candidats.size() < 2) return std::nullopt;
    if (const Candidat *nouveau = plusIncertainDesNouveaux(candidats, regles))
        return adversaireProche(*nouveau, candidats, regles, alea);
    return paireTiree(candidats, regles, alea);
}

Paire paireDeGauntlet(int candidat, const std::vector<int> &adversaires,
                      const std::vector<int> &partiesContre) {
    if (adversaires.size() != partiesContre.size())
        throw std::invalid_argument(
            langue::formater(_("gauntlet: %zu opponents but %zu counts of games"),
                             adversaires.size(), partiesContre.size()));
    // An index that starts empty, not at 0: the first entry may be the candidate itself, whose
    // count must not be the one to beat.
    std::optional<size_t> choisi;
    for (size_t i = 0; i < adversaires.size(); ++i)
        if (adversaires[i] != candidat && (!choisi || partiesContre[i] < partiesContre[*choisi]))
            choisi = i;
    if (!choisi)
        throw std::invalid_argument(
            langue::formater(_("gauntlet: no opponent for version %d"), candidat));
    return {candidat, adversaires[*choisi]};
}

VerdictGauntlet verdictGauntlet(const Hypotheses &h, const Pentanomial &paires) {
    VerdictGauntlet v;
    v.etat = evaluerSprt(paires, h);
    v.conclusion = v.etat.decision > 0   ? Conclusion::h1Acceptee
                   : v.etat.decision < 0 ? Conclusion::h0Acceptee
                                         : Conclusion::continuer;
    return v;
}

Pentanomial pairesContre(const std::vector<Partie> &parties, const std::string &candidat,
                         const std::vector<std::string> &adversaires) {
    Pentanomial somme;
    for (const std::string &adversaire : adversaires) {
        // Names are expected once each, since a repeated one would have its pairs added again.
        if (adversaire == candidat) continue;
        const Pentanomial p = compterPaires(parties, candidat, adversaire);
        for (int k = 0; k < 5; ++k) somme.n[k] += p.n[k];
    }
    return somme;
}

void ajouterPaire(Pentanomial &paires, double points) {
    const double demis = points * 2;
    // Tested before the conversion to int, which is undefined for a NaN or a value out of range,
    // and which gives the index: 1.5 points make 3 halves, hence n[3].
    if (!(demis >= 0 && demis <= 4 && demis == std::floor(demis)))
        throw std::invalid_argument(
            langue::formater(_("gauntlet: %s points for a pair: 0, 0.5, 1, 1.5 or 2 expected"),
                             std::to_string(points).c_str()));
    ++paires.n[int(demis)];
}

} // namespace arbitre
