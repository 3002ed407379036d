// ia_ouverture: a fixed opening move of its colour when one is on offer, otherwise a cascade of
// rules over the move list ending with a random draw. It shows its colour and the list as it makes
// the opening pass, and one line when it has chosen.
#include "affichage.h"
#include "hote.h"
#include "vaskor.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr int32_t AUCUN = -1;

struct Ouverture {
    uint8_t tour, origine, destination;
    const char *message;
};
// Tested in this order on each entry; a colour other than yellow or red has none.
constexpr Ouverture OUVERTURES[] = {
    {JAUNE, 5, 9, " On choisit ce coup ! "},
    {JAUNE, 0, 2, " On choisit ce coup !"},
    {ROUGE, 26, 34, " On choisit ce coup !"},
    {ROUGE, 27, 19, "On choisit ce coup !"},
};

constexpr const char *CHOIX = "On choisit ce coup ! ";

uint8_t h(const Position &p, uint8_t c) {
    return p.colonnes[c].hauteur;
}
bool notre(const Position &p, uint8_t c) {
    return p.colonnes[c].sommet == p.tour;
}

// An opponent stack: neither empty nor ours.
bool adverse(const Position &p, uint8_t c) {
    return p.colonnes[c].sommet != VIDE && !notre(p, c);
}

// The opening that applies to move c: one of our single pieces onto a single piece.
const Ouverture *ouverture(const Position &p, Coup c) {
    for (const Ouverture &ouv : OUVERTURES)
        if (ouv.tour == p.tour && ouv.origine == c.origine && ouv.destination == c.destination &&
            notre(p, c.origine) && h(p, c.origine) == 1 && h(p, c.destination) == 1)
            return &ouv;
    return nullptr;
}

// 1. Opening pass: each entry is shown before it is tested, so the list is shown up to the
// opening played, or in full when there is none.
bool jouerOuverture(const Position &p, const ListeCoups &l) {
    for (int32_t i = 0; i < l.nombre; ++i) {
        afficherLigneCoup(&p, &l, i);
        if (const Ouverture *ouv = ouverture(p, l.coups[i])) {
            printf("%s\n", ouv->message);
            ecrireIndexCoup(i);
            return true;
        }
    }
    return false;
}

// 2. A five of ours, on a stack of either colour.
int32_t cinqNotre(const Position &p, const ListeCoups &l) {
    for (int32_t i = 0; i < l.nombre; ++i) {
        const Coup c = l.coups[i];
        if (notre(p, c.origine) && h(p, c.origine) + h(p, c.destination) == 5) return i;
    }
    return AUCUN;
}

// 3. A 2 of ours put on a lone opponent piece, making a 3 of ours, only where no opponent 2 beside
// the destination could then be put on that 3 to make a five for the opponent (a 2 of ours beside
// it is no threat: the opponent would only make our five with it). The first such move in list
// order is played.
int32_t prendreIsoleSansRisque(const Position &p, const ListeCoups &l) {
    for (int32_t i = 0; i < l.nombre; ++i) {
        const Coup c = l.coups[i];
        if (!notre(p, c.origine) || h(p, c.origine) != 2 || !adverse(p, c.destination) ||
            h(p, c.destination) != 1)
            continue;
        const Voisins v = getVoisins(c.destination);
        bool menace = false;
        for (uint8_t k = 0; k < v.nombre; ++k)
            menace = menace || (h(p, v.cases[k]) == 2 && adverse(p, v.cases[k]));
        if (!menace) return i;
    }
    return AUCUN;
}

// 4. Two lone opponent pieces merged: the opponent loses a stack.
int32_t fusionnerIsolesAdverses(const Position &p, const ListeCoups &l) {
    for (int32_t i = 0; i < l.nombre; ++i) {
        const Coup c = l.coups[i];
        if (!notre(p, c.origine) && !notre(p, c.destination) &&
            h(p, c.origine) + h(p, c.destination) <= 2)
            return i;
    }
    return AUCUN;
}

// 5. A 2 of ours put on an opponent 2 beside which stands another 2 of ours (not the one that
// moves): left alone, that opponent 2 could be put on our other 2 next turn and take it; taken
// now, it becomes a 4 of ours, which no 2 can ever join. The first such move in list order is
// played.
int32_t protegerDeux(const Position &p, const ListeCoups &l) {
    for (int32_t i = 0; i < l.nombre; ++i) {
        const Coup c = l.coups[i];
        if (!notre(p, c.origine) || h(p, c.origine) != 2 || notre(p, c.destination) ||
            h(p, c.destination) != 2)
            continue;
        const Voisins v = getVoisins(c.destination);
        for (uint8_t k = 0; k < v.nombre; ++k)
            if (v.cases[k] != c.origine && h(p, v.cases[k]) == 2 && notre(p, v.cases[k])) return i;
    }
    return AUCUN;
}

// The draw takes an opponent stack and makes no five with it.
bool tirageAccepte(const Position &p, Coup c) {
    return !notre(p, c.origine) && h(p, c.origine) + h(p, c.destination) != 5;
}

// 6. Random draw, drawn again until accepted. When no move of the list could ever be accepted
// (checked first, without drawing), one draw over the whole list is played as it falls; an empty
// list draws nothing.
int32_t tirage(const Position &p, const ListeCoups &l) {
    if (l.nombre <= 0) return AUCUN;
    bool possible = false;
    for (int32_t i = 0; i < l.nombre && !possible; ++i) possible = tirageAccepte(p, l.coups[i]);
    if (!possible) return rand() % l.nombre;
    for (;;) {
        const int32_t r = rand() % l.nombre;
        if (tirageAccepte(p, l.coups[r])) return r;
    }
}

} // namespace

extern "C" void choisirCoup(Position position, ListeCoups liste) {
    afficherBanniere(&position);
    if (jouerOuverture(position, liste)) return;
    int32_t i = cinqNotre(position, liste);
    if (i == AUCUN) i = prendreIsoleSansRisque(position, liste);
    if (i == AUCUN) i = fusionnerIsolesAdverses(position, liste);
    if (i == AUCUN) i = protegerDeux(position, liste);
    if (i == AUCUN) i = tirage(position, liste);
    if (i == AUCUN) return;
    printf("%s\n", CHOIX);
    ecrireIndexCoup(i);
}
