/*
 * Ignores its arguments, says on stderr that no page is available, and returns 1.
 */
#include "page.h"

#include <cstdio>

namespace arbitre {

int ecrirePage(const std::string &, int, const std::string &) {
    fprintf(stderr, "arbitre : la page de partie n'est pas encore disponible\n");
    return 1;
}

} // namespace arbitre
