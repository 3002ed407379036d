// ia_ouverture: a fixed opening move of its colour when one is on offer, otherwise a cascade of
// rules over the move list ending with a random draw. It shows its colour and the list as it makes
// the opening pass, and one line when it has chosen.
#include "affichage.h"
#include "cascade.h"
#include "tirage.h"
#include "tour.h"
#include "vaskor.h"

#include <cstdint>
#include <cstdio>

namespace {

using commun::AUCUN;
using commun::Tour;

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

// An opponent stack: neither empty nor ours.
bool adverse(const Tour &t, uint8_t c) {
    return t.position.colonnes[c].sommet != VIDE && !t.notre(c);
}

// The opening that applies to move c: one of our single pieces onto a single piece.
const Ouverture *ouverture(const Tour &t, Coup c) {
    for (const Ouverture &ouv : OUVERTURES)
        if (ouv.tour == t.position.tour && ouv.origine == c.origine &&
            ouv.destination == c.destination && t.notre(c.origine) && t.h(c.origine) == 1 &&
            t.h(c.destination) == 1)
            return &ouv;
    return nullptr;
}

// 1. Opening pass: each entry is shown before it is tested, so the list is shown up to the
// opening played, or in full when there is none.
int32_t jouerOuverture(const Tour &t) {
    for (int32_t i = 0; i < t.liste.nombre; ++i) {
        afficherLigneCoup(&t.position, &t.liste, i);
        if (const Ouverture *ouv = ouverture(t, t.liste.coups[i])) {
            printf("%s\n", ouv->message);
            return i;
        }
    }
    return AUCUN;
}

// 2. A five of ours, on a stack of either colour.
int32_t cinqNotre(const Tour &t) {
    for (int32_t i = 0; i < t.liste.nombre; ++i) {
        const Coup c = t.liste.coups[i];
        if (t.notre(c.origine) && t.h(c.origine) + t.h(c.destination) == 5) return i;
    }
    return AUCUN;
}

// 3. A 2 of ours put on a lone opponent piece, making a 3 of ours, only where no opponent 2 beside
// the destination could then be put on that 3 to make a five for the opponent (a 2 of ours beside
// it is no threat: the opponent would only make our five with it). The first such move in list
// order is played.
int32_t prendreIsoleSansRisque(const Tour &t) {
    for (int32_t i = 0; i < t.liste.nombre; ++i) {
        const Coup c = t.liste.coups[i];
        if (!t.notre(c.origine) || t.h(c.origine) != 2 || !adverse(t, c.destination) ||
            t.h(c.destination) != 1)
            continue;
        const Voisins v = getVoisins(c.destination);
        bool menace = false;
        for (uint8_t k = 0; k < v.nombre; ++k)
            menace = menace || (t.h(v.cases[k]) == 2 && adverse(t, v.cases[k]));
        if (!menace) return i;
    }
    return AUCUN;
}

// 4. Two lone opponent pieces merged: the opponent loses a stack.
int32_t fusionnerIsolesAdverses(const Tour &t) {
    for (int32_t i = 0; i < t.liste.nombre; ++i) {
        const Coup c = t.liste.coups[i];
        if (!t.notre(c.origine) && !t.notre(c.destination) &&
            t.h(c.origine) + t.h(c.destination) <= 2)
            return i;
    }
    return AUCUN;
}

// 5. A 2 of ours put on an opponent 2 beside which stands another 2 of ours (not the one that
// moves): left alone, that opponent 2 could be put on our other 2 next turn and take it; taken
// now, it becomes a 4 of ours, which no 2 can ever join. The first such move in list order is
// played.
int32_t protegerDeux(const Tour &t) {
    for (int32_t i = 0; i < t.liste.nombre; ++i) {
        const Coup c = t.liste.coups[i];
        if (!t.notre(c.origine) || t.h(c.origine) != 2 || t.notre(c.destination) ||
            t.h(c.destination) != 2)
            continue;
        const Voisins v = getVoisins(c.destination);
        for (uint8_t k = 0; k < v.nombre; ++k)
            if (v.cases[k] != c.origine && t.h(v.cases[k]) == 2 && t.notre(v.cases[k])) return i;
    }
    return AUCUN;
}

// The draw takes an opponent stack and makes no five with it.
bool tirageAccepte(const Tour &t, Coup c) {
    return !t.notre(c.origine) && t.h(c.origine) + t.h(c.destination) != 5;
}

// 6. Random draw, drawn again until accepted.
int32_t tirage(const Tour &t) {
    return commun::tirerJusquAccepte(t.liste.nombre,
                                     [&](int32_t i) { return tirageAccepte(t, t.liste.coups[i]); });
}

// The opening says its own line; every other rule ends with the same one.
constexpr commun::Regle<Tour> REGLES[] = {
    {jouerOuverture},                 // 1
    {cinqNotre, CHOIX},               // 2
    {prendreIsoleSansRisque, CHOIX},  // 3
    {fusionnerIsolesAdverses, CHOIX}, // 4
    {protegerDeux, CHOIX},            // 5
    {tirage, CHOIX},                  // 6
};

} // namespace

extern "C" void choisirCoup(Position position, ListeCoups liste) {
    afficherBanniere(&position);
    commun::jouerPremiere(Tour{position, liste}, REGLES);
}
