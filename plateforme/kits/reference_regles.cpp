// The rules library's answers on random positions, one JSON line per position, for the kits'
// tests: a kit's own rules must give the same legal moves in the same order, the same position
// after a move (a refused move leaves it unchanged) and the same score.
//
//   reference_regles NOMBRE GRAINE
//
// Each line: {"position": [97 bytes], "coups": [[o, d], ...], "apres": [[o, d, [97 bytes]], ...],
// "score": [nbJaunes, nbJaunes5, nbRouges, nbRouges5]}. "apres" holds up to 6 legal moves and 3
// refused ones (an empty cell, a stack too high, cells that are not neighbours, when the position
// has one). Half the positions come from games played at random from the start, the other half
// are drawn cell by cell, whatever a game could reach.
#include "plateau.h"
#include "vaskor.h"

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

std::string octets(const Position &p) {
    const auto *b = reinterpret_cast<const uint8_t *>(&p);
    std::string r = "[";
    for (size_t k = 0; k < sizeof p; ++k) r += (k ? "," : "") + std::to_string(b[k]);
    return r + "]";
}

Position auHasardDepuisLeDebut(std::mt19937 &hasard) {
    Position p = getPositionInitiale();
    const int coups = int(hasard() % 60);
    for (int k = 0; k < coups; ++k) {
        const ListeCoups l = getCoupsLegaux(p);
        if (l.nombre == 0) break;
        const Coup c = l.coups[hasard() % uint32_t(l.nombre)];
        p = jouerCoup(p, c.origine, c.destination);
    }
    return p;
}

Position auHasardCaseParCase(std::mt19937 &hasard) {
    Position p{};
    p.tour = hasard() % 2 ? JAUNE : ROUGE;
    for (Colonne &c : p.colonnes) {
        c.hauteur = uint8_t(hasard() % 6);
        c.sommet = c.hauteur == 0 ? VIDE : hasard() % 2 ? JAUNE : ROUGE;
    }
    return p;
}

// Moves the library refuses, when the position has them: from an empty cell, onto a stack too
// high, between cells that are not neighbours.
std::vector<Coup> refuses(const Position &p) {
    std::vector<Coup> r;
    bool vide = false, haut = false, loin = false;
    for (uint8_t o = 0; o < NB_COLONNES; ++o)
        for (uint8_t d = 0; d < NB_COLONNES; ++d) {
            const int ho = p.colonnes[o].hauteur, hd = p.colonnes[d].hauteur;
            const Voisins v = getVoisins(o);
            bool voisin = false;
            for (int k = 0; k < v.nombre; ++k) voisin = voisin || v.cases[k] == d;
            if (!vide && ho == 0) vide = true, r.push_back({o, d});
            if (!haut && ho && hd && ho + hd > HAUTEUR_MAX) haut = true, r.push_back({o, d});
            if (!loin && ho && hd && ho + hd <= HAUTEUR_MAX && !voisin)
                loin = true, r.push_back({o, d});
        }
    return r;
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 3) {
        fprintf(stderr, "usage : reference_regles NOMBRE GRAINE\n");
        return 2;
    }
    const long nombre = atol(argv[1]);
    std::mt19937 hasard(uint32_t(strtoul(argv[2], nullptr, 10)));
    // The refusals' messages go to standard output: kept apart from the lines.
    FILE *sortie = fdopen(dup(1), "w");
    if (!sortie || !freopen("/dev/null", "w", stdout)) return 1;
    for (long n = 0; n < nombre; ++n) {
        const Position p = n % 2 ? auHasardCaseParCase(hasard) : auHasardDepuisLeDebut(hasard);
        const ListeCoups l = getCoupsLegaux(p);
        std::string coups, apres;
        for (int k = 0; k < l.nombre; ++k)
            coups += (k ? ",[" : "[") + std::to_string(l.coups[k].origine) + "," +
                     std::to_string(l.coups[k].destination) + "]";
        std::vector<Coup> essais = refuses(p);
        for (int k = 0; k < 6 && l.nombre > 0; ++k)
            essais.push_back(l.coups[hasard() % uint32_t(l.nombre)]);
        for (const Coup &c : essais)
            apres += (apres.empty() ? "[" : ",[") + std::to_string(c.origine) + "," +
                     std::to_string(c.destination) + "," +
                     octets(jouerCoup(p, c.origine, c.destination)) + "]";
        const Score s = evaluerScore(p);
        fprintf(sortie, "{\"position\":%s,\"coups\":[%s],\"apres\":[%s],\"score\":[%d,%d,%d,%d]}\n",
                octets(p).c_str(), coups.c_str(), apres.c_str(), s.nbJaunes, s.nbJaunes5,
                s.nbRouges, s.nbRouges5);
    }
    return fclose(sortie) == 0 ? 0 : 1;
}
