#include "commun/erreur.h"

#include <cstdio>

namespace arbitre {

void avertir(const std::string &texte) {
    fprintf(stderr, "arbitre : %s\n", texte.c_str());
}

} // namespace arbitre
