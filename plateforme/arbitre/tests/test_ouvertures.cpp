// Opening suites: the file's lines, good and bad, each fault refused with its line; tournaments
// and tests played from a suite, in order or shuffled; a record file that belongs to another suite;
// and `arbitre ouvertures`, whose suites read back without duplicates.
#include "arbitre_essai.h"
#include "partie/ouvertures.h"
#include "partie/regles.h"
#include "plateau.h"
#include "series/calendrier.h"
#include "series/sprt.h"

#include <algorithm>
#include <set>

namespace {

using namespace essais;

// The standard start, as a suite writes it.
const std::string DEPART = "J1R1/J1R1J1R1/R1J1R1J1R1J1/J1R1J1R1J1R1J1R1/J1R1J1R1R1J1R1J1/"
                           "R1J1R1J1R1J1R1J1/J1R1J1R1J1R1/R1J1R1J1/R1J1";
// After 0-1: cell 0 empty, yellow's stack of two on cell 1, red to move.
const std::string APRES_0_1 = ".J2/J1R1J1R1/R1J1R1J1R1J1/J1R1J1R1J1R1J1R1/J1R1J1R1R1J1R1J1/"
                              "R1J1R1J1R1J1R1J1/J1R1J1R1J1R1/R1J1R1J1/R1J1";
// Nine stacks of five and one of three: no stack can go anywhere.
const std::string FINIE = "J5R5/J5R5J5R5/J5R5J5R3../......../......../......../....../..../..";

// Compares raw bytes, so the side to move counts as much as the stacks. A field added to Position
// would be covered with no change here, but padding bytes, if there were some, would be compared
// too.
bool memePosition(const Position &a, const Position &b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Pins the text form on which the suites in these tests are built: the stacks row by row, then a
// space and the colour to move. DEPART holds the stacks alone, so each use has to add the colour.
TEST(Ouvertures, LaPositionDeDepartSEcritCommeLeDessin) {
    EXPECT_EQ(positionEnTexte(plateau::POSITION_DEPART), DEPART + " jaune");
}

// Each line is read, compared with the expected start and moves, written back, then read once
// more. Tabs, repeated spaces and the carriage return of a CRLF file only separate words. A
// standard start spelled out in full comes back as « départ », so the suite writes it in one way
// whatever the line said.
TEST(Ouvertures, BonnesLignesLuesEtRelues) {
    // Reached by playing the move rather than by reading text, so the parser is checked against
    // the library's own result, red to move included.
    const Position apres01 = jouerCoup(plateau::POSITION_DEPART, 0, 1);
    struct Cas {
        std::string ligne;
        std::vector<Coup> coups;
        Position depart;
        std::string canonique; // what the suite writes back
    } cas[] = {
        {"0-1", {{0, 1}}, plateau::POSITION_DEPART, "0-1"},
        {"  0-1\t2-3 \r", {{0, 1}, {2, 3}}, plateau::POSITION_DEPART, "0-1 2-3"},
        {"départ", {}, plateau::POSITION_DEPART, "départ"},
        {"position " + DEPART + " jaune", {}, plateau::POSITION_DEPART, "départ"},
        {"position " + APRES_0_1 + " rouge", {}, apres01, "position " + APRES_0_1 + " rouge"},
        {"position   " + APRES_0_1 + "   rouge  ", {}, apres01, "position " + APRES_0_1 + " rouge"},
    };
    for (const Cas &c : cas) {
        Ouverture o;
        const Erreur e = lireOuverture(c.ligne, o);
        ASSERT_FALSE(e) << c.ligne << " : " << e.raison;
        EXPECT_TRUE(memePosition(o.depart, c.depart)) << c.ligne;
        // A wrong count must stop the test here, since the loop below uses one index for both
        // lists.
        ASSERT_EQ(o.coups.size(), c.coups.size()) << c.ligne;
        for (size_t k = 0; k < o.coups.size(); ++k) {
            EXPECT_EQ(o.coups[k].origine, c.coups[k].origine) << c.ligne;
            EXPECT_EQ(o.coups[k].destination, c.coups[k].destination) << c.ligne;
        }
        EXPECT_EQ(ouvertureEnTexte(o), c.canonique);
        // The second reading is judged by the position it leads to, because that is where the
        // players take over.
        Ouverture relue;
        ASSERT_FALSE(lireOuverture(ouvertureEnTexte(o), relue));
        EXPECT_TRUE(memePosition(apresOuverture(relue.depart, relue.coups),
                                 apresOuverture(o.depart, o.coups)))
            << c.ligne;
    }
}

// The rules' two questions, shared by suites, records and the game: a move is legal only where the
// library lists it, and an opening's moves are played in order from its own start.
TEST(Regles, UnCoupEstLegalSeulementSIlEstDansLaListe) {
    const Position depart = plateau::POSITION_DEPART, apres01 = jouerCoup(depart, 0, 1);
    // The library's list is the reference: each move in it must be accepted, then samples from
    // outside it must be refused.
    const ListeCoups l = getCoupsLegaux(depart);
    for (int k = 0; k < l.nombre; ++k) EXPECT_TRUE(estLegal(depart, l.coups[k])) << k;
    // Cells go from 0 to 47, so 47 is on the board but no neighbour of 0, while 48 is the first
    // number past the end. In apres01 the move 0-1 has emptied cell 0, which then fails both as an
    // origin (0-2) and as a destination (2-0).
    const struct {
        Position position;
        Coup coup;
        const char *pourquoi;
    } illegaux[] = {
        {depart, {0, 0}, "sur sa propre case"},  {depart, {0, 47}, "vers une case non voisine"},
        {depart, {0, 48}, "hors du plateau"},    {apres01, {0, 2}, "depuis une case vide"},
        {apres01, {2, 0}, "vers une case vide"}, {Position{}, {0, 1}, "plateau vide"},
    };
    for (const auto &c : illegaux) EXPECT_FALSE(estLegal(c.position, c.coup)) << c.pourquoi;
}

// An empty list gives the start back unchanged. The other two cases must meet: 0-1 then 2-3 from
// the standard start, and 2-3 alone from the position after 0-1. The second would fail if the
// moves were always applied to the standard start.
TEST(Regles, ApresOuvertureJoueLesCoupsDansLOrdreDepuisSonDepart) {
    const Position depart = plateau::POSITION_DEPART, apres01 = jouerCoup(depart, 0, 1);
    EXPECT_TRUE(memePosition(apresOuverture(depart, {}), depart));
    EXPECT_TRUE(memePosition(apresOuverture(depart, {{0, 1}, {2, 3}}), jouerCoup(apres01, 2, 3)));
    EXPECT_TRUE(memePosition(apresOuverture(apres01, {{2, 3}}), jouerCoup(apres01, 2, 3)));
}

class Suites : public Arbitre {
  protected:
    // Writes a suite in the test's folder and returns its path. A second call with the default
    // name replaces the first file, which is how a test changes a suite while its path stays the
    // same.
    std::string suite(const std::string &texte, const std::string &nom = "suite.txt") const {
        const std::string chemin = dossier + "/" + nom;
        // Binary mode keeps carriage returns, NUL and invalid bytes as given. The stream is a
        // temporary, closed at the end of this statement, so the file is complete before the path
        // reaches a reader.
        std::ofstream(chemin, std::ios::binary) << texte;
        return chemin;
    }
};

// Each bad line comes after a comment, a blank line and a good opening: the fault names line 4,
// and nothing of the suite is kept.
TEST_F(Suites, MauvaisesLignesRefuseesAvecLeurNumero) {
    const std::string forme = "position attendue sous la forme : position RANGÉES TRAIT (les 9 "
                              "rangées séparées par « / », puis jaune ou rouge)";
    const std::string pasUnCoup =
        " n'est pas un coup (attendu : origine-destination, par exemple 12-13)";
    const std::string caseInvalide =
        " invalide (attendu : « . » pour une case vide, ou J ou R suivi d'une hauteur de 1 à 5)";
    std::string vingtCinqJaunes = DEPART;
    vingtCinqJaunes[2] = 'J'; // cell 1: red becomes yellow
    // Cell 0 becomes a stack of two. There are still 48 stacks, which agree with yellow to move,
    // so the total of 49 pieces is what remains to refuse.
    std::string quaranteNeuf = DEPART;
    quaranteNeuf[1] = '2';
    // The side to move follows from the stacks: each move merges two, so 48 less the number of
    // stacks is the number of moves played, and an even number means yellow. 47 stacks give 1 move
    // and red. The finished position has 10 stacks, hence 38 moves and yellow, and 9 × 5 + 3 = 48
    // pieces: it is coherent, and is refused because no move is left.
    struct Cas {
        std::string ligne, raison;
    } cas[] = {
        // Moves.
        {"0-5", "coup 1 (0-5) illégal pour jaune, au trait"},
        {"0-1 1-0", "coup 2 (1-0) illégal pour rouge, au trait"},
        {"0-1 2-3 0-2", "coup 3 (0-2) illégal pour jaune, au trait"},
        {"0-48", "coup 1 : case 48 hors du plateau (les cases vont de 0 à 47)"},
        {"0-1 99-2", "coup 2 : case 99 hors du plateau (les cases vont de 0 à 47)"},
        {"0-1 abc", "coup 2 : « abc »" + pasUnCoup},
        {"0 1", "coup 1 : « 0 »" + pasUnCoup},
        {"0->1", "coup 1 : « 0->1 »" + pasUnCoup},
        {"-1-2", "coup 1 : « -1-2 »" + pasUnCoup},
        {"bonjour", "coup 1 : « bonjour »" + pasUnCoup},
        {"départ 0-1", "coup 1 : « départ »" + pasUnCoup},
        // Positions.
        {"position", forme},
        {"position " + DEPART, forme},
        {"position " + DEPART + " bleu", "position : trait « bleu » : jaune ou rouge attendu"},
        {"position " + DEPART + " rouge",
         "position : trait incohérent : 48 piles, donc 0 coups joués et jaune au trait"},
        {"position " + APRES_0_1 + " jaune",
         "position : trait incohérent : 47 piles, donc 1 coups joués et rouge au trait"},
        {"position X1" + DEPART.substr(2) + " jaune", "position : case 0 : « X1 »" + caseInvalide},
        {"position J6" + DEPART.substr(2) + " jaune", "position : case 0 : « J6 »" + caseInvalide},
        {"position J0" + DEPART.substr(2) + " jaune", "position : case 0 : « J0 »" + caseInvalide},
        {"position " + DEPART.substr(2) + " jaune", "position : rangée 1 : 1 cases au lieu de 2"},
        {"position J1" + DEPART + " jaune", "position : rangée 1 : plus de 2 cases"},
        {"position " + DEPART + "/R1 jaune", "position : plus de 9 rangées"},
        {"position " + DEPART.substr(0, DEPART.rfind('/')) + " jaune",
         "position : 8 rangées au lieu de 9"},
        {"position " + quaranteNeuf + " jaune", "position : 49 pièces au lieu de 48"},
        {"position " + vingtCinqJaunes + " jaune",
         "position : pièces impossibles : jaune ne peut avoir ses 24 pièces dans ces piles"},
        // Games already over.
        {"position " + FINIE + " jaune", "position finie : aucun coup n'y est possible"},
    };
    for (const Cas &c : cas) {
        // A good line also follows the bad one: a reader that skipped the fault would return a
        // usable suite, and the comparison below would fail.
        const std::string chemin = suite("# une suite\n\n0-1\n" + c.ligne + "\n2-3\n");
        Suite s;
        const Erreur e = lireSuite(chemin, s);
        EXPECT_EQ(e.raison, chemin + ", ligne 4 : " + c.raison) << c.ligne;
        // The referee refuses it the same way, before anything is written or played.
        const Execution x = arbitre({"tournoi", "--ouvertures", chemin, "--sortie", record(),
                                     faute("premier"), "ia_glouton"});
        EXPECT_EQ(x.statut, 2);
        EXPECT_EQ(x.err, "arbitre : " + chemin + ", ligne 4 : " + c.raison + "\n");
        EXPECT_EQ(x.out, "");
        // The record does not exist before the first case and no case may create it, so its
        // absence can be checked again after each one.
        EXPECT_NE(access(record().c_str(), F_OK), 0) << c.ligne;
    }
    // Whole-file faults.
    struct CasFichier {
        std::string texte, raison;
    } fichiers[] = {
        {"", "aucune ouverture (une par ligne ; les lignes vides et celles qui commencent par # "
             "sont ignorées)"},
        {"# rien\n\n   \n", "aucune ouverture (une par ligne ; les lignes vides et celles qui "
                            "commencent par # sont ignorées)"},
        {"0-1\n" + std::string(5000, ' ') + "2-3\n", "ligne 2 : ligne de plus de 4096 octets"},
        {"0-1\n0-1\xff\n", "ligne 2 : coup 1 : « 0-1\\xff »" + pasUnCoup},
        {"0-1\n" + std::string("2-3\0 4-5", 8) + "\n",
         "ligne 2 : coup 1 : « 2-3\\x00 »" + pasUnCoup},
        {"0-1\n2-3 " + std::string(4092, ' ') + "9-9", "ligne 2 : ligne de plus de 4096 octets"},
        {"0-1\n0-48", "ligne 2 : coup 1 : case 48 hors du plateau (les cases vont de 0 à 47)"},
    };
    for (const CasFichier &c : fichiers) {
        const std::string chemin = suite(c.texte);
        Suite s;
        // A reason tied to a line follows a comma, as in « suite.txt, ligne 2 : », and one about
        // the whole file follows a colon, as in « suite.txt : aucune ouverture ». The first word
        // of the reason decides which.
        const std::string attendu =
            chemin + (c.raison.rfind("ligne", 0) == 0 ? ", " : " : ") + c.raison;
        EXPECT_EQ(lireSuite(chemin, s).raison, attendu);
    }
    // A file that cannot be opened has no line to name: the system's own message follows the path.
    Suite s;
    EXPECT_EQ(lireSuite(dossier + "/absente", s).raison,
              dossier + "/absente : No such file or directory");
}

// What the games of a record file began with, in the record's order, as suite lines.
std::vector<std::string> ouverturesJouees(const std::vector<Partie> &parties) {
    std::vector<std::string> r;
    // Takes the start and the opening's moves, not the moves that the players chose afterwards.
    for (const Partie &p : parties) r.push_back(ouvertureEnTexte({p.depart, p.ouverture}));
    return r;
}

// Three openings, each played twice with the colours exchanged, make 6 games. With one job the
// record follows the order of play, so game k, counted from 0, has opening k / 2, and the first
// player is yellow when k is even: games 2 and 3 both play lignes[1].
TEST_F(Suites, TournoiJoueLaSuiteDansLOrdreChaqueOuvertureDeuxFois) {
    const std::vector<std::string> lignes = {"0-1 2-3", "position " + APRES_0_1 + " rouge",
                                             "départ"};
    const std::string chemin =
        suite("# trois ouvertures\n" + lignes[0] + "\n\n" + lignes[1] + "\n" + lignes[2] + "\n");
    const std::string a = faute("premier"), b = "ia_glouton";
    const Execution e =
        arbitre({"tournoi", "--ouvertures", chemin, "--jobs", "1", "--sans-coup", "hasard",
                 "--sortie", record(), "--journaux", dossier + "/j", a, b});
    ASSERT_EQ(e.statut, 0) << e.err;
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test, and the text that follows may vary.
    EXPECT_EQ(e.out.rfind("Tournoi : 2 joueurs, 6 parties ; 1 à la fois.\n", 0), 0u) << e.out;
    const std::vector<Partie> ps = parties();
    ASSERT_EQ(ps.size(), 6u);
    for (size_t k = 0; k < ps.size(); ++k) {
        EXPECT_EQ(ouvertureEnTexte({ps[k].depart, ps[k].ouverture}), lignes[k / 2]) << k;
        EXPECT_EQ(ps[k].jaune, k % 2 == 0 ? a : b) << k;
        EXPECT_EQ(ps[k].rouge, k % 2 == 0 ? b : a) << k;
    }
    // Each log names its opening as the suite writes it.
    std::string fichier = a;
    std::replace(fichier.begin(), fichier.end(), '/', '_');
    const std::string journal = lire(dossier + "/j/3-" + fichier + "-ia_glouton.log");
    EXPECT_EQ(journal.rfind("Partie 3 du tournoi : jaune = " + a + ", rouge = " + b +
                                "\nOuverture de " + chemin + " : " + lignes[1] + "\n",
                            0),
              0u)
        << journal.substr(0, 300);
    // From the position, red moved first.
    ASSERT_FALSE(ps[2].coups.empty());
    EXPECT_EQ(ps[2].coups[0].couleur, ROUGE);

    // A game from a position replays, and the standings read the file.
    const Execution rejeu = arbitre({"rejouer", "--couleurs", "non", record(), "3"});
    ASSERT_EQ(rejeu.statut, 0) << rejeu.err;
    // The replay's header, without its date line.
    const size_t date = rejeu.out.find("Date : ");
    ASSERT_NE(date, std::string::npos);
    const std::string entete =
        rejeu.out.substr(0, date) + rejeu.out.substr(rejeu.out.find('\n', date) + 1);
    EXPECT_EQ(entete.rfind("Rejeu de la partie 3 de " + record() + "\nPartie : jaune = " + a +
                               ", rouge = " + b +
                               "\nDépart d'une position donnée, rouge au trait\n",
                           0),
              0u)
        << rejeu.out.substr(0, 300);
    const Execution c = arbitre({"classement", record()});
    EXPECT_EQ(c.statut, 0) << c.err;
    EXPECT_EQ(c.err, "");

    // --parties takes the first openings of the suite.
    const std::string deux = dossier + "/deux.jsonl";
    // For two players --parties counts openings, each played twice: 2 gives 4 games and leaves the
    // third line unused. The output is a new file because a record belongs to the settings that
    // began it.
    ASSERT_EQ(arbitre({"tournoi", "--ouvertures", chemin, "--parties", "2", "--jobs", "1",
                       "--sans-coup", "hasard", "--sortie", deux, a, b})
                  .statut,
              0);
    std::vector<Partie> ps2;
    ASSERT_FALSE(lireParties(deux, ps2));
    EXPECT_EQ(ouverturesJouees(ps2),
              (std::vector<std::string>{lignes[0], lignes[0], lignes[1], lignes[1]}));
}

TEST_F(Suites, VerificationDesMachinesLitLaSuite) {
    const std::string chemin = suite("0-1\n2-3\n");
    Suite s;
    ASSERT_FALSE(lireSuite(chemin, s));
    // The suite is reported ahead of the players, and its digest must equal the one computed by
    // lireSuite in this test, so both have read the same openings.
    Execution e =
        arbitre({"tournoi", "--verifier", "--ouvertures", chemin, "ia_glouton", "ia_discret"});
    EXPECT_EQ(e.statut, 0) << e.err;
    EXPECT_EQ(e.out.rfind("Ouvertures : " + chemin + ", 2 ouvertures (empreinte " +
                              enHexadecimal(s.empreinte) + ")\nia_glouton : prêt (",
                          0),
              0u)
        << e.out;
    // A name too long for the buffer may come back without its final NUL. The zeroed buffer and
    // the byte held back guarantee one.
    char machine[256] = {};
    gethostname(machine, sizeof machine - 1);
    e = arbitre({"tournoi", "--verifier", "--ouvertures", dossier + "/absente", "ia_glouton",
                 "ia_discret"});
    // An unreadable suite ends the check before a player is reported: standard output stays empty,
    // and the error names the machine that could not read the file.
    EXPECT_EQ(e.statut, 1);
    EXPECT_EQ(e.out, "");
    EXPECT_EQ(e.err, "arbitre : sur " + std::string(machine) + " : " + dossier +
                         "/absente : No such file or directory\n");
}

TEST_F(Suites, MelangeeSelonLaGraineEtReproductible) {
    std::string texte;
    std::vector<std::string> lignes;
    for (const char *l : {"0-1", "2-3", "4-5", "6-7", "10-11", "12-13"}) {
        lignes.push_back(l);
        texte += std::string(l) + "\n";
    }
    const std::string chemin = suite(texte);
    // Each game's opening, once per opening (both colours play it, one after the other).
    auto ordre = [&](const std::string &graine, const std::string &parties) {
        // The name carries the seed and the number of openings, so runs that differ in either have
        // a record of their own and are not refused as another tournament.
        const std::string sortie = dossier + "/m" + graine + "-" + parties + ".jsonl";
        const Execution e = arbitre({"tournoi", "--ouvertures", chemin, "--melanger", "--graine",
                                     graine, "--parties", parties, "--jobs", "1", "--sans-coup",
                                     "hasard", "--sortie", sortie, faute("premier"), "ia_glouton"});
        EXPECT_EQ(e.statut, 0) << e.err;
        std::vector<Partie> ps;
        EXPECT_FALSE(lireParties(sortie, ps));
        std::vector<std::string> r, tout = ouverturesJouees(ps);
        // With one job the two games of an opening are neighbours: indices 0 and 1, then 2 and 3.
        // They must agree, and together give one entry of the order.
        for (size_t k = 0; k < tout.size(); k += 2) {
            EXPECT_EQ(tout[k], tout[k + 1]);
            r.push_back(tout[k]);
        }
        return r;
    };
    const std::vector<std::string> un = ordre("1", "6"), encore = ordre("1", "6"),
                                   autre = ordre("2", "6");
    EXPECT_EQ(un, encore);
    // Six openings have 720 orders, the file's own among them. This inequality and the next
    // therefore hold for seeds 1 and 2 in particular; other seeds, or another way to shuffle,
    // might need different ones.
    EXPECT_NE(un, lignes);
    EXPECT_NE(un, autre);
    // A multiset ignores order but keeps counts: the shuffle may neither lose an opening nor play
    // one twice in a round.
    for (const auto *o : {&un, &autre})
        EXPECT_EQ(std::multiset<std::string>(o->begin(), o->end()),
                  std::multiset<std::string>(lignes.begin(), lignes.end()));
    // Past its end the suite is taken again from its start, in the same shuffled order.
    std::vector<std::string> deuxTours = un;
    // Eight openings from a suite of six are the whole shuffled order and then its first two. This
    // also shows that the order does not depend on --parties.
    deuxTours.insert(deuxTours.end(), un.begin(), un.begin() + 2);
    EXPECT_EQ(ordre("1", "8"), deuxTours);
}

TEST_F(Suites, RepriseAvecUneAutreSuiteRefusee) {
    const std::string chemin = suite("0-1\n2-3\n");
    // Repeats one command on one record, with extra options at the end, so that a run differs from
    // the first only by what a step changes.
    auto commande = [&](std::vector<std::string> plus) {
        std::vector<std::string> a = {"tournoi", "--ouvertures",   chemin,      "--jobs",
                                      "1",       "--sans-coup",    "hasard",    "--sortie",
                                      record(),  faute("premier"), "ia_glouton"};
        a.insert(a.end(), plus.begin(), plus.end());
        return a;
    };
    ASSERT_EQ(arbitre(commande({})).statut, 0);
    // The exact bytes after 2 openings × 2 games. Resuming with nothing to play, and each refusal,
    // must leave them as they are.
    const std::string avant = lire(record());
    Suite s;
    ASSERT_FALSE(lireSuite(chemin, s));
    // The closing parenthesis is left out on purpose: a shuffled suite adds « , mélangée » before
    // it.
    const std::string ici = "« " + chemin + " » (" + enHexadecimal(s.empreinte);
    // The settings line names the suite and its digest.
    EXPECT_NE(avant.find("\"ouvertures\":{\"empreinte\":\"" + enHexadecimal(s.empreinte) +
                         "\",\"fichier\":\"" + chemin + "\",\"melanger\":false}"),
              std::string::npos)
        << avant.substr(0, 400);

    // Comments and spacing are not the suite: the same command resumes with nothing to play.
    suite("# les mêmes\n  0-1\n\n2-3  \n");
    Execution e = arbitre(commande({}));
    EXPECT_EQ(e.statut, 0) << e.err;
    EXPECT_NE(e.out.find("4 parties, dont 4 déjà jouées"), std::string::npos) << e.out;
    EXPECT_EQ(lire(record()), avant);

    auto refus = [&](const std::string &difference) {
        return "arbitre : " + record() + " est le fichier d'un autre tournoi (" + difference +
               ") : relancez avec ses réglages, ou choisissez un autre --sortie\n";
    };
    e = arbitre(commande({"--melanger"}));
    EXPECT_EQ(e.statut, 1);
    EXPECT_EQ(e.err,
              refus("ouvertures : " + ici + ", mélangée) ici, " + ici + ") dans le fichier"));
    // Without the suite two settings differ: the openings are drawn at random, and « plis »,
    // recorded as 0 for a suite, becomes 4. --parties 2 asks for as many openings as the suite
    // holds, and the number of games is not among the differences.
    e = arbitre({"tournoi", "--jobs", "1", "--sans-coup", "hasard", "--sortie", record(),
                 "--parties", "2", faute("premier"), "ia_glouton"});
    EXPECT_EQ(e.statut, 1);
    EXPECT_EQ(e.err, refus("plis : 4 ici, 0 dans le fichier, ouvertures : tirées au hasard ici, " +
                           ici + ") dans le fichier"));
    // Another opening in the file: another suite.
    suite("0-1\n2-3 0-1\n");
    // The path has not changed, so the digest alone tells this suite from the recorded one.
    Suite autre;
    ASSERT_FALSE(lireSuite(chemin, autre));
    e = arbitre(commande({}));
    EXPECT_EQ(e.statut, 1);
    EXPECT_EQ(e.err, refus("ouvertures : « " + chemin + " » (" + enHexadecimal(autre.empreinte) +
                           ") ici, " + ici + ") dans le fichier"));
    EXPECT_EQ(lire(record()), avant);
}

TEST_F(Suites, SprtDepuisUneSuiteRepriseAuDebut) {
    const std::string chemin = suite("0-1\nposition " + APRES_0_1 + " rouge\n");
    const Execution e =
        arbitre({"sprt", faute("premier"), "ia_glouton", "--ouvertures", chemin, "--parties", "3",
                 "--jobs", "1", "--sans-coup", "hasard", "--sortie", record()});
    ASSERT_EQ(e.statut, 0) << e.err;
    // Three pairs from a suite of two: the first opening is played again, and counts again.
    EXPECT_NE(e.out.find("; paires 3 : "), std::string::npos) << e.out;
    EXPECT_NE(e.out.find("\nAucune conclusion après 3 paires (--parties).\n"), std::string::npos)
        << e.out;
    const std::vector<Partie> ps = parties();
    ASSERT_EQ(ps.size(), 6u);
    // Counted from the record itself: merging the two pairs that began with 0-1 would give 2.
    EXPECT_EQ(compterPaires(ps, faute("premier"), "ia_glouton").paires(), 3);
}

TEST_F(Suites, OuverturesEcritesSeRelisentSansDoublon) {
    const Execution e = arbitre({"ouvertures", "40", "3", "--graine", "5"});
    ASSERT_EQ(e.statut, 0) << e.err;
    EXPECT_EQ(e.err, "");
    // The header starts with #, so a suite's reader skips it, and the output can be saved and
    // played as it is. It also gives the command that produces the suite.
    EXPECT_EQ(e.out.rfind("# 40 ouvertures de 3 coups tirés au hasard, graine 5 (arbitre "
                          "ouvertures 40 3 --graine 5)\n",
                          0),
              0u);
    Suite s;
    ASSERT_FALSE(lireSuite(suite(e.out), s)) << e.out;
    ASSERT_EQ(s.ouvertures.size(), 40u);
    // Holds the positions reached, as bytes, rather than the moves. Two lists of moves that lead
    // to the same position would count once, so 40 entries for 40 openings rule out such
    // duplicates too.
    std::set<std::string> atteintes;
    for (const Ouverture &o : s.ouvertures) {
        EXPECT_EQ(o.coups.size(), 3u);
        const Position p = apresOuverture(o.depart, o.coups);
        atteintes.insert(std::string(reinterpret_cast<const char *>(&p), sizeof p));
    }
    EXPECT_EQ(atteintes.size(), 40u);
    // The same seed writes the same suite, to a file as to standard output; another seed another.
    const std::string fichier = dossier + "/ecrite.txt";
    const Execution f = arbitre({"ouvertures", "40", "3", "--graine", "5", "--sortie", fichier});
    EXPECT_EQ(f.statut, 0) << f.err;
    EXPECT_EQ(f.out, "");
    // The whole text is equal, header included: the command quoted there leaves --sortie out.
    EXPECT_EQ(lire(fichier), e.out);
    EXPECT_NE(arbitre({"ouvertures", "40", "3", "--graine", "6"}).out, e.out);

    // No move at all: one opening only, the start.
    const Execution zero = arbitre({"ouvertures", "1", "0"});
    EXPECT_EQ(zero.statut, 0);
    // The first line is the header and is cut off; what is left is the single opening.
    EXPECT_EQ(zero.out.substr(zero.out.find('\n') + 1), "départ\n");
    // The start has 292 moves: 300 openings of one move cannot be found, and nothing is written.
    const Execution trop = arbitre({"ouvertures", "300", "1", "--sortie", fichier});
    EXPECT_EQ(trop.statut, 1);
    EXPECT_EQ(trop.err, "arbitre : seulement 292 ouvertures distinctes de 1 coups trouvées en "
                        "4000 tirages, sur 300 demandées\n");
    // The failed command was given the path of the suite written above, whose content must
    // survive. Both limits on draws fit 1000 plus 10 for each opening asked: 4000 for 300, and
    // 1020 for 2 in the next case.
    EXPECT_EQ(lire(fichier), e.out);
    const Execution deux = arbitre({"ouvertures", "2", "0"});
    EXPECT_EQ(deux.statut, 1);
    EXPECT_EQ(deux.err, "arbitre : seulement 1 ouvertures distinctes de 0 coups trouvées en "
                        "1020 tirages, sur 2 demandées\n");
}

TEST(Ouvertures, UneOuvertureJoueePlusieursFoisFaitAutantDePaires) {
    auto partie = [](const std::string &j, const std::string &r, int resultat) {
        Partie p;
        p.jaune = j;
        p.rouge = r;
        p.resultat = resultat;
        p.depart = plateau::POSITION_DEPART;
        p.ouverture = {{0, 1}};
        return p;
    };
    // The same opening twice: A wins both games of the first pair, loses both of the second.
    const std::vector<Partie> parties = {partie("A", "B", JAUNE), partie("B", "A", ROUGE),
                                         partie("A", "B", ROUGE), partie("B", "A", JAUNE)};
    // The pairs are formed in the order of play: games 1 and 2 are two wins for A, games 3 and 4
    // two losses, which puts one pair at each end of the five counts. Joining game 1 with game 4
    // would give a win and a loss, a middling pair that must not appear.
    const Pentanomial p = compterPaires(parties, "A", "B");
    EXPECT_EQ(std::vector<long>(p.n, p.n + 5), (std::vector<long>{1, 0, 0, 0, 1}));
    // The same moves from another start are another opening: no pair.
    std::vector<Partie> ailleurs = {parties[0], parties[1]};
    // Only the side to move of the second start changes. Players, colours and moves would still
    // make a pair, so the start must be part of what identifies an opening.
    ailleurs[1].depart.tour = ROUGE;
    EXPECT_EQ(compterPaires(ailleurs, "A", "B").paires(), 0);
}

} // namespace
