// A gauntlet inside the arena: one candidate version against a fixed set of versions, pairing
// after pairing, with today's sequential test deciding when to stop. While a gauntlet runs, the
// arena plays its games only; its verdict (H1: the candidate is elo1 stronger than the set, H0:
// elo0) is kept with it, for the candidate's page, and the league goes on.
#pragma once

#include "arene/base.h"
#include "series/sprt.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace arbitre {

struct Gauntlet {
    int64_t id = 0;
    int64_t candidat = 0;
    std::vector<int64_t> adversaires; // versions
    Hypotheses hypotheses;
    std::string verdict; // empty while it runs; "H0", "H1", or "abandonne" (nobody to play)
    double llr = 0;
};

// A gauntlet of `candidat` against `adversaires`, each a version's name ("alice@2") or a
// player's (its last version not refused).
Erreur creerGauntlet(Base &base, const std::string &candidat,
                     const std::vector<std::string> &adversaires, const Hypotheses &hypotheses,
                     Gauntlet &gauntlet);

// The gauntlet that runs, if any (the oldest without a verdict).
Erreur gauntletEnCours(Base &base, std::optional<Gauntlet> &gauntlet);

// Games the candidate played against each of the set, in the set's order.
Erreur partiesContre(Base &base, const Gauntlet &g, std::vector<int> &parties);

// Tests the gauntlet on its games so far (read from the arena's records), keeps the ratio and,
// once the test concludes, the verdict; ligne receives the test's line in words.
Erreur jugerGauntlet(Base &base, const std::string &dossier, Gauntlet &g, std::string &ligne);

} // namespace arbitre
