// A colour's word for a person, in the user's language ("yellow", "red"). nomCouleur (texte.h)
// stays the word that records and the pages' data hold.
#pragma once

#include "langue.h"
#include "vaskor.h"

namespace arbitre {

inline const char *motCouleur(uint8_t couleur) {
    return couleur == ROUGE ? P_("colour", "red") : P_("colour", "yellow");
}

} // namespace arbitre
