#include "rapports/notation.h"

#include "langue.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <tuple>

namespace arbitre {

namespace {

// The fit works in natural units, where P(d) = 1 / (1 + e^-d): one Elo is ln(10) / 400 of them.
const double PAR_ELO = std::log(10.0) / 400;

// A Newton step under this (in natural units, some 2e-5 Elo) leaves an error of its square: the
// fit stops after taking it.
constexpr double PAS_FINAL = 1e-7;
// Steps under this are taken whole: the quadratic model is exact there to far below the step.
constexpr double PAS_SUR = 1e-3;
constexpr int ITERATIONS_MAX = 200;

// One pair of versions, a < b, with the points each side took and the games between them.
struct Compte {
    int a, b;
    double pointsA, pointsB, parties;
};

void verifierVersion(size_t n, long v) {
    if (v < 0 || size_t(v) >= n)
        throw std::invalid_argument(
            langue::formater(_("ratings: version %ld outside 0..%ld"), v, long(n) - 1));
}

// The pairs checked, each read with a < b, summed per pair in one order whatever order they came
// in, and turned into points: a draw is half a point to each side.
std::vector<Compte> sommer(size_t n, const std::vector<ResultatPaire> &paires) {
    std::vector<ResultatPaire> lues;
    lues.reserve(paires.size());
    for (ResultatPaire p : paires) {
        verifierVersion(n, p.a);
        verifierVersion(n, p.b);
        for (double c : {p.gainsA, p.nulles, p.gainsB})
            if (!std::isfinite(c) || c < 0)
                throw std::invalid_argument(
                    langue::formater(_("ratings: invalid count (%s) between versions %d and %d"),
                                     std::to_string(c).c_str(), p.a, p.b));
        if (p.a == p.b) continue;
        if (p.a > p.b) {
            std::swap(p.a, p.b);
            std::swap(p.gainsA, p.gainsB);
        }
        lues.push_back(p);
    }
    const auto cle = [](const ResultatPaire &p) {
        return std::tie(p.a, p.b, p.gainsA, p.nulles, p.gainsB);
    };
    std::sort(lues.begin(), lues.end(),
              [&](const ResultatPaire &x, const ResultatPaire &y) { return cle(x) < cle(y); });
    std::vector<ResultatPaire> sommes;
    for (const ResultatPaire &p : lues) {
        if (!sommes.empty() && sommes.back().a == p.a && sommes.back().b == p.b) {
            sommes.back().gainsA += p.gainsA;
            sommes.back().nulles += p.nulles;
            sommes.back().gainsB += p.gainsB;
        } else {
            sommes.push_back(p);
        }
    }
    std::vector<Compte> comptes;
    for (const ResultatPaire &p : sommes) {
        const double parties = p.gainsA + p.nulles + p.gainsB;
        if (parties > 0)
            comptes.push_back(
                {p.a, p.b, p.gainsA + p.nulles / 2, p.gainsB + p.nulles / 2, parties});
    }
    return comptes;
}

// P(d) and log P(d), stable for any d.
double probabilite(double d) {
    return d >= 0 ? 1 / (1 + std::exp(-d)) : std::exp(d) / (1 + std::exp(d));
}
double logProbabilite(double d) {
    return d >= 0 ? -std::log1p(std::exp(-d)) : d - std::log1p(std::exp(d));
}

struct Posterieur {
    const std::vector<Compte> &comptes;
    size_t n;
    double precision; // of the prior, in natural units

    double valeur(const std::vector<double> &t) const {
        double v = 0;
        for (const Compte &c : comptes) {
            const double d = t[size_t(c.a)] - t[size_t(c.b)];
            v += c.pointsA * logProbabilite(d) + c.pointsB * logProbabilite(-d);
        }
        for (double x : t) v -= precision * x * x / 2;
        return v;
    }

    // The gradient and the information (minus the Hessian, n x n by rows) at t. A pair's
    // information is its games times P(d) P(-d), whatever their outcome: observed and expected
    // information are one here.
    void deriver(const std::vector<double> &t, std::vector<double> &g,
                 std::vector<double> &h) const {
        g.assign(n, 0);
        h.assign(n * n, 0);
        for (const Compte &c : comptes) {
            const size_t a = size_t(c.a), b = size_t(c.b);
            const double d = t[a] - t[b], p = probabilite(d), q = probabilite(-d);
            const double pente = c.pointsA * q - c.pointsB * p, poids = c.parties * p * q;
            g[a] += pente;
            g[b] -= pente;
            h[a * n + a] += poids;
            h[b * n + b] += poids;
            h[a * n + b] -= poids;
            h[b * n + a] -= poids;
        }
        for (size_t i = 0; i < n; ++i) {
            g[i] -= precision * t[i];
            h[i * n + i] += precision;
        }
    }
};

// h = L L' in place (lower triangle); h is positive definite, the prior sees to it.
void cholesky(std::vector<double> &h, size_t n) {
    for (size_t j = 0; j < n; ++j) {
        double s = h[j * n + j];
        for (size_t k = 0; k < j; ++k) s -= h[j * n + k] * h[j * n + k];
        const double l = std::sqrt(s);
        h[j * n + j] = l;
        for (size_t i = j + 1; i < n; ++i) {
            double v = h[i * n + j];
            for (size_t k = 0; k < j; ++k) v -= h[i * n + k] * h[j * n + k];
            h[i * n + j] = v / l;
        }
    }
}

// Solves L L' x = b with the factor from cholesky.
std::vector<double> resoudre(const std::vector<double> &l, size_t n, std::vector<double> x) {
    for (size_t i = 0; i < n; ++i) {
        for (size_t k = 0; k < i; ++k) x[i] -= l[i * n + k] * x[k];
        x[i] /= l[i * n + i];
    }
    for (size_t i = n; i-- > 0;) {
        for (size_t k = i + 1; k < n; ++k) x[i] -= l[k * n + i] * x[k];
        x[i] /= l[i * n + i];
    }
    return x;
}

// The diagonal of (L L')^-1 = L^-T L^-1: S_jj is the squared norm of column j of L^-1, which is
// L^-1 e_j, zero above j.
std::vector<double> diagonaleInverse(const std::vector<double> &l, size_t n) {
    std::vector<double> diag(n, 0), y(n);
    for (size_t j = 0; j < n; ++j) {
        for (size_t i = j; i < n; ++i) {
            double v = i == j ? 1 : 0;
            for (size_t k = j; k < i; ++k) v -= l[i * n + k] * y[k];
            y[i] = v / l[i * n + i];
            diag[j] += y[i] * y[i];
        }
    }
    return diag;
}

} // namespace

std::vector<Note> ajusterNotes(size_t n, const std::vector<ResultatPaire> &paires) {
    std::vector<Compte> comptes = sommer(n, paires);
    std::vector<Note> notes(n);
    for (const Compte &c : comptes) {
        notes[size_t(c.a)].parties += int(std::lround(c.parties));
        notes[size_t(c.b)].parties += int(std::lround(c.parties));
        notes[size_t(c.a)].points += c.pointsA;
        notes[size_t(c.b)].points += c.pointsB;
    }
    // Only the versions that played are fitted, numbered in their order: one with no game is
    // tied to nothing, and its rating stays at the prior's centre.
    std::vector<int> rang(n, -1);
    for (const Compte &c : comptes) rang[size_t(c.a)] = rang[size_t(c.b)] = 0;
    size_t m = 0;
    for (int &r : rang)
        if (r == 0) r = int(m++);
    for (Compte &c : comptes) {
        c.a = rang[size_t(c.a)];
        c.b = rang[size_t(c.b)];
    }
    const double ecartAPriori = ECART_A_PRIORI * PAR_ELO;
    const Posterieur post{comptes, m, 1 / (ecartAPriori * ecartAPriori)};

    // Newton's method, each step halved until the posterior rises.
    std::vector<double> t(m, 0), g, h, essai(m);
    double valeur = post.valeur(t);
    for (int iteration = 0; iteration < ITERATIONS_MAX && m > 0; ++iteration) {
        post.deriver(t, g, h);
        cholesky(h, m);
        const std::vector<double> pas = resoudre(h, m, g);
        double plusGrand = 0;
        for (double x : pas) plusGrand = std::max(plusGrand, std::fabs(x));
        double fraction = 1, nouvelle = valeur;
        for (int k = 0; k < 60; ++k, fraction /= 2) {
            for (size_t i = 0; i < m; ++i) essai[i] = t[i] + fraction * pas[i];
            nouvelle = post.valeur(essai);
            if (nouvelle >= valeur || plusGrand * fraction < PAS_SUR) break;
        }
        t.swap(essai);
        valeur = nouvelle;
        if (plusGrand * fraction < PAS_FINAL) break;
    }

    // The covariance at the optimum, seen against the mean of the versions that played: u holds
    // the mean's weights.
    post.deriver(t, g, h);
    cholesky(h, m);
    const std::vector<double> u(m, 1.0 / double(std::max<size_t>(m, 1)));
    const std::vector<double> su = resoudre(h, m, u), diag = diagonaleInverse(h, m);
    double moyenne = 0, usu = 0;
    for (size_t i = 0; i < m; ++i) {
        moyenne += u[i] * t[i];
        usu += u[i] * su[i];
    }
    for (size_t v = 0; v < n; ++v) {
        Note &note = notes[v];
        if (rang[v] < 0) {
            note.ecart = std::sqrt(ecartAPriori * ecartAPriori + usu) / PAR_ELO;
            continue;
        }
        const size_t i = size_t(rang[v]);
        note.elo = (t[i] - moyenne) / PAR_ELO;
        note.ecart = std::sqrt(std::max(0.0, diag[i] - 2 * su[i] + usu)) / PAR_ELO;
    }
    return notes;
}

void ajouterResultat(std::vector<ResultatPaire> &paires, int jaune, int rouge, double scoreJaune) {
    for (int v : {jaune, rouge})
        if (v < 0)
            throw std::invalid_argument(langue::formater(_("ratings: negative version %d"), v));
    if (scoreJaune != 0 && scoreJaune != 0.5 && scoreJaune != 1)
        throw std::invalid_argument(langue::formater(_("ratings: score %s: 1, 0.5 or 0 expected"),
                                                     std::to_string(scoreJaune).c_str()));
    if (jaune == rouge) return;
    const int a = std::min(jaune, rouge), b = std::max(jaune, rouge);
    const double scoreA = a == jaune ? scoreJaune : 1 - scoreJaune;
    auto p = std::lower_bound(paires.begin(), paires.end(), std::pair{a, b},
                              [](const ResultatPaire &r, const std::pair<int, int> &cle) {
                                  return std::pair{r.a, r.b} < cle;
                              });
    if (p == paires.end() || p->a != a || p->b != b) p = paires.insert(p, {a, b, 0, 0, 0});
    (scoreA == 1 ? p->gainsA : scoreA == 0 ? p->gainsB : p->nulles) += 1;
}

} // namespace arbitre
