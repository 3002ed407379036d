// The gift test without its message, for looking ahead before a random draw. Internal to
// ia_isoleur.
#pragma once

#include "vaskor.h"

namespace isoleur {

[[gnu::visibility("hidden")]] bool estCadeau(int index, const Position &position,
                                             const ListeCoups &coups);

} // namespace isoleur
