/*
 * Replays a recorded game from its starting position and checks each move against the legal ones,
 * so that a record that does not hold together is refused with the move at fault. charger picks
 * one game of a file and hands it to derouler, which fills d.
 */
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
    std::vector<Partie> parties;
    if (Erreur e = lireParties(fichier, parties)) return e;
    if (parties.empty() || n < 0 || n > int(parties.size()))
        return echec(fichier + " contient " + std::to_string(parties.size()) +
                     " partie(s), pas de partie " + std::to_string(n));
    // Games are numbered from 1 and 0 asks for the last: of 5 games, n = 0 gives number 5, at
    // index 4.
    const int numero = n == 0 ? int(parties.size()) : n;
    return derouler(parties[size_t(numero - 1)], numero, d);
}

Erreur derouler(const Partie &partieJouee, int numero, Deroulement &d) {
    d = Deroulement{partieJouee, numero, {}};
    const Partie &p = d.partie;
    const std::string partie = "partie " + std::to_string(d.numero);
    Position position = p.depart;
    for (const Coup &c : p.ouverture) {
        if (!estLegal(position, c))
            return echec(partie + " : coup d'ouverture " + std::to_string(c.origine) + " -> " +
                         std::to_string(c.destination) + " illégal");
        position = jouerCoup(position, c.origine, c.destination);
    }
    // The first entry is the board after the opening, so 10 moves give 11 positions and
    // positions[k] is the board after k moves.
    d.positions.push_back(position);
    int numeroCoup = 0;
    for (const CoupJoue &c : p.coups) {
        ++numeroCoup;
        // The recorded colour must also be the one whose turn it is.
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
