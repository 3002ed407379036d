#include "deroulement.h"

#include "enregistrement.h"

namespace arbitre {

namespace {

bool estLegal(const Position &position, const Coup &c) {
    const ListeCoups l = getCoupsLegaux(position);
    for (int k = 0; k < l.nombre; ++k)
        if (l.coups[k].origine == c.origine && l.coups[k].destination == c.destination) return true;
    return false;
}

} // namespace

Erreur charger(const std::string &fichier, int n, Deroulement &d) {
    std::vector<std::string> lignes;
    if (Erreur e = lireLignes(fichier, lignes)) return e;
    if (lignes.empty() || n < 0 || n > int(lignes.size()))
        return echec(fichier + " contient " + std::to_string(lignes.size()) +
                     " partie(s), pas de partie " + std::to_string(n));
    d.numero = n == 0 ? int(lignes.size()) : n;
    Partie &p = d.partie;
    if (const Erreur e = depuisJson(lignes[size_t(d.numero - 1)], p))
        return echec(fichier + ", partie " + std::to_string(d.numero) +
                     " : enregistrement invalide : " + e.raison);
    const std::string partie = "partie " + std::to_string(d.numero);
    Position position = p.depart;
    for (const Coup &c : p.ouverture) {
        if (!estLegal(position, c))
            return echec(partie + " : coup d'ouverture " + std::to_string(c.origine) + " -> " +
                         std::to_string(c.destination) + " illégal");
        position = jouerCoup(position, c.origine, c.destination);
    }
    d.positions.push_back(position);
    int numeroCoup = 0;
    for (const CoupJoue &c : p.coups) {
        ++numeroCoup;
        if (!estLegal(position, c.coup) || position.tour != c.couleur)
            return echec(partie + " : coup " + std::to_string(numeroCoup) + " (" +
                         std::to_string(c.coup.origine) + " -> " +
                         std::to_string(c.coup.destination) + ") illégal");
        position = jouerCoup(position, c.coup.origine, c.coup.destination);
        d.positions.push_back(position);
    }
    return {};
}

} // namespace arbitre
