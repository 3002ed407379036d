// The variables the referee gives every local player beside its own: where its connection is
// (VASKOR_ARBITRE_FD, the only way an interpreter is told), and where the kits for Python and
// JavaScript lie (PYTHONPATH, NODE_PATH, after the player's own folders), so that a script
// imports the kit without a copy of it beside it.
#pragma once

#include "sieges/lancement.h"

#include <map>
#include <string>
#include <vector>

namespace arbitre {

inline constexpr int FD_ARBITRE = 3; // the descriptor of a local player's connection

// The kits' folders that exist, beside the referee's program as built or installed
// (share/vaskor/python, share/vaskor/javascript): what a sandbox shows read-only.
std::vector<std::string> dossiersDesKits();

// The messages' catalogues beside the referee's program as built or installed (share/locale,
// which holds vaskor's): the folder the host in a player reads its language from, as the referee
// does; "" when there is none there.
std::string dossierDesCatalogues();

// The player's variables: its own, then the referee's (a module path that it sets itself comes
// first). heriter: outside a sandbox, a module path of the referee's environment comes first
// when the player sets none.
std::map<std::string, std::string> variablesDuJoueur(const Lancement &l, bool heriter);

} // namespace arbitre
