#include "testhote.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

using testhote::jouerTour;
using testhote::liste;
using testhote::position;

namespace {

// Standard input read from a pipe that holds `texte` and is then closed, as when the answers come
// from a script; the player's own descriptor 0 is the pipe. The destructor drops what was left
// unread, in the stream's buffer too, and gives standard input back.
class Entree {
  public:
    explicit Entree(const std::string &texte) {
        int tube[2];
        if (pipe(tube) != 0) abort();
        if (write(tube[1], texte.data(), texte.size()) != ssize_t(texte.size())) abort();
        close(tube[1]);
        sauvegarde_ = dup(0);
        dup2(tube[0], 0);
        close(tube[0]);
        clearerr(stdin);
    }
    ~Entree() {
        while (getchar() != EOF) {}
        clearerr(stdin);
        dup2(sauvegarde_, 0);
        close(sauvegarde_);
    }
    Entree(const Entree &) = delete;
    Entree &operator=(const Entree &) = delete;

  private:
    int sauvegarde_;
};

const Position POSITION = position(
    JAUNE,
    {{0, 1, JAUNE}, {1, 4, ROUGE}, {12, 2, ROUGE}, {13, 1, JAUNE}, {20, 3, JAUNE}, {21, 2, JAUNE}});
const ListeCoups TROIS = liste({{0, 1}, {12, 13}, {21, 20}});
const std::string LIGNES = "Coup 0 : 0 (1 - jaune) ->1 (4 - rouge) \n"
                           "Coup 1 : 12 (2 - rouge) ->13 (1 - jaune) \n"
                           "Coup 2 : 21 (2 - jaune) ->20 (3 - jaune) \n";

} // namespace

// The printout, the prompt, the echo and the index passed, byte for byte; what is typed is passed
// on without any range test.
TEST(Humain, AfficheDemandeEtTransmet) {
    struct Cas {
        const char *nom;
        uint8_t tour;
        ListeCoups liste;
        const char *tape;
        std::string sortie;
        int32_t indice;
    } cas[] = {
        {"choix dans la liste", JAUNE, TROIS, "2\n",
         "Ma couleur : jaune\n" + LIGNES + "Votre choix ? Vous avez choisi 2\n", 2},
        {"rouge", ROUGE, TROIS, "0\n",
         "Ma couleur : rouge\n" + LIGNES + "Votre choix ? Vous avez choisi 0\n", 0},
        {"tour 0 dit jaune", 0, TROIS, "1\n",
         "Ma couleur : jaune\n" + LIGNES + "Votre choix ? Vous avez choisi 1\n", 1},
        {"liste vide", ROUGE, liste({}), "4\n",
         "Ma couleur : rouge\nVotre choix ? Vous avez choisi 4\n", 4},
        {"7 sur 5 coups", JAUNE, liste({{0, 1}, {1, 0}, {12, 13}, {13, 12}, {21, 20}}), "7\n",
         "Ma couleur : jaune\n"
         "Coup 0 : 0 (1 - jaune) ->1 (4 - rouge) \n"
         "Coup 1 : 1 (4 - rouge) ->0 (1 - jaune) \n"
         "Coup 2 : 12 (2 - rouge) ->13 (1 - jaune) \n"
         "Coup 3 : 13 (1 - jaune) ->12 (2 - rouge) \n"
         "Coup 4 : 21 (2 - jaune) ->20 (3 - jaune) \n"
         "Votre choix ? Vous avez choisi 7\n",
         7},
        {"negatif", JAUNE, TROIS, "-3\n",
         "Ma couleur : jaune\n" + LIGNES + "Votre choix ? Vous avez choisi -3\n", -3},
        {"blancs et signe", JAUNE, TROIS, " \n\t +12 \n",
         "Ma couleur : jaune\n" + LIGNES + "Votre choix ? Vous avez choisi 12\n", 12},
        {"sans fin de ligne", JAUNE, TROIS, "1",
         "Ma couleur : jaune\n" + LIGNES + "Votre choix ? Vous avez choisi 1\n", 1},
        {"trop grand pour 32 bits", JAUNE, TROIS, "99999999999\n",
         "Ma couleur : jaune\n" + LIGNES + "Votre choix ? Vous avez choisi 2147483647\n",
         2147483647},
        {"trop petit pour 32 bits", JAUNE, TROIS, "-2147483649\n",
         "Ma couleur : jaune\n" + LIGNES + "Votre choix ? Vous avez choisi -2147483648\n",
         INT32_MIN},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        Position p = POSITION;
        p.tour = c.tour;
        Entree entree(c.tape);
        const auto t = jouerTour(p, c.liste);
        EXPECT_EQ(t.sorties.out, c.sortie);
        EXPECT_EQ(t.sorties.err, "");
        EXPECT_EQ(t.appels, std::vector<int32_t>{c.indice});
    }
}

// A read that yields no number passes -1, which the host refuses and asks again; it returns at
// once, and text that is not a number is dropped up to the end of its line, so the next ask reads
// the next line. A number leaves the rest of its line for the next ask, as "%d" does.
TEST(Humain, LectureSansNombre) {
    struct Cas {
        const char *nom, *tape;
        std::vector<int32_t> indices; // one turn per index, on the same input
    } cas[] = {
        {"entree fermee", "", {-1, -1}},
        {"blancs puis fin", "  \n\n", {-1}},
        {"texte puis nombre", "abc\n5\n", {-1, 5}},
        {"nombre suivi de texte", "3abc\n4\n", {3, -1, 4}},
        {"deux nombres sur une ligne", "3 4\n", {3, 4, -1}},
        {"signe seul", "-\n6\n", {-1, 6}},
        {"signe puis texte", "+x 7\n8", {-1, 8}},
        {"texte sans fin de ligne", "zz", {-1, -1}},
    };
    const std::string debut = "Ma couleur : jaune\n" + LIGNES + "Votre choix ? Vous avez choisi ";
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        Entree entree(c.tape);
        for (int32_t indice : c.indices) {
            const auto t = jouerTour(POSITION, TROIS);
            EXPECT_EQ(t.sorties.out, debut + std::to_string(indice) + "\n");
            EXPECT_EQ(t.sorties.err, "");
            EXPECT_EQ(t.appels, std::vector<int32_t>{indice});
        }
    }
}
