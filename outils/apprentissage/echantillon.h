// The positions the strong player learns from, as the two programs of this folder write and read
// them: fixed-size records after a header, one file for training and one for validation.
#pragma once

#include "plateau_fort.h"

#include <cstdint>
#include <string>
#include <vector>

namespace apprentissage {

struct Echantillon {
    uint8_t cellules[NB_COLONNES]; // the stack's height, plus 8 when its top is yellow
    uint8_t tour;                  // JAUNE or ROUGE
    int8_t resultat;               // for the side to move: +1 won, 0 drawn, -1 lost
    uint8_t prouve;                // 1: the search proved that result from this position
    uint8_t plis;                  // the bound on the moves left (bornePlis)
};
static_assert(sizeof(Echantillon) == NB_COLONNES + 4);

Echantillon versEchantillon(const fort::Plateau &p, int8_t resultat, bool prouve);
fort::Plateau versPlateau(const Echantillon &e);

// Writes the records to `fichier` whole or not at all (a temporary file renamed). An error: false,
// with the reason in `erreur`.
bool ecrireEchantillons(const std::string &fichier, const std::vector<Echantillon> &echantillons,
                        std::string &erreur);
// Reads a file written by ecrireEchantillons; a file of another kind, or cut short, is refused.
bool lireEchantillons(const std::string &fichier, std::vector<Echantillon> &echantillons,
                      std::string &erreur);

} // namespace apprentissage
