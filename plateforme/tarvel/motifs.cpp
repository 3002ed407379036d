// The three patterns. Their scores share one scale, since the player plays the pattern whose best
// cell scores highest: about ten points for a stack settled in the player's colour, thirty for a
// completed five, a few points for a merely useful move, and -1 or -2 for a move the pattern
// advises against (the player then plays at random).
#include "cellule.h"
#include "tarvel.h"

#include <algorithm>
#include <cstring>

using tarvel::meilleurCoup;

namespace {

constexpr int32_t ALEA_VALEURS = 4; // Random scores 0 to 3: below any useful move of the others
constexpr int32_t CINQ = 30;
constexpr int32_t PRISE = 5;
constexpr int32_t CADEAU = -1;
constexpr int32_t HORS_MOTIF = -2;
constexpr int32_t PAR_PILE_REGLEE = 10;

uint32_t hacher(const Position &position, uint8_t cellule) {
    unsigned char octets[sizeof(Position) + 1];
    std::memcpy(octets, &position, sizeof(Position));
    octets[sizeof(Position)] = cellule;
    uint32_t h = 2166136261u; // FNV-1a, then a final mix so that the low bits vary too
    for (unsigned char o : octets) h = (h ^ o) * 16777619u;
    h ^= h >> 16;
    h *= 0x85ebca6bu;
    h ^= h >> 13;
    h *= 0xc2b2ae35u;
    return h ^ (h >> 16);
}

// Whether, after the move, the opponent could put one of their stacks on the new stack and
// complete a five in their colour.
bool offreUnCinq(const Position &apres, uint8_t couleur, uint8_t cellule) {
    const ListeCoups legaux = getCoupsLegaux(apres);
    for (int32_t k = 0; k < legaux.nombre; ++k) {
        const Coup c = legaux.coups[k];
        const Colonne dessus = apres.colonnes[c.origine];
        if (c.destination == cellule && dessus.sommet != couleur &&
            dessus.hauteur + apres.colonnes[cellule].hauteur == HAUTEUR_MAX)
            return true;
    }
    return false;
}

int32_t noterChateau(const PatternContext &contexte, Coup coup) {
    const Position &avant = contexte.position;
    const Colonne origine = avant.colonnes[coup.origine];
    const Colonne destination = avant.colonnes[coup.destination];
    if (origine.sommet != contexte.color) return HORS_MOTIF;
    const int hauteur = origine.hauteur + destination.hauteur;
    if (hauteur == HAUTEUR_MAX) return CINQ;
    const Position apres = jouerCoup(avant, coup.origine, coup.destination);
    if (offreUnCinq(apres, contexte.color, coup.destination)) return CADEAU;
    return hauteur + (destination.sommet != contexte.color ? PRISE : 0);
}

int32_t noterSolitude(const PatternContext &contexte, Coup coup) {
    const Position &avant = contexte.position;
    const Position apres = jouerCoup(avant, coup.origine, coup.destination);
    const tarvel::Reglees deja = tarvel::reglees(avant, getCoupsLegaux(avant));
    const tarvel::Reglees ensuite = tarvel::reglees(apres, getCoupsLegaux(apres));
    int32_t bilan = 0;
    for (int c = 0; c < NB_COLONNES; ++c) {
        if (!ensuite.cases[c] || deja.cases[c]) continue;
        bilan += apres.colonnes[c].sommet == contexte.color ? 1 : -1;
    }
    return std::max(HORS_MOTIF, bilan * PAR_PILE_REGLEE);
}

} // namespace

// Random: a score of 0 to 3 and one of the cell's legal moves, both read from a hash of the
// position and the cell. It looks random but answers the same for the same position and cell,
// and it never touches the process's random generator, whose draws belong to the player.
ScoredMove scoreMakerRandom(PatternContext *context, StackInfo info) {
    ScoredMove resultat{{info.cell, info.cell}, {}, TARVEL_HORS_JEU};
    if (context == nullptr || info.cell >= NB_COLONNES) return resultat;
    const ListeCoups legaux = getCoupsLegaux(context->position);
    int32_t nombre = 0;
    for (int32_t k = 0; k < legaux.nombre; ++k)
        nombre += tarvel::touche(legaux.coups[k], info.cell);
    if (nombre == 0) return resultat;
    const uint32_t h = hacher(context->position, info.cell);
    int32_t rang = int32_t((h / ALEA_VALEURS) % uint32_t(nombre));
    for (int32_t k = 0; k < legaux.nombre; ++k) {
        if (!tarvel::touche(legaux.coups[k], info.cell) || rang-- > 0) continue;
        return ScoredMove{legaux.coups[k], {}, int32_t(h % ALEA_VALEURS)};
    }
    return resultat;
}

// Castle: build tall stacks topped by the player's colour. Of the cell's legal moves, one that
// completes a five in the player's colour scores 30, above all; one that lets the opponent then
// put a stack of theirs on the new stack and complete a five scores -1; any other move that tops
// the new stack with the player's colour scores its height, plus 5 when it covers an opponent's
// stack; a move that tops it with the opponent's colour scores -2. The cell proposes its best move.
ScoredMove scoreMakerCastle(PatternContext *context, StackInfo info) {
    if (context == nullptr) return ScoredMove{{info.cell, info.cell}, {}, TARVEL_HORS_JEU};
    return meilleurCoup(*context, info, noterChateau);
}

// Deadly: leave stacks of the player's colour with no live neighbour, so that no move can ever
// take or cover them and they are won for good; take away the last neighbours of an opponent's
// stack only by covering it, never by leaving it alone in the opponent's colour. A legal move of
// the cell scores 10 for each stack that it leaves settled in the player's colour, less 10 for each
// one that it leaves settled in the opponent's, and never less than -2. The cell proposes its best
// move.
ScoredMove scoreMakerDeadlyLoneliness(PatternContext *context, StackInfo info) {
    if (context == nullptr) return ScoredMove{{info.cell, info.cell}, {}, TARVEL_HORS_JEU};
    return meilleurCoup(*context, info, noterSolitude);
}
