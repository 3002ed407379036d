// A version's first start, before the arena schedules it: PRETE when it can play, else REFUSEE
// with what went wrong in message.
#pragma once

#include "partie/joueur.h"
#include "sieges/lancement.h"

#include <string>

namespace arbitre {

std::string verifierVersion(const Joueur &version, const Limites &limites, bool bacASable,
                            std::string &message);

} // namespace arbitre
