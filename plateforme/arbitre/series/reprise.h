// The record file of a series, which is what resumes it: a new file starts with the series'
// settings; an existing one must hold the same, and its games are those already played. The
// file is locked for this referee alone for as long as its Ecriture is open.
#pragma once

#include "partie/modele.h"
#include "partie/ouvertures.h"
#include "registres/registre.h"
#include "series/tournoi.h"

#include <vector>

namespace arbitre {

// Opens o.sortie for appending; parties then holds the games it already has.
Erreur ouvrirRegistre(const OptionsTournoi &o, const Suite &suite, Ecriture &ecriture,
                      std::vector<Partie> &parties);

} // namespace arbitre
