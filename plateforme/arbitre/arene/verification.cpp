/*
 * Hands a version's check unchanged to verifierDepot and passes back its result and message.
 */
#include "arene/verification.h"

#include "arene/depot.h"

namespace arbitre {

std::string verifierVersion(const Joueur &version, const Limites &limites, bool bacASable,
                            std::string &message) {
    return verifierDepot(version, limites, bacASable, message);
}

} // namespace arbitre
