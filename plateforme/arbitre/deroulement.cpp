#include "deroulement.h"

#include "enregistrement.h"

#include <cstdio>

namespace arbitre {

namespace {

bool estLegal(const Position &position, const Coup &c) {
    const ListeCoups l = getCoupsLegaux(position);
    for (int k = 0; k < l.nombre; ++k)
        if (l.coups[k].origine == c.origine && l.coups[k].destination == c.destination) return true;
    return false;
}

} // namespace

bool charger(const std::string &fichier, int n, Deroulement &d) {
    std::vector<std::string> lignes;
    std::string erreur;
    if (!lireLignes(fichier, lignes, erreur)) {
        fprintf(stderr, "arbitre : %s\n", erreur.c_str());
        return false;
    }
    if (lignes.empty() || n < 0 || n > int(lignes.size())) {
        fprintf(stderr, "arbitre : %s contient %zu partie(s), pas de partie %d\n", fichier.c_str(),
                lignes.size(), n);
        return false;
    }
    d.numero = n == 0 ? int(lignes.size()) : n;
    Partie &p = d.partie;
    if (!depuisJson(lignes[size_t(d.numero - 1)], p, erreur)) {
        fprintf(stderr, "arbitre : %s, partie %d : enregistrement invalide : %s\n", fichier.c_str(),
                d.numero, erreur.c_str());
        return false;
    }
    Position position = p.depart;
    for (const Coup &c : p.ouverture) {
        if (!estLegal(position, c)) {
            fprintf(stderr, "arbitre : partie %d : coup d'ouverture %d -> %d illégal\n", d.numero,
                    c.origine, c.destination);
            return false;
        }
        position = jouerCoup(position, c.origine, c.destination);
    }
    d.positions.push_back(position);
    int numeroCoup = 0;
    for (const CoupJoue &c : p.coups) {
        ++numeroCoup;
        if (!estLegal(position, c.coup) || position.tour != c.couleur) {
            fprintf(stderr, "arbitre : partie %d : coup %d (%d -> %d) illégal\n", d.numero,
                    numeroCoup, c.coup.origine, c.coup.destination);
            return false;
        }
        position = jouerCoup(position, c.coup.origine, c.coup.destination);
        d.positions.push_back(position);
    }
    return true;
}

} // namespace arbitre
