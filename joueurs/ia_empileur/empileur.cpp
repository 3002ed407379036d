// ia_empileur: six passes of falling priority over the move list. Each pass stores every move of
// its kind in tabRandom; the first pass that stores anything ends the turn with a random pick
// among its moves. When none does, moves are drawn from the whole list until one is acceptable.
// Every step is traced on standard output.
#include "affichage.h"
#include "hote.h"
#include "vaskor.h"

#include <cstdio>
#include <cstdlib>

namespace {

// The turn as received: heights and colours are read from the position before any move.
struct Tour {
    const Position &position;
    const ListeCoups &liste;
    uint8_t couleur; // the player's own colour

    uint8_t h(uint8_t c) const { return position.colonnes[c].hauteur; }
    // An empty cell is not own: it counts with the opponent's stacks.
    bool propre(uint8_t c) const { return position.colonnes[c].sommet == couleur; }
    int somme(Coup c) const { return h(c.origine) + h(c.destination); }
    bool propreSurAdverse(Coup c) const { return propre(c.origine) && !propre(c.destination); }
};

// The moves stored by one pass. A pass can store every move of the list.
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

void choisirDansLeTableau(const Tableau &t) {
    puts("je passe par la");
    const int32_t a = rand() % t.k;
    puts("coucou");
    printf("a vaut : %d\n", a);
    printf("tabRandom[a] : %d\n", t.tabRandom[a]);
    ecrireIndexCoup(t.tabRandom[a]);
    puts("on joue le coup");
}

// Passes 3 to 5: no neighbour of d outside the player's colour could complete five on the new
// stack, and there is not exactly one such neighbour. Empty neighbours count among them.
bool testVoisinage(const Tour &t, Coup c) {
    const Voisins v = getVoisins(c.destination);
    int x = 0, y = 0;
    for (int k = 0; k < v.nombre; ++k) {
        const uint8_t n = v.cases[k];
        if (t.propre(n)) continue;
        ++x;
        if (t.somme(c) + t.h(n) != HAUTEUR_MAX) ++y;
    }
    return y == x && x != 1;
}

// Neighbours outside the player's colour that are not yet full, empty ones included.
int compterOuverts(const Tour &t, const Voisins &v) {
    int compte = 0;
    for (int k = 0; k < v.nombre; ++k)
        if (!t.propre(v.cases[k]) && t.h(v.cases[k]) != HAUTEUR_MAX) ++compte;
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
    return t.propreSurAdverse(c) && t.somme(c) == HAUTEUR_MAX;
}
bool cinqOuvert(const Tour &t, Coup c) {
    return t.propre(c.origine) && t.somme(c) == HAUTEUR_MAX && environsOuverts(t, c);
}
bool quatreSurAdverse(const Tour &t, Coup c) {
    return t.propreSurAdverse(c) && t.somme(c) == 4 && testVoisinage(t, c);
}
bool troisSurAdverse(const Tour &t, Coup c) {
    return t.propreSurAdverse(c) && t.somme(c) == 3 && testVoisinage(t, c);
}
bool surAdverse(const Tour &t, Coup c) {
    return t.propreSurAdverse(c) && t.somme(c) != 4 && testVoisinage(t, c);
}
bool adverseSurAdverse(const Tour &t, Coup c) {
    return !t.propre(c.origine) && !t.propre(c.destination) && t.somme(c) != HAUTEUR_MAX &&
           t.somme(c) != 4 && completable(t, c);
}

// One pass: stores every move of its kind, in list order; true when it stored any.
bool passe(const Tour &t, Tableau &tableau, bool (*genre)(const Tour &, Coup),
           const char *message) {
    for (int32_t i = 0; i < t.liste.nombre; ++i)
        if (genre(t, t.liste.coups[i])) stocker(tableau, i, message);
    puts("salut");
    return tableau.k > 0;
}

bool acceptable(const Tour &t, Coup c) {
    return !t.propre(c.origine) && t.somme(c) != HAUTEUR_MAX;
}

// Draws from the whole list until an opponent stack is drawn that does not complete five. When
// no listed move is such, the first draw is played: drawing again could never end.
void auHasard(const Tour &t) {
    bool possible = false;
    for (int32_t i = 0; i < t.liste.nombre; ++i)
        possible = possible || acceptable(t, t.liste.coups[i]);
    int32_t a = rand() % t.liste.nombre;
    while (possible && !acceptable(t, t.liste.coups[a])) a = rand() % t.liste.nombre;
    puts("On choisit ce coup ! -Full random");
    ecrireIndexCoup(a);
}

} // namespace

extern "C" void choisirCoup(Position position, ListeCoups liste) {
    afficherBanniere(&position);
    if (liste.nombre <= 0) return; // nothing to store and nothing to draw from
    const Tour t{position, liste, position.tour};
    Tableau tableau{};
    // The first pass that stores anything ends the turn; the later ones do not run.
    if (passe(t, tableau, cinqSurAdverse,
              "On stocke ce coup dans un tableau --> pile de 5 ma couleur sur celle de l'adv"))
        return choisirDansLeTableau(tableau);
    if (passe(t, tableau, cinqOuvert, "On stocke ce coup dans un tableau - Pile de 5"))
        return choisirDansLeTableau(tableau);
    if (passe(
            t, tableau, quatreSurAdverse,
            "On stocke ce coup dans un tableau -J'empile mon pion sur l'adversaire --> pile de 4"))
        return choisirDansLeTableau(tableau);
    if (passe(
            t, tableau, troisSurAdverse,
            "On stocke ce coup dans un tableau -J'empile mon pion sur l'adversaire --> pile de 3"))
        return choisirDansLeTableau(tableau);
    if (passe(t, tableau, surAdverse,
              "On stocke ce coup dans un tableau -J'empile mon pion sur l'adversaire"))
        return choisirDansLeTableau(tableau);
    if (passe(t, tableau, adverseSurAdverse,
              "On stocke ce coup dans un tableau -J'empile les pions de l'adversaire"))
        return choisirDansLeTableau(tableau);
    auHasard(t);
}
