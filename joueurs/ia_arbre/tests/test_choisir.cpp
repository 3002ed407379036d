// The minimax player's turn through its real choisirCoup, on the standard board.
#include "arbre.h"
#include "reference.h"
#include "testhote.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using testhote::jouerTour;
using testhote::position;

namespace {

// The whole output of a turn. Only the time taken varies from run to run: it is read from the
// output, checked to be a "%f" number, and put back into the expected text, which is then compared
// whole.
std::string sortieAttendue(const std::string &sortie, const char *couleur, int32_t nombre) {
    const std::string avant = "Meilleur coup trouvé en ", apres = " secondes\n";
    std::string temps = "?";
    const size_t debut = sortie.rfind(avant);
    if (debut != std::string::npos && sortie.size() >= debut + avant.size() + apres.size()) {
        temps = sortie.substr(debut + avant.size(),
                              sortie.size() - apres.size() - debut - avant.size());
        const size_t point = temps.find('.');
        const bool nombreDecimal = point != std::string::npos && point > 0 &&
                                   temps.size() - point == 7 &&
                                   temps.find_first_not_of("0123456789.") == std::string::npos &&
                                   temps.find('.', point + 1) == std::string::npos;
        if (!nombreDecimal) temps = "?";
    }
    return std::string("Je suis le joueur ") + couleur + "\nIl y a " + std::to_string(nombre) +
           " coups possibles...\n" + avant + temps + apres;
}

// Of the list only nombre is read, and only to set the depth: a list of any length can stand with
// a position, so the depth shows in the move the player names.
ListeCoups listeDe(int32_t nombre) {
    ListeCoups l{};
    l.nombre = nombre;
    return l;
}

// A position whose best move differs at depths 3, 5 and 7.
const Position SELON_PROFONDEUR = position(JAUNE, {{11, 1, JAUNE},
                                                   {12, 3, ROUGE},
                                                   {14, 2, ROUGE},
                                                   {18, 1, ROUGE},
                                                   {21, 1, ROUGE},
                                                   {23, 1, JAUNE},
                                                   {27, 1, JAUNE},
                                                   {28, 1, ROUGE}});

CoupEvalue exhaustive(uint8_t couleur, uint8_t profondeur, const Position &p) {
    reference::Compte compte;
    return reference::minimax(couleur, profondeur, p, compte);
}

} // namespace

TEST(ChoisirCoup, ProfondeurSelonLeNombreDeCoups) {
    // What each depth would choose, so that the cases below tell the depths apart.
    ASSERT_EQ(exhaustive(JAUNE, 3, SELON_PROFONDEUR).indice, 0);
    ASSERT_EQ(exhaustive(JAUNE, 5, SELON_PROFONDEUR).indice, 7);
    ASSERT_EQ(exhaustive(JAUNE, 7, SELON_PROFONDEUR).indice, 2);
    struct Cas {
        int32_t nombre, indice;
    } cas[] = {{384, 0}, {61, 0}, {60, 7}, {26, 7}, {25, 2}, {1, 2}};
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nombre);
        const auto t = jouerTour(SELON_PROFONDEUR, listeDe(c.nombre));
        EXPECT_EQ(t.sorties.out, sortieAttendue(t.sorties.out, "jaune", c.nombre));
        EXPECT_EQ(t.sorties.err, "");
        EXPECT_EQ(t.appels, std::vector<int32_t>{c.indice});
    }
}

TEST(ChoisirCoup, CasDeLaRacine) {
    struct Cas {
        const char *nom;
        Position position;
        const char *couleur;
        int32_t indice;
    } cas[] = {
        // Cells 12 to 15 lie in a row, each touching only the next. 13 -> 12 and 13 -> 14 (moves
        // 1 and 2) both leave red without a move, worth +10000 to the search; 12 -> 13 and
        // 14 -> 13 let red leave yellow without one. The first of the two best is named.
        {"egalite", position(JAUNE, {{12, 1, JAUNE}, {13, 1, ROUGE}, {14, 1, JAUNE}}), "jaune", 1},
        // Whatever red plays, yellow can answer so that red is left without a move: every move
        // is worth -10000, the search keeps none, and the first one is named.
        {"racine sans coup retenu",
         position(ROUGE, {{12, 1, JAUNE}, {13, 1, ROUGE}, {14, 1, JAUNE}, {15, 1, ROUGE}}), "rouge",
         0},
        {"aucun coup, piles loin", position(ROUGE, {{0, 1, JAUNE}, {47, 1, ROUGE}}), "rouge", -1},
        {"aucun coup, piles trop hautes", position(JAUNE, {{12, 3, JAUNE}, {13, 3, ROUGE}}),
         "jaune", -1},
        {"plateau vide, tour 0", position(0, {}), "jaune", -1},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        const int32_t nombre = getCoupsLegaux(c.position).nombre;
        const auto t = jouerTour(c.position, getCoupsLegaux(c.position));
        EXPECT_EQ(t.sorties.out, sortieAttendue(t.sorties.out, c.couleur, nombre));
        EXPECT_EQ(t.sorties.err, "");
        EXPECT_EQ(t.appels, std::vector<int32_t>{c.indice});
    }
    // The search itself still reports that it kept no move; only the index passed changes.
    const Position perdue =
        position(ROUGE, {{12, 1, JAUNE}, {13, 1, ROUGE}, {14, 1, JAUNE}, {15, 1, ROUGE}});
    EXPECT_EQ(minimax(ROUGE, 7, perdue).indice, -1);
    EXPECT_EQ(minimax(ROUGE, 7, perdue).valeur, -10000);
}
