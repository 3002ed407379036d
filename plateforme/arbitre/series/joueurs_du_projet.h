// The computer players of the project, as this build knows them: their names, separated by blanks.
// A tournament run without players names those that are missing from the referee's folder.
#pragma once

namespace arbitre {

const char *joueursDuProjet();

} // namespace arbitre
