#include "mesures.h"

#include "vaskor.h"

#include <gtest/gtest.h>

namespace page_test {

using nlohmann::json;

void verifierNumeros(const json &numeros, double auMoins) {
    ASSERT_EQ(numeros.size(), size_t(NB_COLONNES));
    for (int i = 0; i < NB_COLONNES; ++i) {
        const json &n = numeros[size_t(i)];
        SCOPED_TRACE("case " + std::to_string(i) + " : " + n.dump());
        EXPECT_EQ(n["cell"], i);
        EXPECT_EQ(n["texte"], std::to_string(i));
        EXPECT_GE(n["taille"].get<double>(), auMoins);
        // What the glyphs take on screen follows the font size: the size is not only declared.
        EXPECT_GE(n["hauteurTexte"].get<double>(), auMoins);
        EXPECT_TRUE(n["dedans"].get<bool>());
        EXPECT_FALSE(n["croiseHauteur"].get<bool>());
        if (!n["tailleHauteur"].is_null()) {
            EXPECT_LT(n["taille"].get<double>(), n["tailleHauteur"].get<double>());
        }
    }
}

std::vector<std::string> ouvrirRegles(Onglet &onglet) {
    const json avant = onglet.evaluer(LIRE_REGLES);
    if (avant.is_null()) {
        ADD_FAILURE() << "no rules panel";
        return {};
    }
    EXPECT_EQ(avant["titre"], "Règles du jeu");
    EXPECT_EQ(avant["ouvert"], false);
    EXPECT_EQ(avant["visibles"], 0);
    onglet.cliquerSur("#regles summary");
    const json apres = onglet.evaluer(LIRE_REGLES);
    EXPECT_EQ(apres["ouvert"], true);
    const std::vector<std::string> points = apres["points"];
    EXPECT_EQ(apres["visibles"], points.size());
    EXPECT_LE(apres["droite"].get<double>(),
              onglet.evaluer("document.documentElement.clientWidth").get<double>());
    // Each rule a person needs, in the words the panel says it with.
    const char *const faits[] = {
        "48 cases",               // the board
        "Jaune joue en premier",  // who starts
        "toute la pile",          // a move takes a whole stack...
        "case voisine",           // ...onto a neighbouring one...
        "ne doit pas dépasser 5", // ...five pieces at most
        "n’importe quelle pile",  // either player moves any stack
        "plus aucun coup",        // what ends the game
        "on ne passe jamais",     // no move for one is no move for both
        "sur le plus de piles",   // who wins
        "le plus de piles de 5",  // the tie-break
        "la partie est nulle",    // otherwise a draw
    };
    for (const char *fait : faits) {
        bool trouve = false;
        for (const std::string &p : points) trouve = trouve || p.find(fait) != std::string::npos;
        EXPECT_TRUE(trouve) << fait;
    }
    return points;
}

} // namespace page_test
