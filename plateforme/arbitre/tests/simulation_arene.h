// Games between versions of known strength, drawn from a seeded generator, for the ratings' and
// the matchmaking's tests: each game's expected score is the Elo curve of the strengths' gap, and
// some of it comes as draws.
#pragma once

#include "rapports/notation.h"

#include <cmath>
#include <random>
#include <vector>

namespace essais {

struct Jeu {
    int jaune, rouge;
    double scoreJaune;
};

// Yellow's score in one game between strengths fa and fb: the expected score e = P(fa - fb), with
// up to a fifth of the games drawn (fewer when e is near 0 or 1), so that the mean stays e.
inline double jouerUnJeu(double fa, double fb, std::mt19937_64 &alea) {
    const double e = 1 / (1 + std::pow(10.0, -(fa - fb) / 400));
    const double nulles = std::min(0.2, 2 * std::min(e, 1 - e));
    const double u = double(alea() >> 11) * 0x1.0p-53;
    return u < e - nulles / 2 ? 1 : u < e + nulles / 2 ? 0.5 : 0;
}

// `parPaire` games between every two versions, colours alternating.
inline std::vector<Jeu> toutesRondes(const std::vector<double> &forces, int parPaire,
                                     std::mt19937_64 &alea) {
    std::vector<Jeu> jeux;
    for (int k = 0; k < parPaire; ++k)
        for (int a = 0; a < int(forces.size()); ++a)
            for (int b = a + 1; b < int(forces.size()); ++b) {
                const int j = k % 2 ? b : a, r = k % 2 ? a : b;
                jeux.push_back({j, r, jouerUnJeu(forces[size_t(j)], forces[size_t(r)], alea)});
            }
    return jeux;
}

inline std::vector<arbitre::ResultatPaire> sommerJeux(const std::vector<Jeu> &jeux) {
    std::vector<arbitre::ResultatPaire> paires;
    for (const Jeu &j : jeux) arbitre::ajouterResultat(paires, j.jaune, j.rouge, j.scoreJaune);
    return paires;
}

} // namespace essais
