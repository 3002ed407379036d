/*
 * Packs a game position into a fixed-size record and back, and moves whole lists of such records
 * to and from disk. A list becomes the content of a Fichier through enOctets, ecrireEnsemble puts
 * it in place, and lireEchantillons checks header, size and field ranges before handing the
 * records over. The records travel as raw memory, so their layout and the machine's byte order are
 * part of the file format.
 */
#include "echantillon.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace apprentissage {

namespace {
constexpr char MAGIE[8] = {'V', 'S', 'K', 'F', 'O', 'R', 'T', '1'};
}

Echantillon versEchantillon(const fort::Plateau &p, int8_t resultat, bool prouve) {
    Echantillon e{};
    // Bits 0 to 2 hold the height and bit 3 the colour of the top: a stack of 3 gives 11 with
    // yellow on top, 3 with red.
    for (int c = 0; c < NB_COLONNES; ++c)
        e.cellules[c] = uint8_t(p.hauteur[c] | (p.jaunes & fort::bit(c) ? 8 : 0));
    e.tour = p.tour;
    e.resultat = resultat;
    e.prouve = prouve ? 1 : 0;
    e.plis = uint8_t(fort::bornePlis(p));
    return e;
}

fort::Plateau versPlateau(const Echantillon &e) {
    Position position{};
    position.tour = e.tour == ROUGE ? ROUGE : JAUNE;
    for (int c = 0; c < NB_COLONNES; ++c) {
        const uint8_t h = e.cellules[c] & 7;
        // An empty column keeps its default value, since bit 3 means nothing without a height.
        if (h) position.colonnes[c] = Colonne{h, uint8_t(e.cellules[c] & 8 ? JAUNE : ROUGE)};
    }
    return fort::depuisPosition(position);
}

std::string enOctets(const std::vector<Echantillon> &echantillons) {
    const uint64_t n = echantillons.size();
    std::string octets(MAGIE, sizeof MAGIE);
    octets.append(reinterpret_cast<const char *>(&n), sizeof n);
    octets.append(reinterpret_cast<const char *>(echantillons.data()), n * sizeof(Echantillon));
    return octets;
}

bool ecrireEnsemble(const std::vector<Fichier> &fichiers, std::string &erreur) {
    size_t ecrits = 0;
    for (; ecrits < fichiers.size(); ++ecrits) {
        const Fichier &f = fichiers[ecrits];
        const std::string provisoire = f.nom + ".provisoire";
        FILE *sortie = std::fopen(provisoire.c_str(), "wb");
        if (!sortie) {
            erreur = provisoire + ": " + std::strerror(errno);
            break;
        }
        bool bon =
            f.octets.empty() || std::fwrite(f.octets.data(), f.octets.size(), 1, sortie) == 1;
        // fclose runs even after a failed fwrite, so the handle is released, and its own result
        // counts because buffered bytes may reach the disk only then.
        bon = std::fclose(sortie) == 0 && bon;
        if (!bon) {
            erreur = provisoire + ": " + std::strerror(errno);
            std::remove(provisoire.c_str());
            break;
        }
    }
    if (ecrits < fichiers.size()) {
        for (size_t i = 0; i < ecrits; ++i) std::remove((fichiers[i].nom + ".provisoire").c_str());
        return false;
    }
    for (const Fichier &f : fichiers)
        if (std::rename((f.nom + ".provisoire").c_str(), f.nom.c_str()) != 0) {
            erreur = f.nom + ": " + std::strerror(errno);
            return false;
        }
    return true;
}

bool lireEchantillons(const std::string &fichier, std::vector<Echantillon> &echantillons,
                      std::string &erreur) {
    FILE *f = std::fopen(fichier.c_str(), "rb");
    if (!f) {
        erreur = fichier + ": " + std::strerror(errno);
        return false;
    }
    char magie[sizeof MAGIE];
    uint64_t n = 0;
    // The order matters: n is read only once the kind is right, and it is held below 2^32 before
    // it sizes the vector.
    bool bon = std::fread(magie, sizeof magie, 1, f) == 1 &&
               std::memcmp(magie, MAGIE, sizeof MAGIE) == 0 &&
               std::fread(&n, sizeof n, 1, f) == 1 && n < (uint64_t(1) << 32);
    if (bon) {
        echantillons.resize(n);
        bon = n == 0 || std::fread(echantillons.data(), sizeof(Echantillon), n, f) == n;
        // A byte left after the last announced record means that the header and the content
        // disagree, so the file is refused.
        char reste;
        bon = bon && std::fread(&reste, 1, 1, f) == 0;
    }
    std::fclose(f);
    if (!bon) {
        erreur = fichier + ": not a file of positions written by donnees_fort, or cut short";
        echantillons.clear();
        return false;
    }
    for (const Echantillon &e : echantillons) {
        bool valide = (e.tour == JAUNE || e.tour == ROUGE) && e.resultat >= -1 && e.resultat <= 1 &&
                      e.prouve <= 1;
        // c < 16 refuses any bit set above bit 3, the highest one the format uses.
        for (uint8_t c : e.cellules) valide = valide && (c & 7) <= HAUTEUR_MAX && c < 16;
        if (!valide) {
            erreur = fichier + ": a record holds values no position has";
            echantillons.clear();
            return false;
        }
    }
    return true;
}

} // namespace apprentissage
