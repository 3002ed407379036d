// ia_prudent: a cautious player in four phases. It first studies every move, warning of moves
// whose destination may lead to danger or be useless and marking them; then it completes an own
// stack of five unless a mark forbids it; then it merges small opponent stacks away from the
// danger marks; last it draws moves at random until one is acceptable. It finds the cells next to
// a cell x in the move list itself, as the destinations of the moves from x: it asks the rules
// library nothing.
#include "affichage.h"
#include "cascade.h"
#include "tirage.h"
#include "tour.h"
#include "vaskor.h"

#include <cstdio>
#include <cstdlib>

namespace {

using commun::AUCUN;
using commun::Tour;

// A marked move, or none. A move touches a mark when it shares the mark's origin or the mark's
// destination; nothing touches an empty mark.
struct Marque {
    int origine = -1, destination = -1;
};
bool touche(Coup c, Marque m) {
    return c.origine == m.origine || c.destination == m.destination;
}

// The ten marks of one turn, named after the checks that set them.
struct Marques {
    Marque danger1, danger2, danger3, danger4, danger5, danger6;
    Marque inutile3_2, inutile2_3, inutile4_1, inutile1_4;
};

bool toucheUnDanger(Coup c, const Marques &m) {
    return touche(c, m.danger1) || touche(c, m.danger2) || touche(c, m.danger3) ||
           touche(c, m.danger4) || touche(c, m.danger5) || touche(c, m.danger6);
}

// Scans of the study. Each walks the whole list for the moves from one cell.

// Some listed move from d reaches an opponent stack of height hauteur.
bool versAdverse(const Tour &t, uint8_t d, int hauteur) {
    for (int32_t j = 0; j < t.liste.nombre; ++j) {
        const Coup c = t.liste.coups[j];
        if (c.origine == d && t.h(c.destination) == hauteur && !t.notre(c.destination)) return true;
    }
    return false;
}

// No listed move from d reaches a cell outside the player's colour.
bool sansAdverse(const Tour &t, uint8_t d) {
    int compte = 0;
    for (int32_t j = 0; j < t.liste.nombre; ++j) {
        const Coup c = t.liste.coups[j];
        if (c.origine == d && !t.notre(c.destination)) ++compte;
    }
    return compte == 0;
}

// Some listed move from d reaches a cell of height relais, of any colour, from which a listed
// move reaches an opponent stack of height hauteur: danger two moves away.
bool parRelais(const Tour &t, uint8_t d, int relais, int hauteur) {
    for (int32_t j = 0; j < t.liste.nombre; ++j) {
        const Coup c = t.liste.coups[j];
        if (c.origine == d && t.h(c.destination) == relais &&
            versAdverse(t, c.destination, hauteur))
            return true;
    }
    return false;
}

constexpr const char *DANGER = "le coup peut être dangeureux ! ";
constexpr const char *INUTILE = "le coup est peut-être inutile ! ";

enum class Balayage { VersAdverse, SansAdverse, ParRelais };

// One check of the study: an entry condition on the move, the warning it writes, the scan that
// decides, and the mark it sets when the scan succeeds.
struct Verification {
    int hOrigine; // 0: the origin's height is not tested
    int hDestination;
    bool deuxPropres; // origin and destination both topped by the player's colour
    const char *alerte;
    Balayage balayage;
    int hRelais; // ParRelais: height of the cell in between
    int hCible;  // VersAdverse, ParRelais: height of the opponent stack reached
    Marque Marques::*marque;
};

constexpr Verification VERIFICATIONS[] = {
    {0, 3, false, DANGER, Balayage::VersAdverse, 0, 1, &Marques::danger1},
    {0, 1, false, DANGER, Balayage::VersAdverse, 0, 3, &Marques::danger2},
    {0, 2, false, DANGER, Balayage::VersAdverse, 0, 2, &Marques::danger3},
    {3, 2, true, INUTILE, Balayage::SansAdverse, 0, 0, &Marques::inutile3_2},
    {2, 3, true, INUTILE, Balayage::SansAdverse, 0, 0, &Marques::inutile2_3},
    {4, 1, true, INUTILE, Balayage::SansAdverse, 0, 0, &Marques::inutile4_1},
    {1, 4, true, INUTILE, Balayage::SansAdverse, 0, 0, &Marques::inutile1_4},
    {0, 1, false, DANGER, Balayage::ParRelais, 1, 3, &Marques::danger4},
    {0, 2, false, DANGER, Balayage::ParRelais, 1, 2, &Marques::danger5},
    {0, 1, false, DANGER, Balayage::ParRelais, 2, 2, &Marques::danger6},
};
static_assert(sizeof VERIFICATIONS / sizeof VERIFICATIONS[0] == 10);

bool entre(const Tour &t, const Verification &v, Coup c) {
    if (v.hOrigine != 0 && t.h(c.origine) != v.hOrigine) return false;
    if (t.h(c.destination) != v.hDestination) return false;
    return !v.deuxPropres || (t.notre(c.origine) && t.notre(c.destination));
}

bool balayer(const Tour &t, const Verification &v, uint8_t d) {
    switch (v.balayage) {
    case Balayage::VersAdverse:
        return versAdverse(t, d, v.hCible);
    case Balayage::SansAdverse:
        return sansAdverse(t, d);
    case Balayage::ParRelais:
        return parRelais(t, d, v.hRelais, v.hCible);
    }
    return false;
}

// First phase: prints each move's line and runs the ten checks on it, in the table's order. The
// warning is written whether the scan succeeds or not; a later move replaces a mark's move.
Marques etudier(const Tour &t) {
    Marques marques;
    for (int32_t i = 0; i < t.liste.nombre; ++i) {
        afficherLigneCoup(&t.position, &t.liste, i);
        const Coup c = t.liste.coups[i];
        for (const Verification &v : VERIFICATIONS) {
            if (!entre(t, v, c)) continue;
            puts(v.alerte);
            puts("on reprend 'd', la destination ");
            if (balayer(t, v, c.destination)) marques.*v.marque = Marque{c.origine, c.destination};
        }
    }
    return marques;
}

// What the phases after the study read: the turn and its marks.
struct Etude {
    const Tour &t;
    Marques marques;
};

// Second phase: an own stack completing five. On a legal list the origin of rule 1-4 has height
// 1, so its height is not tested.
bool regle1_4(const Tour &t, Coup c, const Marques &m) {
    return t.notre(c.origine) && t.h(c.destination) == 4 && !touche(c, m.danger3) &&
           !touche(c, m.inutile1_4);
}
bool regle2_3(const Tour &t, Coup c, const Marques &m) {
    return t.notre(c.origine) && t.h(c.origine) == 2 && t.h(c.destination) == 3 &&
           !touche(c, m.inutile2_3);
}
bool regle3_2(const Tour &t, Coup c, const Marques &m) {
    return t.notre(c.origine) && t.h(c.origine) == 3 && t.h(c.destination) == 2 &&
           !touche(c, m.inutile3_2);
}
bool regle4_1(const Tour &t, Coup c, const Marques &m) {
    return t.notre(c.origine) && t.h(c.origine) == 4 && t.h(c.destination) == 1 &&
           !touche(c, m.inutile4_1);
}

// Prints the list again, up to the move it selects.
int32_t cinqPropres(const Etude &e) {
    const Tour &t = e.t;
    const Marques &m = e.marques;
    for (int32_t i = 0; i < t.liste.nombre; ++i) {
        afficherLigneCoup(&t.position, &t.liste, i);
        const Coup c = t.liste.coups[i];
        if (regle1_4(t, c, m) || regle2_3(t, c, m) || regle3_2(t, c, m) || regle4_1(t, c, m))
            return i;
    }
    return AUCUN;
}

// Third phase: an opponent stack put on an opponent stack of height 1 or 2, away from danger.
int32_t petitesPilesAdverses(const Etude &e) {
    const Tour &t = e.t;
    for (int32_t i = 0; i < t.liste.nombre; ++i) {
        const Coup c = t.liste.coups[i];
        if (!t.notre(c.origine) && !t.notre(c.destination) && t.h(c.destination) <= 2 &&
            !toucheUnDanger(c, e.marques))
            return i;
    }
    return AUCUN;
}

bool acceptable(const Tour &t, Coup c, const Marques &m) {
    return !t.notre(c.origine) && t.h(c.destination) != 4 && !toucheUnDanger(c, m);
}

// Fourth phase: draws until an acceptable move comes out.
int32_t tirage(const Etude &e) {
    return commun::tirerJusquAccepte(e.t.liste.nombre, [&](int32_t i) {
        return acceptable(e.t, e.t.liste.coups[i], e.marques);
    });
}

constexpr commun::Regle<Etude> PHASES[] = {
    {cinqPropres, "On regarde le coup ! "},
    {petitesPilesAdverses, "On choisit ce coup ! "},
    {tirage, "On choisit ce coup ! "},
};

} // namespace

extern "C" void choisirCoup(Position position, ListeCoups liste) {
    afficherBanniere(&position);
    if (liste.nombre <= 0) return; // nothing to study and nothing to draw from
    const Tour t{position, liste};
    commun::jouerPremiere(Etude{t, etudier(t)}, PHASES);
}
