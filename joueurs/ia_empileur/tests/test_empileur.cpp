#include "cas.h"
#include "hote.h"
#include "partie.h"
#include "plateau.h"
#include "testhote.h"
#include "vaskor.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using testhote::jouerTour;
using testhote::Pile;

namespace {

constexpr uint8_t J = JAUNE, R = ROUGE;

constexpr const char *MESSAGES[6] = {
    "On stocke ce coup dans un tableau --> pile de 5 ma couleur sur celle de l'adv\n",
    "On stocke ce coup dans un tableau - Pile de 5\n",
    "On stocke ce coup dans un tableau -J'empile mon pion sur l'adversaire --> pile de 4\n",
    "On stocke ce coup dans un tableau -J'empile mon pion sur l'adversaire --> pile de 3\n",
    "On stocke ce coup dans un tableau -J'empile mon pion sur l'adversaire\n",
    "On stocke ce coup dans un tableau -J'empile les pions de l'adversaire\n",
};

using testhote::banniere;

// A turn decided by pass `passe` (1 to 6), which stored `stockes`, the draw giving `a`.
std::string trace(uint8_t tour, int passe, const std::vector<int32_t> &stockes, int a) {
    std::string s = banniere(tour);
    for (int p = 1; p < passe; ++p) s += "salut\n";
    for (size_t k = 0; k < stockes.size(); ++k) {
        s += MESSAGES[passe - 1];
        s += "k avant incrementation : " + std::to_string(k) +
             " et tabRandom[k]/i : " + std::to_string(stockes[k]) + "\n";
        s += "valeur de k : " + std::to_string(k + 1) + "\n";
    }
    s += "salut\nje passe par la\ncoucou\n";
    s += "a vaut : " + std::to_string(a) + "\n";
    s += "tabRandom[a] : " + std::to_string(stockes[size_t(a)]) + "\n";
    s += "on joue le coup\n";
    return s;
}

// A turn decided by the fallback draw.
std::string traceHasard(uint8_t tour) {
    return banniere(tour) + "salut\nsalut\nsalut\nsalut\nsalut\nsalut\n"
                            "On choisit ce coup ! -Full random\n";
}

// The first seed from 1 whose first draws, reduced by n, satisfy `accepte`.
template <class F> unsigned graineOu(int n, F accepte) {
    for (unsigned g = 1;; ++g) {
        srand(g);
        std::vector<int> tirages;
        for (int k = 0; k < 8; ++k) tirages.push_back(rand() % n);
        if (accepte(tirages)) return g;
    }
}

// Around a move from 0 onto 1: 1 sees 0, 2 and 3; 0 sees 1 and 4.
class Empileur : public testhote::SurTable {
  protected:
    void SetUp() override {
        testhote::viderTopologie();
        testhote::definirVoisins(0, {1, 4});
        testhote::definirVoisins(1, {0, 2, 3});
    }
};

} // namespace

// Pass 1 stores moves 7 and 9 (own stacks completing five on an opponent stack) and draws one.
TEST_F(Empileur, TraceDUnTourDecideParLaPasse1) {
    const Position p = testhote::position(
        J, {{0, 1, R}, {1, 1, R}, {2, 2, R}, {3, 3, R}, {4, 2, J}, {5, 1, J}, {6, 4, R}});
    const ListeCoups l = testhote::liste(
        {{0, 1}, {1, 0}, {0, 2}, {2, 0}, {1, 2}, {2, 1}, {5, 4}, {4, 3}, {3, 4}, {5, 6}});
    const std::string debut =
        "Ma couleur : jaune\n"
        "On stocke ce coup dans un tableau --> pile de 5 ma couleur sur celle de l'adv\n"
        "k avant incrementation : 0 et tabRandom[k]/i : 7\n"
        "valeur de k : 1\n"
        "On stocke ce coup dans un tableau --> pile de 5 ma couleur sur celle de l'adv\n"
        "k avant incrementation : 1 et tabRandom[k]/i : 9\n"
        "valeur de k : 2\n"
        "salut\n"
        "je passe par la\n"
        "coucou\n";
    for (int a : {0, 1}) {
        srand(graineOu(2, [&](const std::vector<int> &t) { return t[0] == a; }));
        const auto t = jouerTour(p, l);
        EXPECT_EQ(t.sorties.out, debut + "a vaut : " + std::to_string(a) + "\n" +
                                     "tabRandom[a] : " + (a == 0 ? "7" : "9") + "\n" +
                                     "on joue le coup\n");
        EXPECT_EQ(t.sorties.err, "");
        EXPECT_EQ(t.appels, std::vector<int32_t>{a == 0 ? 7 : 9});
    }
}

// Nothing stored: six "salut" and draws until an opponent stack that does not complete five. The
// seed makes the first draw fall on a refused move (own origin, or five) and the second on move 4,
// an opponent stack put on an own one.
TEST_F(Empileur, TraceDUnTourDecideAuHasard) {
    const Position p = testhote::position(
        R, {{0, 1, R}, {1, 1, R}, {2, 2, J}, {3, 3, J}, {4, 1, J}, {5, 3, J}, {6, 1, R}});
    const ListeCoups l = testhote::liste({{0, 1}, {2, 3}, {4, 5}, {5, 4}, {4, 6}});
    const unsigned graine =
        graineOu(5, [](const std::vector<int> &t) { return t[0] <= 1 && t[1] == 4; });
    const auto t = testhote::jouerTourTire(graine, 2, p, l); // two draws exactly
    EXPECT_EQ(t.sorties.out, "Ma couleur : rouge\n"
                             "salut\n"
                             "salut\n"
                             "salut\n"
                             "salut\n"
                             "salut\n"
                             "salut\n"
                             "On choisit ce coup ! -Full random\n");
    EXPECT_EQ(t.sorties.err, "");
    EXPECT_EQ(t.appels, std::vector<int32_t>{4});
}

// One move from 0 onto 1, the surroundings varied: which pass stores it, if any. With one move
// stored the draw can only give it; a move no pass stores goes to the fallback.
TEST_F(Empileur, ChaquePasse) {
    struct Cas {
        const char *nom;
        std::vector<Pile> piles;
        int passe; // 0: the fallback
    } cas[] = {
        {"5 sur l'adversaire, quels que soient les voisins", {{0, 2, J}, {1, 3, R}, {2, 1, R}}, 1},
        {"5 sur moi, une case vide de chaque cote", {{0, 2, J}, {1, 3, J}, {3, 1, J}}, 2},
        {"5 sur moi, entoure de piles adverses",
         {{0, 2, J}, {1, 3, J}, {2, 1, R}, {3, 1, R}, {4, 2, R}},
         2},
        {"5 sur moi, l'origine fermee", {{0, 2, J}, {1, 3, J}, {3, 1, J}, {4, 1, J}}, 0},
        {"5 sur moi, la destination fermee par une pile de 5",
         {{0, 2, J}, {1, 3, J}, {2, 5, R}, {3, 1, J}},
         0},
        {"4 sur l'adversaire, deux voisins sans 1", {{0, 3, J}, {1, 1, R}, {2, 3, R}}, 3},
        {"4 sur l'adversaire, aucun voisin adverse",
         {{0, 3, J}, {1, 1, R}, {2, 1, J}, {3, 2, J}},
         3},
        {"4 sur l'adversaire, un seul voisin adverse",
         {{0, 3, J}, {1, 1, R}, {2, 3, R}, {3, 1, J}},
         0},
        {"4 sur l'adversaire, un voisin de 1", {{0, 3, J}, {1, 1, R}, {2, 1, R}, {3, 3, R}}, 0},
        {"4 sur l'adversaire, une seule case vide autour", {{0, 3, J}, {1, 1, R}, {3, 2, J}}, 0},
        {"3 sur l'adversaire", {{0, 2, J}, {1, 1, R}, {2, 3, R}}, 4},
        {"3 sur l'adversaire, un voisin de 2", {{0, 2, J}, {1, 1, R}, {2, 2, R}}, 0},
        {"pion sur pion adverse", {{0, 1, J}, {1, 1, R}, {2, 1, R}}, 5},
        {"pion sur pion adverse, un voisin de 3", {{0, 1, J}, {1, 1, R}, {2, 3, R}}, 0},
        {"pions adverses vers 5, voisin de 3 a moi", {{0, 1, R}, {1, 1, R}, {2, 3, J}}, 6},
        {"pions adverses vers 5, voisin de 2", {{0, 1, R}, {1, 2, R}, {2, 2, R}}, 6},
        {"pions adverses vers 4: jamais", {{0, 2, R}, {1, 2, R}, {2, 1, R}}, 0},
        {"pions adverses sans voisin pour finir", {{0, 1, R}, {1, 1, R}, {3, 1, J}}, 0},
        {"pions adverses qui font 5", {{0, 2, R}, {1, 3, R}}, 0},
        {"pion adverse sur le mien", {{0, 1, R}, {1, 1, J}, {2, 3, R}}, 0},
    };
    const ListeCoups l = testhote::liste({{0, 1}});
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        const auto t = jouerTour(testhote::position(J, c.piles), l);
        EXPECT_EQ(t.sorties.out, c.passe == 0 ? traceHasard(J) : trace(J, c.passe, {0}, 0));
        EXPECT_EQ(t.sorties.err, "");
        EXPECT_EQ(t.appels, std::vector<int32_t>{0});
    }
}

// An earlier pass wins whatever the list order; a pass stores every move of its kind.
TEST_F(Empileur, PasseLaPlusHauteGagne) {
    testhote::definirVoisins(6, {7, 5});
    testhote::definirVoisins(7, {6, 8});
    const Position p = testhote::position(
        J,
        {{0, 1, J}, {1, 1, R}, {2, 1, R}, {4, 2, J}, {5, 3, R}, {6, 3, J}, {7, 2, J}, {8, 1, R}});
    struct Cas {
        const char *nom;
        std::vector<Coup> coups;
        int passe;
        std::vector<int32_t> stockes;
    } cas[] = {
        {"passe 1 apres un coup de la passe 5", {{0, 1}, {4, 5}}, 1, {1}},
        {"passe 2 apres un coup de la passe 5", {{0, 1}, {6, 7}, {7, 6}}, 2, {1, 2}},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        srand(3);
        const int a = rand() % int(c.stockes.size());
        srand(3);
        const auto t = jouerTour(p, testhote::liste(c.coups));
        EXPECT_EQ(t.sorties.out, trace(J, c.passe, c.stockes, a));
        EXPECT_EQ(t.appels, std::vector<int32_t>{c.stockes[size_t(a)]});
    }
}

// More candidates than the hundred slots a smaller table would hold; the draw lands past them.
TEST_F(Empileur, PlusDeCentCandidats) {
    const Position p = testhote::position(J, {{0, 2, J}, {1, 3, R}});
    ListeCoups l{};
    for (l.nombre = 0; l.nombre < 150; ++l.nombre) l.coups[l.nombre] = Coup{0, 1};
    std::vector<int32_t> stockes;
    for (int32_t i = 0; i < 150; ++i) stockes.push_back(i);
    const unsigned graine = graineOu(150, [](const std::vector<int> &t) { return t[0] >= 100; });
    const int a = testhote::restes(graine, 1, 150)[0];
    const auto t = testhote::jouerTourTire(graine, 1, p, l);
    EXPECT_EQ(t.sorties.out, trace(J, 1, stockes, a));
    EXPECT_EQ(t.appels, std::vector<int32_t>{a});
}

// Every move has an own origin or completes five: drawing again could never end, so the first
// draw is played, with the message of an accepted draw.
TEST_F(Empileur, AucunTirageAcceptable) {
    const Position p = testhote::position(J, {{0, 1, J}, {1, 1, J}, {2, 2, R}, {3, 3, R}});
    const ListeCoups l = testhote::liste({{0, 1}, {2, 3}, {3, 2}});
    const auto t = testhote::jouerTourTire(11, 1, p, l); // one draw only
    EXPECT_EQ(t.sorties.out, traceHasard(J));
    EXPECT_EQ(t.appels, std::vector<int32_t>{testhote::restes(11, 1, 3)[0]});
}

TEST_F(Empileur, ListeVide) {
    testhote::verifierListeVide("Ma couleur : rouge\n");
}

// Whole games on the standard board, the player on both sides: one index per turn, always in
// the list.
TEST(EmpileurPartie, PartiesCompletes) {
    testhote::jouerParties(10, [](const Position &, const ListeCoups &l, const testhote::Tour &t) {
        return testhote::indiceUnique(l, t);
    });
}
