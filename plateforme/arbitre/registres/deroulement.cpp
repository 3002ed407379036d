#include "registres/deroulement.h"

#include "partie/regles.h"
#include "registres/registre.h"

namespace arbitre {

Erreur charger(const std::string &fichier, int n, Deroulement &d) {
    std::vector<Partie> parties;
    if (Erreur e = lireParties(fichier, parties)) return e;
    if (parties.empty() || n < 0 || n > int(parties.size()))
        return echec(fichier + " contient " + std::to_string(parties.size()) +
                     " partie(s), pas de partie " + std::to_string(n));
    const int numero = n == 0 ? int(parties.size()) : n;
    return derouler(parties[size_t(numero - 1)], numero, d);
}

Erreur derouler(const Partie &partieJouee, int numero, Deroulement &d) {
    if (const Erreur e = verifierPartie(partieJouee))
        return echec("partie " + std::to_string(numero) + " : " + e.raison);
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
