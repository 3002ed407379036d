// ia_empileur: six passes of falling priority over the move list. Each pass stores every move of
// its kind in tabRandom; the first pass that stores anything ends the turn with a random pick
// among its moves. When none does, moves are drawn from the whole list until one is acceptable.
// Every step is traced on standard output.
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

// The moves stored by a pass. A pass can store every move of the list.
struct Tableau {
    int32_t tabRandom[MAX_COUPS];
    int32_t k;
};

void stocker(Tableau &t, int32_t i, const char *message) {
    puts(message);
    t.tabRandom[t.k] = i;
    printf("k avant incrementation : %d et tabRandom[k]/i : %d\n", t.k, t.tabRandom[t.k]);
    ++t.k;
    printf("valeur de k : %d\n", t.k);
}

int32_t choisirDansLeTableau(const Tableau &t) {
    puts("je passe par la");
    const int32_t a = rand() % t.k;
    puts("coucou");
    printf("a vaut : %d\n", a);
    printf("tabRandom[a] : %d\n", t.tabRandom[a]);
    puts("on joue le coup");
    return t.tabRandom[a];
}

// Passes 3 to 5: no neighbour of d outside the player's colour could complete five on the new
// stack, and there is not exactly one such neighbour. Empty neighbours count among them.
bool testVoisinage(const Tour &t, Coup c) {
    const Voisins v = getVoisins(c.destination);
    int x = 0, y = 0;
    for (int k = 0; k < v.nombre; ++k) {
        const uint8_t n = v.cases[k];
        if (t.notre(n)) continue;
        ++x;
        if (t.somme(c) + t.h(n) != HAUTEUR_MAX) ++y;
    }
    return y == x && x != 1;
}

// Neighbours outside the player's colour that are not yet full, empty ones included.
int compterOuverts(const Tour &t, const Voisins &v) {
    int compte = 0;
    for (int k = 0; k < v.nombre; ++k)
        if (!t.notre(v.cases[k]) && t.h(v.cases[k]) != HAUTEUR_MAX) ++compte;
    return compte;
}

// Pass 2: both cells of the move still have open surroundings.
bool environsOuverts(const Tour &t, Coup c) {
    const Voisins autourDestination = getVoisins(c.destination);
    const Voisins autourOrigine = getVoisins(c.origine);
    return compterOuverts(t, autourDestination) >= 1 && compterOuverts(t, autourOrigine) >= 1;
}

// Pass 6: some neighbour of d, of any colour, could complete five on the merged stack.
bool completable(const Tour &t, Coup c) {
    const Voisins v = getVoisins(c.destination);
    for (int k = 0; k < v.nombre; ++k)
        if (t.somme(c) + t.h(v.cases[k]) == HAUTEUR_MAX) return true;
    return false;
}

// The six kinds of move, in falling priority.
bool cinqSurAdverse(const Tour &t, Coup c) {
    return t.notreSurAdverse(c) && t.somme(c) == HAUTEUR_MAX;
}
bool cinqOuvert(const Tour &t, Coup c) {
    return t.notre(c.origine) && t.somme(c) == HAUTEUR_MAX && environsOuverts(t, c);
}
bool quatreSurAdverse(const Tour &t, Coup c) {
    return t.notreSurAdverse(c) && t.somme(c) == 4 && testVoisinage(t, c);
}
bool troisSurAdverse(const Tour &t, Coup c) {
    return t.notreSurAdverse(c) && t.somme(c) == 3 && testVoisinage(t, c);
}
bool surAdverse(const Tour &t, Coup c) {
    return t.notreSurAdverse(c) && t.somme(c) != 4 && testVoisinage(t, c);
}
bool adverseSurAdverse(const Tour &t, Coup c) {
    return !t.notre(c.origine) && !t.notre(c.destination) && t.somme(c) != HAUTEUR_MAX &&
           t.somme(c) != 4 && completable(t, c);
}

// One pass: stores every move of its kind, in list order, then picks one of them at random.
int32_t passe(const Tour &t, bool (*genre)(const Tour &, Coup), const char *message) {
    Tableau tableau{};
    for (int32_t i = 0; i < t.liste.nombre; ++i)
        if (genre(t, t.liste.coups[i])) stocker(tableau, i, message);
    puts("salut");
    return tableau.k > 0 ? choisirDansLeTableau(tableau) : AUCUN;
}

int32_t passe1(const Tour &t) {
    return passe(t, cinqSurAdverse,
                 "On stocke ce coup dans un tableau --> pile de 5 ma couleur sur celle de l'adv");
}
int32_t passe2(const Tour &t) {
    return passe(t, cinqOuvert, "On stocke ce coup dans un tableau - Pile de 5");
}
int32_t passe3(const Tour &t) {
    return passe(
        t, quatreSurAdverse,
        "On stocke ce coup dans un tableau -J'empile mon pion sur l'adversaire --> pile de 4");
}
int32_t passe4(const Tour &t) {
    return passe(
        t, troisSurAdverse,
        "On stocke ce coup dans un tableau -J'empile mon pion sur l'adversaire --> pile de 3");
}
int32_t passe5(const Tour &t) {
    return passe(t, surAdverse,
                 "On stocke ce coup dans un tableau -J'empile mon pion sur l'adversaire");
}
int32_t passe6(const Tour &t) {
    return passe(t, adverseSurAdverse,
                 "On stocke ce coup dans un tableau -J'empile les pions de l'adversaire");
}

bool acceptable(const Tour &t, Coup c) {
    return !t.notre(c.origine) && t.somme(c) != HAUTEUR_MAX;
}

// Draws from the whole list until an opponent stack is drawn that does not complete five.
int32_t auHasard(const Tour &t) {
    return commun::tirerJusquAccepte(t.liste.nombre,
                                     [&](int32_t i) { return acceptable(t, t.liste.coups[i]); });
}

// The first pass that stores anything ends the turn; the later ones do not run.
constexpr commun::Regle<Tour> REGLES[] = {
    {passe1},
    {passe2},
    {passe3},
    {passe4},
    {passe5},
    {passe6},
    {auHasard, "On choisit ce coup ! -Full random"},
};

} // namespace

extern "C" void choisirCoup(Position position, ListeCoups liste) {
    afficherBanniere(&position);
    if (liste.nombre <= 0) return; // nothing to store and nothing to draw from
    commun::jouerPremiere(Tour{position, liste}, REGLES);
}
