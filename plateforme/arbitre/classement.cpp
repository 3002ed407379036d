/*
 * Writes a fixed notice to the given stream, or to standard error with status 1.
 */
#include "classement.h"

namespace arbitre {

void ecrireClassement(FILE *sortie, const std::vector<Partie> &, bool) {
    fprintf(sortie, "classement indisponible\n");
}

int classement(const std::vector<std::string> &, bool) {
    fprintf(stderr, "arbitre : classement indisponible\n");
    return 1;
}

} // namespace arbitre
