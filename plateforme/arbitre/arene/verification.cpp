#include "arene/verification.h"

#include "arene/inscriptions.h"

namespace arbitre {

std::string verifierVersion(const Joueur &version, const Limites &, bool, std::string &message) {
    Joueur prepare = version;
    if (Erreur e = preparerJoueur(prepare)) {
        message = e.raison;
        return REFUSEE;
    }
    message.clear();
    return PRETE;
}

} // namespace arbitre
