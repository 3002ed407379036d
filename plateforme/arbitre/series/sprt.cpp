#include "series/sprt.h"

#include "langue.h"
#include "rapports/elo.h"

#include <cmath>
#include <cstdio>
#include <vector>

namespace arbitre {

namespace {

double scoreDe(double elo) {
    return 1 / (1 + std::pow(10.0, -elo / 400));
}

} // namespace

EtatSprt evaluerSprt(const Pentanomial &p, const Hypotheses &h) {
    EtatSprt b;
    b.bas = std::log(h.beta / (1 - h.alpha));
    b.haut = std::log((1 - h.beta) / h.alpha);
    const double n = double(p.paires());
    if (n == 0) return b;
    // The pair's score as a fraction of its two games: 0, ¼, ½, ¾, 1. Half a pair is added to each
    // outcome so that a run without variance (a player against itself, game for game alike)
    // still has one: the test then ends, in H0, as it should.
    double c[5], total = 0, mu = 0;
    for (int k = 0; k < 5; ++k) {
        c[k] = double(p.n[k]) + 0.5;
        total += c[k];
    }
    for (int k = 0; k < 5; ++k) mu += c[k] / total * (k / 4.0);
    double variance = 0;
    for (int k = 0; k < 5; ++k) variance += c[k] / total * (k / 4.0 - mu) * (k / 4.0 - mu);
    // The log-likelihood ratio of the pair score's mean under the normal approximation (the
    // generalised SPRT): LLR = N (s1 - s0) (2 mu - s0 - s1) / (2 sigma^2), with s the expected
    // score of each hypothesis' Elo and sigma^2 the variance of one pair's score.
    const double s0 = scoreDe(h.elo0), s1 = scoreDe(h.elo1);
    b.llr = n * (s1 - s0) * (2 * mu - s0 - s1) / (2 * variance);
    const double ecart = std::sqrt(variance / n);
    b.elo = eloDepuisScore(mu);
    b.eloBas = eloDepuisScore(mu - 1.96 * ecart);
    b.eloHaut = eloDepuisScore(mu + 1.96 * ecart);
    // The likelihood that the first player is the stronger: P(mean > ½) under the same normal law.
    b.los = probabilitePositive(mu - 0.5, ecart);
    b.decision = b.llr <= b.bas ? -1 : b.llr >= b.haut ? 1 : 0;
    return b;
}

std::string decrireSprt(const Pentanomial &p, const EtatSprt &b) {
    // Elo with its sign, as "%+.1f" writes it, in the reader's decimals.
    const auto elo = [](double x) { return (x > 0 ? "+" : "") + langue::nombre(x, 1); };
    return langue::formater(
        _("LLR %s [%s, %s]; Elo %s [%s, %s]; LOS %s %%; pairs %ld: %ld %ld %ld %ld %ld"),
        langue::nombre(b.llr, 2).c_str(), langue::nombre(b.bas, 2).c_str(),
        langue::nombre(b.haut, 2).c_str(), elo(b.elo).c_str(), elo(b.eloBas).c_str(),
        elo(b.eloHaut).c_str(), langue::nombre(100 * b.los, 1).c_str(), p.paires(), p.n[0], p.n[1],
        p.n[2], p.n[3], p.n[4]);
}

// The settings' words, as the record keeps them: numbers with a dot in every language.
std::string hypothesesEnMots(const Hypotheses &h) {
    char t[128];
    snprintf(t, sizeof t, "elo0 %g, elo1 %g, alpha %g, beta %g", h.elo0, h.elo1, h.alpha, h.beta);
    return t;
}

} // namespace arbitre
