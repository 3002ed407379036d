/*
 * Prints a warning as one prefixed line on standard error.
 */
#include "commun/erreur.h"

#include "langue.h"

#include <cstdio>

namespace arbitre {

void avertir(const std::string &texte) {
    fprintf(stderr, _("arbitre: %s\n"), texte.c_str());
}

} // namespace arbitre
