// The levels of ia_fort (ia_fort --niveau 1..8) as the browser page shows and offers them: a person
// playing against it sees its level beside its name, and may ask for the rematch at another level.
// A program is ia_fort by its command's first word's file name; its level is read from its
// arguments as the player reads them (--niveau N or --niveau=N, the last one given counts), and
// is level 8, the full player, when none is given.
#pragma once

#include <string>
#include <vector>

namespace arbitre {

inline constexpr int NIVEAU_FORT_MIN = 1, NIVEAU_FORT_MAX = 8;

// The level the program plays at with these arguments: 1 to 8. 0 when it is not ia_fort, or when
// its arguments are not what ia_fort accepts (it refuses them itself at its first turn).
int niveauFort(const std::string &programme, const std::vector<std::string> &arguments);

// The arguments with `--niveau niveau` in place of any level given, the others kept in order.
std::vector<std::string> avecNiveau(const std::vector<std::string> &arguments, int niveau);

// The level's name in the user's language ("apprentice"); "" for no level.
const char *nomDuNiveau(int niveau);

// A player's name as the page shows it: "ia_fort, level 3 (apprentice)"; the name alone for 0.
std::string nomAvecNiveau(const std::string &nom, int niveau);

} // namespace arbitre
