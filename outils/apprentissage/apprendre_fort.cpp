// apprendre_fort: fits the strong player's learned evaluation to the positions donnees_fort wrote.
//
// The evaluation is a weighted sum of features (caracteristiques.h), one weight per feature for
// the open game and one for the end, blended by the phase. A value v, in hundredths of a stack,
// is read as the chance 1 / (1 + exp(-v / K)) that the side to move wins (a draw counting half).
// K is first fitted to the hand-written evaluation, so that the learned one speaks in the same
// units; the weights are then fitted to the results by gradient descent (Adam) on the log-loss,
// from the hand-written weights, and rounded. It writes the weights (poids_appris.inc, which the
// player embeds) and sample positions with the fitted function's values (for the player's tests
// to check that what it embeds is what was fitted), and prints the losses on the validation set.
#include "caracteristiques.h"
#include "echantillon.h"
#include "evaluation_fort.h"

#include <CLI/CLI.hpp>
#include <cmath>
#include <cstdio>
#include <sstream>

namespace {

using apprentissage::Echantillon;
constexpr int N = fort::NB_CARACTERISTIQUES;
constexpr int NB_POIDS = 2 * N; // the open game's, then the end's

struct Exemple {
    int8_t valeur[N];
    uint8_t phase;
    uint8_t prouve;
    float cible; // 1 won, 0.5 drawn, 0 lost
    int32_t manuelle;
};

std::vector<Exemple> preparer(const std::vector<Echantillon> &echantillons) {
    std::vector<Exemple> exemples;
    exemples.reserve(echantillons.size());
    for (const Echantillon &e : echantillons) {
        const fort::Plateau p = apprentissage::versPlateau(e);
        const fort::Caracteristiques c = fort::caracteriser(p);
        Exemple x{};
        for (int i = 0; i < N; ++i) x.valeur[i] = int8_t(c.valeur[i]);
        x.phase = uint8_t(c.phase);
        x.prouve = e.prouve;
        x.cible = float(e.resultat + 1) / 2.0f;
        x.manuelle = fort::evaluerManuelle(p);
        exemples.push_back(x);
    }
    return exemples;
}

// The fitted function, before rounding: what evaluer computes from the same weights.
double valeur(const Exemple &x, const double *poids) {
    const double t = double(x.phase) / fort::PHASE_MAX;
    double v = 0;
    for (int i = 0; i < N; ++i) v += (poids[i] * t + poids[N + i] * (1 - t)) * x.valeur[i];
    return v;
}

double perte(double v, double k, float cible) {
    const double z = v / k;
    // log(1 + exp(-z)) and log(1 + exp(z)), without overflow
    const double lp = z > 0 ? std::log1p(std::exp(-z)) : -z + std::log1p(std::exp(z));
    const double lm = z > 0 ? z + std::log1p(std::exp(-z)) : std::log1p(std::exp(z));
    return cible * lp + (1 - cible) * lm;
}

double pertePoids(const std::vector<Exemple> &xs, const double *poids, double k) {
    double s = 0;
    for (const Exemple &x : xs) s += perte(valeur(x, poids), k, x.cible);
    return xs.empty() ? 0 : s / double(xs.size());
}
double perteManuelle(const std::vector<Exemple> &xs, double k) {
    double s = 0;
    for (const Exemple &x : xs) s += perte(x.manuelle, k, x.cible);
    return xs.empty() ? 0 : s / double(xs.size());
}

// The scale that fits the hand-written evaluation best: golden-section search on log K.
double ajusterEchelle(const std::vector<Exemple> &xs) {
    double a = std::log(10.0), b = std::log(5000.0);
    const double r = (std::sqrt(5.0) - 1) / 2;
    for (int k = 0; k < 60; ++k) {
        const double c = b - r * (b - a), d = a + r * (b - a);
        if (perteManuelle(xs, std::exp(c)) < perteManuelle(xs, std::exp(d)))
            b = d;
        else
            a = c;
    }
    return std::exp((a + b) / 2);
}

void ajusterPoids(const std::vector<Exemple> &xs, double k, int iterations, double pas,
                  double *poids) {
    double m[NB_POIDS] = {}, v[NB_POIDS] = {};
    const double b1 = 0.9, b2 = 0.999;
    for (int it = 1; it <= iterations; ++it) {
        double g[NB_POIDS] = {};
        for (const Exemple &x : xs) {
            const double p = 1 / (1 + std::exp(-valeur(x, poids) / k));
            const double d = (p - x.cible) / k;
            const double t = double(x.phase) / fort::PHASE_MAX;
            for (int i = 0; i < N; ++i) {
                g[i] += d * t * x.valeur[i];
                g[N + i] += d * (1 - t) * x.valeur[i];
            }
        }
        for (int i = 0; i < NB_POIDS; ++i) {
            g[i] /= double(xs.size());
            m[i] = b1 * m[i] + (1 - b1) * g[i];
            v[i] = b2 * v[i] + (1 - b2) * g[i] * g[i];
            const double mh = m[i] / (1 - std::pow(b1, it)), vh = v[i] / (1 - std::pow(b2, it));
            poids[i] -= pas * mh / (std::sqrt(vh) + 1e-12);
        }
        if (it % 100 == 0) fprintf(stderr, "  %d: %.6f\n", it, pertePoids(xs, poids, k));
    }
}

// The share of the proven positions, draws apart, whose value has the sign of their result.
double justesse(const std::vector<Exemple> &xs, const double *poids, bool manuelle) {
    int bons = 0, total = 0;
    for (const Exemple &x : xs) {
        if (!x.prouve || x.cible == 0.5f) continue;
        const double v = manuelle ? x.manuelle : valeur(x, poids);
        ++total;
        bons += (v > 0) == (x.cible > 0.5f);
    }
    return total ? double(bons) / total : 0;
}

std::string cellules(const Echantillon &e) {
    std::string s;
    for (uint8_t c : e.cellules) {
        const int h = c & 7;
        s += h == 0 ? '.' : char((c & 8 ? 'a' : 'A') + h - 1);
    }
    return s;
}

} // namespace

int main(int argc, char **argv) {
    std::string donnees, sortiePoids, sortieEchantillons;
    int iterations = 600;
    double pas = 2.0;
    CLI::App app{"Fits the strong player's evaluation to the positions of donnees_fort"};
    app.add_option("--donnees", donnees, "folder of entrainement.bin and validation.bin")
        ->required();
    app.add_option("--poids", sortiePoids, "the weights' file to write (poids_appris.inc)")
        ->required();
    app.add_option("--echantillons", sortieEchantillons,
                   "sample positions with the fitted values, for the player's tests");
    app.add_option("--iterations", iterations, "steps of the descent")
        ->check(CLI::Range(1, 100000));
    app.add_option("--pas", pas, "step of the descent, in hundredths of a stack")
        ->check(CLI::Range(0.001, 100.0));
    CLI11_PARSE(app, argc, argv);

    std::vector<Echantillon> entrainement, validation;
    std::string erreur;
    if (!apprentissage::lireEchantillons(donnees + "/entrainement.bin", entrainement, erreur) ||
        !apprentissage::lireEchantillons(donnees + "/validation.bin", validation, erreur)) {
        fprintf(stderr, "apprendre_fort: %s\n", erreur.c_str());
        return 1;
    }
    if (entrainement.empty() || validation.empty()) {
        fprintf(stderr, "apprendre_fort: no position to learn from in %s\n", donnees.c_str());
        return 1;
    }
    const std::vector<Exemple> xs = preparer(entrainement), vs = preparer(validation);

    const double k = ajusterEchelle(xs);
    double poids[NB_POIDS];
    // From the hand-written weights: a five is a settled stack and half a stack more, a pair of
    // one side's own as good as a settled stack; what the hand-written evaluation ignores, 0.
    {
        const fort::Poids &m = fort::POIDS;
        double depart[N] = {};
        depart[fort::REGLEES] = m.reglee;
        depart[fort::CINQ] = m.reglee + m.cinq;
        depart[fort::PAIRES] = m.reglee;
        depart[fort::MIXTES] = m.mixte;
        for (int h = fort::HAUTEUR_1; h <= fort::HAUTEUR_4; ++h) depart[h] = m.vivante;
        depart[fort::TRAIT] = m.trait;
        for (int i = 0; i < N; ++i) poids[i] = poids[N + i] = depart[i];
    }
    ajusterPoids(xs, k, iterations, pas, poids);
    double arrondis[NB_POIDS];
    for (int i = 0; i < NB_POIDS; ++i) arrondis[i] = std::round(poids[i]);

    printf("%zu positions for training, %zu for validation; scale %.1f\n", xs.size(), vs.size(), k);
    printf("validation log-loss: hand-written %.5f, learned %.5f (rounded %.5f)\n",
           perteManuelle(vs, k), pertePoids(vs, poids, k), pertePoids(vs, arrondis, k));
    printf("proven positions given the right side: hand-written %.4f, learned %.4f\n",
           justesse(vs, arrondis, true), justesse(vs, arrondis, false));

    std::ostringstream texte;
    texte << "// The learned evaluation's weights, in hundredths of a stack (caracteristiques.h), "
             "for the open\n// game then for the end, written by apprendre_fort from "
          << xs.size() << " positions.\n";
    for (int partie = 0; partie < 2; ++partie) {
        texte << (partie == 0 ? "{{" : " {");
        for (int i = 0; i < N; ++i) texte << (i ? ", " : "") << arrondis[partie * N + i];
        texte << (partie == 0 ? "},\n" : "}}\n");
    }
    std::vector<apprentissage::Fichier> fichiers{{sortiePoids, texte.str()}};

    if (!sortieEchantillons.empty()) {
        std::ostringstream s;
        s << "// Positions of the validation set, each with the value of the fitted function "
             "(rounded weights),\n// written by apprendre_fort: {cells, side to move, value}.\n";
        const size_t intervalle = validation.size() / 16 + 1;
        for (size_t i = 0; i < validation.size(); i += intervalle) {
            const double v = valeur(vs[i], arrondis);
            char ligne[160];
            snprintf(ligne, sizeof ligne, "{\"%s\", %d, %.3f},\n", cellules(validation[i]).c_str(),
                     validation[i].tour, v);
            s << ligne;
        }
        fichiers.push_back({sortieEchantillons, s.str()});
    }
    if (!apprentissage::ecrireEnsemble(fichiers, erreur)) {
        fprintf(stderr, "apprendre_fort: %s\n", erreur.c_str());
        return 1;
    }
    return 0;
}
