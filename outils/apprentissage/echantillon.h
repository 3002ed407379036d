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

// The bytes of a file of records: a header (its kind and the number of records), then the records.
std::string enOctets(const std::vector<Echantillon> &echantillons);

// A file to write: its name and its whole content.
struct Fichier {
    std::string nom, octets;
};
// Writes the files together: each into a temporary file beside it, and only once all are written,
// each renamed over its name; the files that belong together (training and validation, weights and
// the positions that check them) are never left one new and one old. An error (a folder missing, a
// full disk): false, with the reason in `erreur`, the temporary files removed and the old files as
// they were.
bool ecrireEnsemble(const std::vector<Fichier> &fichiers, std::string &erreur);

// Reads a file of records (enOctets); a file of another kind, or cut short, is refused.
bool lireEchantillons(const std::string &fichier, std::vector<Echantillon> &echantillons,
                      std::string &erreur);

} // namespace apprentissage
