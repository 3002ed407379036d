// The player's search against the exhaustive one, on many positions: random games on the standard
// board at every stage, and small random boards whose tables and stacks go beyond what a game
// shows (one-way links, a cell listed as its own neighbour, odd colours and heights). Both must
// give the same index and value; the cases that make alpha-beta delicate (a root that keeps no
// move, ties at the root, nodes without a move) are counted, so that they cannot silently vanish.
#include "plateau.h"
#include "recherche.h"
#include "reference.h"
#include "testhote.h"

#include <cstring>
#include <gtest/gtest.h>
#include <random>
#include <sstream>
#include <string>

namespace {

std::string decrire(uint8_t couleur, int profondeur, const Position &p) {
    std::ostringstream s;
    s << "couleur " << int(couleur) << ", profondeur " << profondeur << ", tour " << int(p.tour)
      << ", piles";
    for (int i = 0; i < NB_COLONNES; ++i) {
        const Colonne c = p.colonnes[i];
        if (c.hauteur != 0 || c.sommet != VIDE)
            s << " {" << i << ", " << int(c.hauteur) << ", " << int(c.sommet) << "}";
    }
    return s.str();
}

struct Bilan {
    int comparaisons = 0;
    int parProfondeur[8] = {};
    int racineSansCoupRetenu = 0; // legal moves, but index -1
    int egalites = 0;             // several root moves reach the value
    int avecNoeudSansCoup = 0;    // a node without a legal move above the leaves
};

// Compares the two searches on one case, unless the exhaustive one would take too long.
// Returns the nodes the exhaustive search visited, 0 when it gave up.
uint64_t comparer(uint8_t couleur, uint8_t profondeur, const Position &p, uint64_t limite,
                  Bilan &bilan, bool chercherEgalites) {
    reference::Compte compte;
    compte.limite = limite;
    const CoupEvalue attendu = reference::minimax(couleur, profondeur, p, compte);
    if (compte.abandon()) return 0;
    const CoupEvalue r = minimax(couleur, profondeur, p);
    EXPECT_TRUE(r.indice == attendu.indice && r.valeur == attendu.valeur)
        << decrire(couleur, profondeur, p) << ": attendu (" << attendu.indice << ", "
        << attendu.valeur << "), obtenu (" << r.indice << ", " << r.valeur << ")";
    ++bilan.comparaisons;
    ++bilan.parProfondeur[profondeur < 7 ? profondeur : 7];
    const ListeCoups coups = getCoupsLegaux(p);
    if (profondeur > 0 && attendu.indice < 0 && coups.nombre > 0) ++bilan.racineSansCoupRetenu;
    if (compte.sansCoup > 0) ++bilan.avecNoeudSansCoup;
    if (chercherEgalites && profondeur > 0 && attendu.indice >= 0) {
        int atteignent = 0;
        for (int32_t i = 0; i < coups.nombre; ++i) {
            reference::Compte c;
            const Position fille = jouerCoup(p, coups.coups[i].origine, coups.coups[i].destination);
            if (reference::minimax(couleur, uint8_t(profondeur - 1), fille, c).valeur ==
                attendu.valeur)
                ++atteignent;
        }
        if (atteignent > 1) ++bilan.egalites;
    }
    return compte.noeuds;
}

// Every depth from `de` up while the exhaustive search stays within `budget` nodes: the next
// depth's cost is guessed from the growth of the last two, so that little is spent on searches
// given up half-way.
void comparerEnProfondeur(uint8_t couleur, const Position &p, int de, int jusqua, uint64_t budget,
                          Bilan &bilan, bool chercherEgalites) {
    uint64_t avant = 1, dernier = 1;
    for (int profondeur = de; profondeur <= jusqua; ++profondeur) {
        const double prevu = double(dernier) * double(dernier) / double(avant);
        if (profondeur > de + 1 && prevu > double(budget)) return;
        const uint64_t n =
            comparer(couleur, uint8_t(profondeur), p, budget, bilan, chercherEgalites);
        if (n == 0) return;
        avant = dernier;
        dernier = n;
    }
}

bool memesCoups(const arbre::Coups &a, const ListeCoups &b) {
    return a.nombre == b.nombre &&
           std::memcmp(a.coups, b.coups, sizeof(Coup) * size_t(a.nombre)) == 0;
}

// A small board on cells 0 to n-1 with a random table: each cell lists up to 8 cells, in a random
// order, sometimes itself, sometimes a cell twice, and links need not go both ways.
void tableAuHasard(std::mt19937 &alea, int n) {
    testhote::viderTopologie();
    for (int c = 0; c < n; ++c) {
        const int k = int(alea() % 5);
        for (int j = 0; j < k; ++j) {
            const uint8_t v = uint8_t(alea() % uint32_t(n));
            if (alea() % 3 != 0)
                testhote::lier(uint8_t(c), v);
            else
                testhote::ajouterVoisin(uint8_t(c), v);
        }
    }
}

// Stacks of 1 to 4 mostly, sometimes of 5 or 6, topped by yellow or red, sometimes by another
// value; sometimes an empty cell with a colour left on it.
Position pilesAuHasard(std::mt19937 &alea, int n) {
    Position p{};
    const uint8_t tours[] = {JAUNE, ROUGE, JAUNE, ROUGE, VIDE, 3};
    p.tour = tours[alea() % 6];
    for (int c = 0; c < n; ++c) {
        const uint32_t t = alea() % 20;
        if (t < 3) continue; // empty
        uint8_t h = uint8_t(1 + alea() % 4);
        if (t == 3) h = uint8_t(5 + alea() % 2);
        uint8_t s = alea() % 2 ? JAUNE : ROUGE;
        if (t == 4) s = uint8_t(alea() % 4);
        if (t == 5) h = 0;
        p.colonnes[c] = Colonne{h, s};
    }
    return p;
}

} // namespace

// The moves the search generates are getCoupsLegaux's, in its order: the root's index depends on
// it.
TEST(Differentiel, MemesCoupsQueLaBibliotheque) {
    std::mt19937 alea(11);
    for (int essai = 0; essai < 300; ++essai) {
        tableAuHasard(alea, 4 + int(alea() % 44));
        for (int k = 0; k < 5; ++k) {
            const Position p = pilesAuHasard(alea, NB_COLONNES);
            arbre::Coups coups;
            arbre::genererCoups(arbre::lireVoisinage(), p, coups);
            EXPECT_TRUE(memesCoups(coups, getCoupsLegaux(p))) << decrire(0, 0, p);
        }
    }
    testhote::plateauStandard();
    Position p = plateau::POSITION_DEPART;
    for (;;) {
        const ListeCoups l = getCoupsLegaux(p);
        arbre::Coups coups;
        arbre::genererCoups(arbre::lireVoisinage(), p, coups);
        EXPECT_TRUE(memesCoups(coups, l));
        if (l.nombre == 0) break;
        const Coup c = l.coups[alea() % uint32_t(l.nombre)];
        p = jouerCoup(p, c.origine, c.destination);
    }
}

// Random games on the standard board: every position of each game, searched for the side to move
// (as the player does) and for the other side, at every depth the exhaustive search can afford.
TEST(Differentiel, PartiesAuHasard) {
    testhote::plateauStandard();
    std::mt19937 alea(2024);
    Bilan bilan;
    for (int partie = 0; partie < 12; ++partie) {
        Position p = plateau::POSITION_DEPART;
        for (;;) {
            for (uint8_t couleur : {p.tour, uint8_t(p.tour == JAUNE ? ROUGE : JAUNE)})
                comparerEnProfondeur(couleur, p, 1, 7, 40000, bilan, false);
            const ListeCoups l = getCoupsLegaux(p);
            if (l.nombre == 0) break;
            const Coup c = l.coups[alea() % uint32_t(l.nombre)];
            p = jouerCoup(p, c.origine, c.destination);
        }
    }
    // One middle-game position at the depth the player would use, with 76 moves.
    Position p = plateau::POSITION_DEPART;
    while (getCoupsLegaux(p).nombre > 76) {
        const ListeCoups l = getCoupsLegaux(p);
        const Coup c = l.coups[alea() % uint32_t(l.nombre)];
        p = jouerCoup(p, c.origine, c.destination);
    }
    EXPECT_GT(comparer(p.tour, 3, p, UINT64_MAX, bilan, false), 0u);

    EXPECT_GE(bilan.parProfondeur[3], 100);
    EXPECT_GE(bilan.parProfondeur[5], 50);
    EXPECT_GE(bilan.parProfondeur[7], 30);
    EXPECT_GE(bilan.racineSansCoupRetenu, 10);
    EXPECT_GE(bilan.avecNoeudSansCoup, 50);
    printf("%d comparaisons (3: %d, 5: %d, 7: %d) ; racine sans coup retenu %d ; avec noeud sans "
           "coup %d\n",
           bilan.comparaisons, bilan.parProfondeur[3], bilan.parProfondeur[5],
           bilan.parProfondeur[7], bilan.racineSansCoupRetenu, bilan.avecNoeudSansCoup);
}

// Small random boards, every depth from 0 to 8, for either colour and for colours no player has.
TEST(Differentiel, PetitsPlateauxAuHasard) {
    std::mt19937 alea(7);
    Bilan bilan;
    for (int essai = 0; essai < 400; ++essai) {
        const int n = 3 + int(alea() % 8);
        tableAuHasard(alea, n);
        const Position p = pilesAuHasard(alea, n);
        const uint8_t couleurs[] = {JAUNE, ROUGE, JAUNE, ROUGE, VIDE};
        const uint8_t couleur = couleurs[alea() % 5];
        comparerEnProfondeur(couleur, p, 0, 8, 40000, bilan, true);
    }
    testhote::plateauStandard();
    EXPECT_GE(bilan.parProfondeur[7], 100);
    EXPECT_GE(bilan.racineSansCoupRetenu, 20);
    EXPECT_GE(bilan.egalites, 100);
    EXPECT_GE(bilan.avecNoeudSansCoup, 100);
    printf("%d comparaisons ; racine sans coup retenu %d ; egalites %d ; avec noeud sans coup %d\n",
           bilan.comparaisons, bilan.racineSansCoupRetenu, bilan.egalites, bilan.avecNoeudSansCoup);
}
