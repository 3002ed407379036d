// The arena's ratings: fitted on every game of its database (rapports/notation.h) and kept in
// its table `notes`, where the page reads them. A fit depends only on the games, never on the
// order they arrived in, so ratings kept and ratings fitted again from the records agree.
#pragma once

#include "arene/base.h"
#include "rapports/notation.h"

#include <cstdint>
#include <map>

namespace arbitre {

// Fits the ratings of every version on the games of the database and keeps them.
Erreur recalculerNotes(Base &base);

// The ratings kept, by version id.
Erreur lireNotes(Base &base, std::map<int64_t, Note> &notes);

} // namespace arbitre
