/*
 * Turns one recorded game into the list of positions it went through. charger picks the game from
 * a file and hands it to derouler, which has the whole game checked before it replays a move.
 */
#include "registres/deroulement.h"

#include "langue.h"
#include "partie/regles.h"
#include "registres/registre.h"

namespace arbitre {

Erreur charger(const std::string &fichier, int n, Deroulement &d) {
    std::vector<Partie> parties;
    if (Erreur e = lireParties(fichier, parties)) return e;
    if (parties.empty() || n < 0 || n > int(parties.size()))
        return echec(
            langue::formater(langue::pluriel("%s holds %d game, not game %d",
                                             "%s holds %d games, not game %d", parties.size()),
                             fichier.c_str(), int(parties.size()), n));
    // With 5 games, n = 0 gives numero 5, found at parties[4].
    const int numero = n == 0 ? int(parties.size()) : n;
    return derouler(parties[size_t(numero - 1)], numero, d);
}

Erreur derouler(const Partie &partieJouee, int numero, Deroulement &d) {
    if (const Erreur e = verifierPartie(partieJouee))
        return echec(langue::formater(_("game %d: %s"), numero, e.raison.c_str()));
    // d is written only once the game has passed the check, so an error leaves it as it was.
    d = Deroulement{partieJouee, numero, {}};
    Position position = apresOuverture(d.partie.depart, d.partie.ouverture);
    d.positions.push_back(position);
    for (const CoupJoue &c : d.partie.coups) {
        position = jouerCoup(position, c.coup.origine, c.coup.destination);
        d.positions.push_back(position);
    }
    return {};
}

} // namespace arbitre
