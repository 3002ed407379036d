// Cases for the players' tests: hand-made neighbour tables, the generator's values, and a turn
// played from a seed with everything it did checked, including how many values it drew. Several
// players' tests read their cases through these, so that a case means the same thing in each.
#pragma once

#include "testhote.h"
#include "vaskor.h"

#include <cstdint>
#include <cstdlib>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace testhote {

// The first line of the players that announce their colour.
inline std::string banniere(uint8_t tour) {
    return tour == ROUGE ? "Ma couleur : rouge\n" : "Ma couleur : jaune\n";
}

// The first n values of the generator from a seed, and the same reduced modulo m: what a player
// drawing `rand() % m` after srand(graine) gets.
inline std::vector<int> suite(unsigned graine, int n) {
    srand(graine);
    std::vector<int> v;
    for (int k = 0; k < n; ++k) v.push_back(rand());
    return v;
}
inline std::vector<int> restes(unsigned graine, int n, int modulo) {
    std::vector<int> v = suite(graine, n);
    for (int &x : v) x %= modulo;
    return v;
}

// Runs the turn after srand(graine) and checks that it took exactly `tirages` values from the
// generator: the value that follows them is the next one drawn.
inline Tour jouerTourTire(unsigned graine, int tirages, const Position &position,
                          const ListeCoups &liste) {
    const int apres = suite(graine, tirages + 1)[size_t(tirages)];
    srand(graine);
    Tour t = jouerTour(position, liste);
    EXPECT_EQ(rand(), apres) << "values drawn: not " << tirages;
    return t;
}

// A red turn with nothing to choose from: the player writes `sortie`, nothing on standard error,
// records no move and draws nothing.
inline void verifierListeVide(const std::string &sortie) {
    const Tour t = jouerTourTire(5, 0, position(ROUGE, {{0, 1, ROUGE}}), ListeCoups{});
    EXPECT_EQ(t.sorties.out, sortie);
    EXPECT_EQ(t.sorties.err, "");
    EXPECT_TRUE(t.appels.empty());
}

// Tests that change the neighbour table leave the standard one behind them.
class SurTable : public ::testing::Test {
  protected:
    void TearDown() override { plateauStandard(); }
};

// A table given as links: each pair linked both ways, in this order. None: the standard board.
using Liens = std::vector<std::pair<uint8_t, uint8_t>>;

inline void installerLiens(const Liens &liens) {
    if (liens.empty()) {
        plateauStandard();
        return;
    }
    viderTopologie();
    for (auto [a, b] : liens) lier(a, b);
}

// A table given as records: each cell's neighbours in order; cells not listed have none.
struct Entree {
    uint8_t cellule;
    std::vector<uint8_t> voisins;
};

inline void construireTable(const std::vector<Entree> &table) {
    viderTopologie();
    for (const Entree &e : table) {
        ASSERT_LT(e.cellule, NB_COLONNES);
        for (uint8_t v : e.voisins) {
            ASSERT_LT(v, NB_COLONNES);
            ajouterVoisin(e.cellule, v);
        }
    }
}

// A turn on a table of links. The list may be LEGAUX: the legal moves of the position on that
// table.
inline const ListeCoups LEGAUX = [] {
    ListeCoups l{};
    l.nombre = -1;
    return l;
}();

struct Cas {
    const char *nom;
    Liens liens;
    Position position;
    ListeCoups liste;
    std::vector<int32_t> appels; // the whole sequence of ecrireIndexCoup calls
    std::string sortie = {};     // the whole standard output
    unsigned graine = 1;         // seed set before the turn
    int tirages = 0;             // values the turn takes from the generator
};

// Installs the case's table and answers the list the turn is played on.
inline ListeCoups listeDuCas(const Cas &c) {
    installerLiens(c.liens);
    return c.liste.nombre < 0 ? getCoupsLegaux(c.position) : c.liste;
}

// Plays the case on l (its table installed) and checks calls, output, silence on standard error
// and the values drawn.
inline void verifier(const Cas &c, const ListeCoups &l) {
    SCOPED_TRACE(c.nom);
    const Tour t = jouerTourTire(c.graine, c.tirages, c.position, l);
    EXPECT_EQ(t.appels, c.appels);
    EXPECT_EQ(t.sorties.out, c.sortie);
    EXPECT_EQ(t.sorties.err, "");
}

inline void verifier(const Cas &c) {
    verifier(c, listeDuCas(c));
}

// The open cases of a player that ends with a draw repeated until accepted, and accepts neither
// a move of its own stacks nor a single put on a 4 (a five): such a list draws once and plays
// that draw; an empty list draws nothing and records nothing. `sortie(cas, liste)` is what the
// player writes for it.
template <class Sortie> void verifierCasOuverts(Sortie sortie) {
    // Every cell of 0 to 5 sees every other: no destination has a single occupied neighbour.
    Liens clique;
    for (uint8_t a = 0; a < 6; ++a)
        for (uint8_t b = a + 1; b < 6; ++b) clique.push_back({a, b});
    const Position p = position(
        JAUNE,
        {{0, 1, JAUNE}, {1, 1, JAUNE}, {2, 1, ROUGE}, {3, 4, JAUNE}, {4, 2, ROUGE}, {5, 3, JAUNE}});
    EXPECT_EQ(restes(1, 1, 2), (std::vector<int>{1}));
    const Cas cas[] = {
        {"aucun tirage possible", clique, p, liste({{0, 1}, {2, 3}}), {1}, {}, 1, 1},
        {"liste vide", clique, p, liste({}), {}},
        {"liste vide, rouge", {}, position(ROUGE, {}), liste({}), {}},
    };
    for (Cas c : cas) {
        const ListeCoups l = listeDuCas(c);
        c.sortie = sortie(c, l);
        verifier(c, l);
    }
}

// A turn on a table of records, for the players whose cases name the stacks and moves directly.
struct CasTour {
    const char *nom;
    uint8_t tour;
    std::vector<Entree> table;
    std::vector<Pile> piles;
    std::vector<Coup> coups;
    std::string sortie; // everything after `avant`
    std::vector<int32_t> appels;
    std::optional<int> tirages = {}; // values drawn after srand(1), when the case counts them
};

// Plays the case after srand(1) and checks it: the output is `avant` then the case's own.
inline void jouer(const CasTour &c, const std::string &avant = {}) {
    SCOPED_TRACE(c.nom);
    construireTable(c.table);
    for (const Pile &pile : c.piles) ASSERT_LT(pile.cellule, NB_COLONNES);
    const Position p = position(c.tour, c.piles);
    const ListeCoups l = liste(c.coups);
    srand(1);
    const Tour t = c.tirages ? jouerTourTire(1, *c.tirages, p, l) : jouerTour(p, l);
    EXPECT_EQ(t.sorties.out, avant + c.sortie);
    EXPECT_EQ(t.sorties.err, "");
    EXPECT_EQ(t.appels, c.appels);
}

} // namespace testhote
