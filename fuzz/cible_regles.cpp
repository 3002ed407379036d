// Fuzz target for the rules library: every operation on any position, any cell number (those of
// 48 and more included, which the library refuses) and any neighbour table that the library takes
// (each record's count 0 to 8, its cells 0 to 47). Each answer is compared with a plain reference
// written here from the rules.
//
// Input:
//   432 bytes  the neighbour table (banc::lireTopologie)
//    97 bytes  a position as it stands: any heights, tops and colour to move
//   then       operations of 4 bytes each (kind, a, b, c), at most OPERATIONS_MAX of them;
//              a move that is played changes the position for the next operations
#include "banc.h"

#include <cstring>

// The neighbour table that libvaskor binds when it is loaded: this program is its host.
Voisins topologie[NB_COLONNES];

namespace {

constexpr int OPERATIONS_MAX = 256;

int h(const Position &p, uint8_t c) {
    return p.colonnes[c].hauteur;
}

bool voisin(uint8_t o, uint8_t d) {
    const Voisins &v = topologie[o];
    for (int k = 0; k < v.nombre; ++k)
        if (v.cases[k] == d) return true;
    return false;
}

bool permis(uint8_t o, uint8_t d, const Position &p) {
    return o < NB_COLONNES && d < NB_COLONNES && h(p, o) > 0 && h(p, d) > 0 &&
           h(p, o) + h(p, d) <= HAUTEUR_MAX && voisin(o, d);
}

ListeCoups legaux(const Position &p) {
    ListeCoups l;
    std::memset(&l, 0, sizeof l);
    for (int o = 0; o < NB_COLONNES; ++o)
        for (int k = 0; k < topologie[o].nombre; ++k)
            if (permis(uint8_t(o), topologie[o].cases[k], p))
                l.coups[l.nombre++] = Coup{uint8_t(o), topologie[o].cases[k]};
    return l;
}

Position apres(Position p, uint8_t o, uint8_t d) {
    p.colonnes[d] = Colonne{uint8_t(h(p, o) + h(p, d)), p.colonnes[o].sommet};
    p.colonnes[o] = Colonne{0, VIDE};
    p.tour = p.tour == JAUNE ? ROUGE : JAUNE;
    return p;
}

Score score(const Position &p) {
    Score s{};
    for (const Colonne &c : p.colonnes) {
        if (c.hauteur == 0) continue;
        const bool cinq = c.hauteur == HAUTEUR_MAX;
        if (c.sommet == JAUNE) {
            ++s.nbJaunes;
            s.nbJaunes5 += cinq;
        } else {
            ++s.nbRouges;
            s.nbRouges5 += cinq;
        }
    }
    return s;
}

bool memes(const void *a, const void *b, size_t n) {
    return std::memcmp(a, b, n) == 0;
}

void verifierPosition(const Position &p) {
    const ListeCoups l = getCoupsLegaux(p);
    const ListeCoups r = legaux(p);
    VERIFIER(l.nombre == r.nombre, "getCoupsLegaux : %d coups au lieu de %d", l.nombre, r.nombre);
    VERIFIER(memes(&l, &r, sizeof l), "getCoupsLegaux : liste ou queue différente");
    for (int k = 0; k < l.nombre; ++k)
        VERIFIER(estValide(l.coups[k].origine, l.coups[k].destination, p) == 1,
                 "le coup %d -> %d de la liste est refusé par estValide", l.coups[k].origine,
                 l.coups[k].destination);
    const Score s = evaluerScore(p), attendu = score(p);
    VERIFIER(memes(&s, &attendu, sizeof s), "evaluerScore différent");
}

// A count of moves for addCoup and afficherListeCoups: mostly near the ends of the list and
// beyond them, negative ones included.
int32_t nombreDeCoups(uint8_t genre, uint8_t b, uint8_t c) {
    const int32_t n = int32_t(b) | int32_t(c) << 8;
    switch (genre % 4) {
    case 0:
        return n % (MAX_COUPS + 1);
    case 1:
        return MAX_COUPS - 1 + b % 4;
    case 2:
        return -1 - n;
    default:
        return int32_t(uint32_t(n) * 2654435761u);
    }
}

void operation(Position &p, uint8_t genre, uint8_t a, uint8_t b, uint8_t c) {
    switch (genre % 8) {
    case 0:
        VERIFIER(estValide(a, b, p) == permis(a, b, p), "estValide(%d, %d) = %d", a, b,
                 estValide(a, b, p));
        break;
    case 1: {
        const Position q = jouerCoup(p, a, b);
        const Position attendu = permis(a, b, p) ? apres(p, a, b) : p;
        VERIFIER(memes(&q, &attendu, sizeof q), "jouerCoup(%d, %d) : position différente", a, b);
        if (!memes(&q, &p, sizeof q)) {
            p = q;
            verifierPosition(p);
        }
        break;
    }
    case 2: {
        const Voisins v = getVoisins(a);
        Voisins attendu{};
        if (a < NB_COLONNES) attendu = topologie[a];
        VERIFIER(memes(&v, &attendu, sizeof v), "getVoisins(%d) différent", a);
        VERIFIER(nbVoisins(a) == attendu.nombre, "nbVoisins(%d) = %d", a, nbVoisins(a));
        listerVoisins(a);
        break;
    }
    case 3: {
        ListeCoups l = getCoupsLegaux(p);
        l.nombre = nombreDeCoups(a, b, c);
        ListeCoups attendu = l;
        if (attendu.nombre >= 0 && attendu.nombre < MAX_COUPS)
            attendu.coups[attendu.nombre++] = Coup{b, c};
        addCoup(&l, b, c);
        VERIFIER(memes(&l, &attendu, sizeof l), "addCoup sur une liste de %d coups", l.nombre);
        break;
    }
    case 4: {
        ListeCoups l = getCoupsLegaux(p);
        l.nombre = nombreDeCoups(a, b, c);
        afficherListeCoups(l);
        break;
    }
    case 5:
        afficherPosition(p);
        afficherScore(evaluerScore(p));
        break;
    case 6: {
        // This program defines no positionInitiale: the library's own, all zero, is the one.
        const Position initiale = getPositionInitiale(), zero{};
        VERIFIER(memes(&initiale, &zero, sizeof zero), "positionInitiale n'est pas nulle");
        break;
    }
    default: {
        // A move of the list, so that games go deep.
        const ListeCoups l = getCoupsLegaux(p);
        if (l.nombre == 0) break;
        const Coup coup = l.coups[(a | b << 8) % l.nombre];
        p = jouerCoup(p, coup.origine, coup.destination);
        verifierPosition(p);
        break;
    }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *donnees, size_t taille) {
    banc::Lecteur lecteur{donnees, taille};
    banc::lireTopologie(lecteur, topologie);
    Position p;
    lecteur.lire(&p, sizeof p);
    banc::Silence silence; // refusals and listings print
    verifierPosition(p);
    for (int n = 0; n < OPERATIONS_MAX && lecteur.reste() >= 4; ++n) {
        uint8_t o[4];
        lecteur.lire(o, sizeof o);
        operation(p, o[0], o[1], o[2], o[3]);
    }
    return 0;
}
