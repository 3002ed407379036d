// Whole games through the real referee: its exit status, its output and the record it appends,
// with players that play, crash, stall, answer wrongly or break the protocol.
#include "arbitre_essai.h"

#include <nlohmann/json.hpp>
#include <pty.h>
#include <regex>

namespace {

using namespace essais;

// One game is checked three ways: by replaying its record in the library, by counting the refusals
// it holds, and by comparing the text of the game with that of the rejouer command. Both commands
// run with --couleurs non, so that the two texts can be compared character for character.
TEST_F(Arbitre, PartieCompleteEnregistreeEtRejouee) {
    const Execution e = arbitre(
        {"--couleurs", "non", "--partie", record(), faute("premier"), faute("refus_puis_coup")});
    ASSERT_EQ(e.statut, 0) << e.err;
    const std::vector<Partie> ps = parties();
    ASSERT_EQ(ps.size(), 1u);
    const Partie &p = ps[0];
    EXPECT_EQ(p.forfait.couleur, VIDE);
    // The expected score and result below are worked out from the position that the replayed moves
    // lead to, so a record whose moves and score disagree fails the test.
    const Position fin = rejouerEnregistrement(p);
    EXPECT_EQ(getCoupsLegaux(fin).nombre, 0); // played to the end
    const Score s = evaluerScore(fin);
    // memcmp covers the whole object, so a field added to Score is compared without a change here.
    // It would also compare padding bytes, so this holds as long as Score has none.
    EXPECT_EQ(std::memcmp(&s, &p.score, sizeof s), 0);
    // The larger nbJaunes or nbRouges wins; when they are equal, the larger count of piles of five
    // decides; when those are equal too, the result is VIDE. For example 9 to 9 with 4 to 3 piles
    // of five gives JAUNE.
    EXPECT_EQ(p.resultat, s.nbJaunes != s.nbRouges     ? (s.nbJaunes > s.nbRouges ? JAUNE : ROUGE)
                          : s.nbJaunes5 != s.nbRouges5 ? (s.nbJaunes5 > s.nbRouges5 ? JAUNE : ROUGE)
                                                       : VIDE);
    // Red's first answer of every turn was refused, and said so on its console.
    const size_t toursRouges = size_t(std::count_if(
        p.coups.begin(), p.coups.end(), [](const CoupJoue &c) { return c.couleur == ROUGE; }));
    // One refusal per red move means that the second answer of the turn was accepted, and that
    // yellow had none refused.
    EXPECT_EQ(p.refus.size(), toursRouges);
    for (const RefusNote &r : p.refus) {
        EXPECT_EQ(r.couleur, ROUGE);
        EXPECT_EQ(r.essai, 1);
        EXPECT_EQ(r.indice, -5);
    }
    // A position of 0 means that the error output begins with this message. The text stops at "(0
    // à " because the last index depends on how many moves are legal on that turn.
    EXPECT_EQ(e.err.find("Coup refusé (essai 1 sur 3) : l'indice -5 n'est pas dans la liste (0 à "),
              0u)
        << e.err;

    // The end of the game's output: the score line of the library and the winner.
    std::ostringstream fin_;
    // The casts make the counts print as numbers: a stream writes a byte-sized integer as a
    // character.
    fin_ << "\nFin de la partie après " << p.coups.size() << " coups.\nJ: " << int(s.nbJaunes)
         << " (" << int(s.nbJaunes5) << " piles de 5) - R : " << int(s.nbRouges) << " ("
         << int(s.nbRouges5) << " piles de 5)\n";
    ASSERT_NE(e.out.find(fin_.str()), std::string::npos);

    // The replay shows the same moves and pictures as the game did.
    const Execution r = arbitre({"rejouer", "--couleurs", "non", record()});
    ASSERT_EQ(r.statut, 0) << r.err;
    // The comparison starts at the first move, since what the two commands print before it need
    // not be the same. The two checks below must stop the test on failure: substr throws when it
    // is given npos.
    const size_t a = e.out.find("\nCoup 1 :"), b = r.out.find("\nCoup 1 :");
    ASSERT_NE(a, std::string::npos);
    ASSERT_NE(b, std::string::npos);
    std::string jeu = e.out.substr(a), rejeu = r.out.substr(b);
    // The replay also lists the refusals between moves; drop those lines to compare.
    std::string filtre;
    // Splitting into lines and adding "\n" back normalises the end of the text, so a missing last
    // newline makes no difference. The replay goes through the same filter below. With 0 as its
    // second argument, rfind tests the start of the line alone, so the words "Coup refusé" further
    // along a line do not drop it.
    std::istringstream lignes(jeu);
    for (std::string l; std::getline(lignes, l);)
        if (l.rfind("Coup refusé", 0) != 0) filtre += l + "\n";
    std::string filtreRejeu;
    std::istringstream lignesRejeu(rejeu);
    for (std::string l; std::getline(lignesRejeu, l);)
        if (l.rfind("Coup refusé", 0) != 0) filtreRejeu += l + "\n";
    EXPECT_EQ(filtreRejeu, filtre);
}

// One game that ends by a forfeit. The options go before the common arguments, jaune and rouge are
// the players' command lines, and perdant must be JAUNE or ROUGE, since the test takes the other
// colour as the winner. The genre is matched with the forfeit's short word, and detail with its
// full text in both the record and the output.
struct CasDeFaute {
    const char *nom;
    std::vector<std::string> options;
    std::string jaune, rouge;
    uint8_t perdant;
    const char *genre, *detail;
    // Number of refusals expected in the record: 3 when the player used up its tries, 0 when the
    // fault ended the game before an answer could be refused.
    size_t refus;
};

// GoogleTest finds this function through the namespace of its argument, so it must stay beside
// CasDeFaute. Without it a failing case would be shown as the raw bytes of the struct.
void PrintTo(const CasDeFaute &c, std::ostream *os) {
    *os << c.nom;
}

// Joins the fixture that runs the referee with the parameter interface, so that each case gets its
// own fixture object.
class Fautes : public Arbitre, public ::testing::WithParamInterface<CasDeFaute> {};

// A player's fault is a result and not an error of the referee: the exit status stays 0, one game
// is recorded, and the opponent wins whatever the board says.
TEST_P(Fautes, ForfaitEnregistreEtPartieTerminee) {
    const CasDeFaute &c = GetParam();
    std::vector<std::string> args = c.options;
    args.insert(args.end(), {"--couleurs", "non", "--partie", record(), c.jaune, c.rouge});
    const Execution e = arbitre(args);
    ASSERT_EQ(e.statut, 0) << e.err;
    const std::vector<Partie> ps = parties();
    ASSERT_EQ(ps.size(), 1u);
    const Partie &p = ps[0];
    EXPECT_EQ(p.forfait.couleur, c.perdant);
    EXPECT_EQ(p.forfait.mot(), c.genre);
    EXPECT_EQ(p.forfait.detail, c.detail);
    EXPECT_EQ(p.resultat, c.perdant == JAUNE ? ROUGE : JAUNE);
    EXPECT_EQ(p.refus.size(), c.refus);
    // The position returned is not needed. The call puts the record of a game cut short through
    // the same replay as that of a finished one.
    rejouerEnregistrement(p);
    const std::string ligne = std::string(c.perdant == JAUNE ? "jaune (" : "rouge (") +
                              (c.perdant == JAUNE ? c.jaune : c.rouge) +
                              ") perd par forfait : " + c.detail + "\n";
    // On failure the message keeps the last 2000 characters of the output, where the forfeit is
    // told; a shorter output is shown whole.
    EXPECT_NE(e.out.find(ligne), std::string::npos)
        << e.out.substr(e.out.size() > 2000 ? e.out.size() - 2000 : 0);
}

// The two cases of refused answers need --sans-coup forfait, because by default the referee plays
// a random move instead of ending the game. The short --temps and --accueil keep the silent
// players from holding up the suite. A player killed by a signal is recorded as "plantage", while
// one that exits with code 0 is recorded as "connexion". The lambda turns nom into the test's
// name, so nom must be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Arbitre, Fautes,
    ::testing::Values(CasDeFaute{"plantage",
                                 {},
                                 faute("premier"),
                                 faute("plantage"),
                                 ROUGE,
                                 "plantage",
                                 "connexion perdue (tué par le signal 11 (Segmentation fault))",
                                 0},
                      CasDeFaute{"muet",
                                 {"--temps", "0.3"},
                                 faute("muet"),
                                 faute("premier"),
                                 JAUNE,
                                 "temps",
                                 "pas de réponse dans le temps permis",
                                 0},
                      CasDeFaute{"hors_liste",
                                 {"--sans-coup", "forfait"},
                                 faute("hors_liste"),
                                 faute("premier"),
                                 JAUNE,
                                 "refus",
                                 "3 réponses refusées",
                                 3},
                      CasDeFaute{"sans_coup",
                                 {"--sans-coup", "forfait"},
                                 faute("premier"),
                                 faute("sans_coup"),
                                 ROUGE,
                                 "refus",
                                 "3 réponses refusées",
                                 3},
                      CasDeFaute{"sortie",
                                 {},
                                 faute("premier"),
                                 faute("sortie"),
                                 ROUGE,
                                 "connexion",
                                 "connexion perdue (terminé avec le code 0)",
                                 0},
                      CasDeFaute{"ferme",
                                 {},
                                 pair("ferme"),
                                 faute("premier"),
                                 JAUNE,
                                 "connexion",
                                 "connexion perdue (terminé avec le code 0)",
                                 0},
                      CasDeFaute{"charabia",
                                 {},
                                 faute("premier"),
                                 pair("charabia"),
                                 ROUGE,
                                 "protocole",
                                 "type de trame inattendu (inconnu)",
                                 0},
                      CasDeFaute{"trop_long",
                                 {},
                                 faute("premier"),
                                 pair("trop_long"),
                                 ROUGE,
                                 "protocole",
                                 "trame de longueur invalide",
                                 0},
                      CasDeFaute{"tronque",
                                 {},
                                 pair("tronque"),
                                 faute("premier"),
                                 JAUNE,
                                 "connexion",
                                 "connexion perdue (le joueur a fermé sa connexion)",
                                 0},
                      CasDeFaute{"muet_accueil",
                                 {"--accueil", "2"},
                                 faute("premier"),
                                 pair("muet_accueil"),
                                 ROUGE,
                                 "temps",
                                 "pas de salut dans le temps permis",
                                 0},
                      CasDeFaute{"mauvais_salut",
                                 {},
                                 pair("mauvais_salut"),
                                 faute("premier"),
                                 JAUNE,
                                 "protocole",
                                 "type de trame inattendu à l'accueil (COUP)",
                                 0}),
    [](const ::testing::TestParamInfo<CasDeFaute> &i) { return std::string(i.param.nom); });

// A record keeps the words the referee wrote, whatever the language: the narrator translates them
// as it shows them. The game told its refusals and forfeit in French; its replay in English tells
// them in English, from the same record, left as it was.
TEST_F(Arbitre, MotsDuRegistreTraduitsQuandIlsSontMontres) {
    const std::string j = faute("hors_liste"), r = faute("premier");
    const Execution e =
        arbitre({"--couleurs", "non", "--sans-coup", "forfait", "--partie", record(), j, r});
    ASSERT_EQ(e.statut, 0) << e.err;
    const Partie p = parties().at(0);
    // The bytes of the record before the replay, compared at the end to show that a replay in
    // another language does not rewrite it.
    const std::string avant = lire(record());
    // The list of moves runs from 0 to n - 1 and the player answers n, the first index outside it.
    // With 20 legal moves the reason would read "indice 20 hors de la liste (0 à 19)". All three
    // tries are made on the starting position, so n is the same for each.
    const int n = getCoupsLegaux(p.depart).nombre, dernier = n - 1;
    ASSERT_EQ(p.refus.size(), 3u);
    const std::string raison =
        "indice " + std::to_string(n) + " hors de la liste (0 à " + std::to_string(dernier) + ")";
    EXPECT_EQ(p.refus[0].raison, raison);
    EXPECT_EQ(p.forfait.detail, "3 réponses refusées");
    std::string francais, anglais;
    // Both texts are built as one block, three refusals followed by the forfeit, and searched for
    // as a whole. A line printed between them, or a different order, would therefore fail the
    // test.
    for (int essai = 1; essai <= 3; ++essai) {
        francais += "Coup refusé à jaune (" + j + ") : " + raison + " (essai " +
                    std::to_string(essai) + " sur 3)\n";
        anglais += "Move refused to yellow (" + j + "): index " + std::to_string(n) +
                   " outside the list (0 to " + std::to_string(dernier) + ") (try " +
                   std::to_string(essai) + " of 3)\n";
    }
    francais += "jaune (" + j + ") perd par forfait : 3 réponses refusées\n";
    anglais += "yellow (" + j + ") loses by forfeit: 3 answers refused\n";
    EXPECT_NE(e.out.find(francais), std::string::npos) << e.out;

    // The referee takes its language from the environment. French is put back right after the run
    // and before any assertion, because an ASSERT that returned early would leave English set for
    // the tests that follow.
    setenv("LANGUAGE", "en", 1);
    const Execution rejeu = arbitre({"rejouer", "--couleurs", "non", record()});
    setenv("LANGUAGE", "fr", 1);
    ASSERT_EQ(rejeu.statut, 0) << rejeu.err;
    EXPECT_NE(rejeu.out.find("\nGame: yellow = " + j + ", red = " + r + "\n"), std::string::npos)
        << rejeu.out;
    EXPECT_NE(rejeu.out.find(anglais), std::string::npos) << rejeu.out;
    // No move was played: the three refusals all fell on yellow's first turn.
    EXPECT_NE(rejeu.out.find("\nGame over after 0 moves.\n"), std::string::npos) << rejeu.out;
    EXPECT_NE(rejeu.out.find("Winner: red (" + r + ")\n"), std::string::npos) << rejeu.out;
    EXPECT_EQ(lire(record()), avant);
}

// By default a player whose answers are all refused gets a random move, and the game goes on.
TEST_F(Arbitre, SansCoupHasardJoueAuHasardEtLeNote) {
    const Execution e = arbitre({"--couleurs", "non", "--graine", "7", "--partie", record(),
                                 faute("sans_coup"), faute("premier")});
    ASSERT_EQ(e.statut, 0) << e.err;
    const Partie p = parties().at(0);
    EXPECT_EQ(p.forfait.couleur, VIDE);
    // The equality works both ways: a yellow move without the mark fails, and so does a red move
    // that carries it.
    for (const CoupJoue &c : p.coups) EXPECT_EQ(c.hasard, c.couleur == JAUNE);
    EXPECT_NE(e.out.find("jaune (" + faute("sans_coup") + ") joue "), std::string::npos);
    EXPECT_NE(e.out.find(" (tiré au hasard par l'arbitre)\n"), std::string::npos);
    EXPECT_EQ(getCoupsLegaux(rejouerEnregistrement(p)).nombre, 0);
}

// A person who plays on against ia_glouton, which sometimes chooses no move, does not win by its
// refusals: the referee plays a random move for it and the game goes to its end.
TEST_F(Arbitre, UnePersonneNeGagnePasParLesRefusDeSonAdversaire) {
    // At every turn the person tries each move of the board in turn, from the last cell down; the
    // first legal one plays. That game leaves ia_glouton once without a move.
    std::string essais;
    // The cells are numbered 0 to 47. Each line typed is a cell and one of its neighbours, and
    // both loops run downwards, so the order of the tries is fixed and the game can be repeated.
    for (int c = 47; c >= 0; --c) {
        const Voisins v = getVoisins(uint8_t(c));
        for (int k = v.nombre - 1; k >= 0; --k)
            essais += std::to_string(c) + " " + std::to_string(v.cases[k]) + "\n";
    }
    std::string clavier;
    // One copy of the list for each of 48 turns. Were the input to run out first, the person could
    // no longer play on to the end.
    for (int tour = 0; tour < 48; ++tour) clavier += essais;
    const Execution e = arbitre(
        {"partie", "--couleurs", "non", "--partie", record(), "--personne", "jaune", "ia_glouton"},
        clavier);
    ASSERT_EQ(e.statut, 0) << e.err;
    const Partie p = parties().at(0);
    EXPECT_EQ(p.forfait.couleur, VIDE) << p.forfait.detail;
    EXPECT_EQ(getCoupsLegaux(rejouerEnregistrement(p)).nombre, 0);
    // Counts the moves the referee drew for red, the side of ia_glouton here, since the person
    // plays yellow.
    const auto auHasard = std::count_if(p.coups.begin(), p.coups.end(), [](const CoupJoue &c) {
        return c.hasard && c.couleur == ROUGE;
    });
    // Without this check the test could pass on a game in which ia_glouton always found a move,
    // and would then show nothing about the rule.
    EXPECT_GT(auHasard, 0);
    // Three refused answers lead to one random move, so a single random move gives 3 refusals. The
    // equality also shows that the person's illegal tries are not entered in the record as
    // refusals.
    EXPECT_EQ(size_t(auHasard) * 3, p.refus.size());
}

// A game clock: the player reads its time left, gains the increment after each move and loses
// on time when it overruns the clock, or the limit per move when that is shorter.
TEST_F(Arbitre, PenduleLueAugmenteeEtEpuisee) {
    // The options are in seconds, while parCoupAuDebut is in milliseconds, the unit the player
    // prints: 0.5 gives 500, and a --temps of 0.2 lowers the first limit to 200.
    struct Cas {
        std::vector<std::string> options;
        int parCoupAuDebut;
        const char *detail;
    };
    for (const Cas &c : {Cas{{"--cadence", "0.5+0.1"}, 500, "pendule épuisée"},
                         Cas{{"--cadence", "0.5+0.1", "--temps", "0.2"},
                             200,
                             "pas de réponse dans le temps permis"}}) {
        // The referee appends to its record, so the game of the previous case has to go; otherwise
        // parties().at(0) below would still read that one.
        std::remove(record().c_str());
        std::vector<std::string> args = c.options;
        args.insert(args.end(), {"--couleurs", "non", "--partie", record(), faute("pendule"),
                                 faute("premier")});
        const Execution e = arbitre(args);
        ASSERT_EQ(e.statut, 0) << e.err;
        std::vector<int> reste, parCoup;
        std::istringstream lignes(e.out);
        for (std::string l; std::getline(lignes, l);) {
            int r, i, p;
            // The player prints its clock at each of its turns. sscanf returns 3 when all the
            // numbers were read, which picks these lines out of the rest of the game's output.
            if (sscanf(l.c_str(), "pendule : reste %d, incrément %d, par coup %d", &r, &i, &p) != 3)
                continue;
            EXPECT_EQ(i, 100);
            reste.push_back(r);
            parCoup.push_back(p);
        }
        // Three readings for four moves: yellow and red play twice each, then yellow reads its
        // clock a third time and overruns it. The check must stop the test, because the elements
        // are indexed below.
        ASSERT_EQ(reste.size(), 3u) << e.out;
        EXPECT_EQ(reste[0], 500);
        EXPECT_EQ(parCoup[0], c.parCoupAuDebut);
        // After one quick move, the increment has more than made up for the time it took.
        EXPECT_GT(reste[1], 500);
        // The clock cannot gain more than the increment: 500 + 100 = 600 at most. A first move
        // that took 20 ms would leave 500 - 20 + 100 = 580.
        EXPECT_LE(reste[1], 600);
        // Two options mean that --temps was not given, and the limit for the move is then all the
        // time left. Otherwise it is the smaller of the two: with 580 ms left and a --temps of
        // 0.2, it is 200.
        EXPECT_EQ(parCoup[1], c.options.size() == 2 ? reste[1] : std::min(reste[1], 200));
        const Partie p = parties().at(0);
        EXPECT_EQ(p.forfait.couleur, JAUNE);
        EXPECT_EQ(p.forfait.mot(), "temps");
        EXPECT_EQ(p.forfait.detail, c.detail);
        // A single BASE+INC applies to both colours, so red's clock is recorded with the same
        // values.
        EXPECT_EQ(ecrireCadence(p.cadence[JAUNE]), "0.5+0.1");
        EXPECT_EQ(ecrireCadence(p.cadence[ROUGE]), "0.5+0.1");
        ASSERT_EQ(p.coups.size(), 4u);
        // Durations are in seconds. The turn that ran out of time is not among the moves, so even
        // the slowest one stays under the base time.
        for (const CoupJoue &coup : p.coups) EXPECT_LT(coup.duree, 0.5);
    }
    // The increment after the plus sign is missing, so the option is refused while the command
    // line is read, before any game starts.
    const Execution e = arbitre({"--cadence", "60+", faute("premier"), faute("premier")});
    EXPECT_EQ(e.statut, 105);
    EXPECT_EQ(e.err, "--cadence: BASE+INC[,BASE+INC] attendu, en secondes (par exemple 60+0.5)\n"
                     "Voir arbitre --help.\n");
}

TEST_F(Arbitre, SortieAbondanteEtProcessusOrphelin) {
    // A player that floods its output and one that leaves a process behind: the game ends
    // normally and nothing outlives the referee (checked in TearDown).
    const Execution e =
        arbitre({"--couleurs", "non", "--partie", record(), faute("bavard"), faute("orphelin")});
    ASSERT_EQ(e.statut, 0) << e.err;
    EXPECT_EQ(parties().at(0).forfait.couleur, VIDE);
}

TEST_F(Arbitre, InterrompuSansLaisserDeProcessus) {
    // The silent player has the first turn, so the game is still waiting for its answer when the
    // interruption comes, after half a second.
    const Execution e = arbitre({"--partie", record(), faute("muet"), faute("premier")}, "", 0.5);
    // The usual shell convention, 128 plus the signal's number: 130 for SIGINT.
    EXPECT_EQ(e.statut, 128 + SIGINT);
    EXPECT_NE(e.out.find("\nPartie interrompue.\n"), std::string::npos);
    EXPECT_TRUE(parties().empty()); // an unfinished game is not recorded
}

// A status of 2 means that the players asked for cannot make a game, and 1 that a record could not
// be read. Messages go to the error output, and standard output stays empty when no game starts.
TEST_F(Arbitre, ErreursDeLigneDeCommande) {
    Execution e = arbitre({});
    EXPECT_EQ(e.statut, 2);
    EXPECT_EQ(e.out, "");
    EXPECT_EQ(e.err, "arbitre : il faut deux joueurs, par exemple : arbitre ia_arbre ia_glouton\n"
                     "Voir arbitre --help.\n");
    e = arbitre({"pas_un_joueur", faute("premier")});
    EXPECT_EQ(e.statut, 2);
    EXPECT_EQ(e.out, "");
    EXPECT_EQ(e.err, "arbitre : joueur introuvable : pas_un_joueur (" + std::string(BIN) +
                         "/pas_un_joueur n'est pas un programme)\n");
    e = arbitre({"rejouer", dossier + "/absent.jsonl"});
    EXPECT_EQ(e.statut, 1);
    EXPECT_EQ(e.err, "arbitre : " + dossier + "/absent.jsonl : No such file or directory\n");
    // The temporary stream is closed at the end of this statement, so the line is on disk before
    // the referee opens the file.
    std::ofstream(record()) << "{pas du json\n";
    e = arbitre({"rejouer", record(), "1"});
    EXPECT_EQ(e.statut, 1);
    // The start of the message is matched, up to the file, the line number and the kind of error;
    // the parser's own explanation after it is left free.
    EXPECT_EQ(e.err.rfind("arbitre : " + record() + ", ligne 1 : enregistrement invalide : ", 0),
              0u)
        << e.err;
}

// The command line's refusals in each language: CLI11's own errors said again with the data they
// name (numbers as a person reads them), the referee's own checks, and where the help is.
TEST_F(Arbitre, LigneDeCommandeRefuseeDansChaqueLangue) {
    // The expected texts hold the message alone, except in the first case, which has its help line
    // written out. In French the lower bound is written 0,001 with a decimal comma, and the upper
    // one is 1000000 in both languages, not a power of ten. Several unexpected arguments are
    // listed last first: x y is reported as "y x".
    struct Cas {
        std::vector<std::string> args;
        int statut;
        std::string en, fr;
    } cas[] = {
        {{},
         2,
         "arbitre: two players are needed, for example: arbitre ia_arbre ia_glouton\n"
         "See arbitre --help.\n",
         "arbitre : il faut deux joueurs, par exemple : arbitre ia_arbre ia_glouton\n"
         "Voir arbitre --help.\n"},
        {{"--temps", "abc", "a", "b"},
         105,
         "--temps: (finite number expected) AND (Value abc not in range 0 to 1000000)\n",
         "--temps: (nombre fini attendu) ET (valeur abc hors de l'intervalle de 0 à 1000000)\n"},
        {{"--accueil", "0", "a", "b"},
         105,
         "--accueil: Value 0 not in range 0.001 to 1000000\n",
         "--accueil: valeur 0 hors de l'intervalle de 0,001 à 1000000\n"},
        {{"--couleurs", "bleu", "a", "b"},
         105,
         "--couleurs: bleu not in {auto,oui,non}\n",
         "--couleurs: bleu n'est pas parmi {auto,oui,non}\n"},
        {{"tournoi", "--tranche", "0/1"},
         105,
         "--tranche: expected: I/N with 1 <= I <= N\n",
         "--tranche: attendu : I/N avec 1 <= I <= N\n"},
        {{"rejouer"}, 106, "FICHIER is required\n", "FICHIER est obligatoire\n"},
        {{"tournoi", "--melanger"},
         107,
         "--melanger requires --ouvertures\n",
         "--melanger va avec --ouvertures\n"},
        {{"tournoi", "--plis", "3", "--ouvertures", "f"},
         108,
         "--plis excludes --ouvertures\n",
         "--plis et --ouvertures s'excluent\n"},
        {{"rejouer", "f", "1", "x"},
         109,
         "The following argument was not expected: x\n",
         "argument inattendu : x\n"},
        {{"rejouer", "f", "1", "x", "y"},
         109,
         "The following arguments were not expected: y x\n",
         "arguments inattendus : y x\n"},
        {{"--sans-bac-a-sable=truc", "a", "b"},
         104,
         "Could not convert: --sans-bac-a-sable = truc\n",
         "conversion impossible : --sans-bac-a-sable = truc\n"},
        {{"--temps"},
         114,
         "--temps: 1 required FLOAT:(FINI) AND (FLOAT in [0 - 1000000]) missing\n",
         "--temps: il manque 1 valeur(s) RÉEL:(FINI) ET (RÉEL dans [0 - 1000000])\n"},
        {{"--temps", "1", "--temps", "2", "a", "b"},
         114,
         "--temps: At Most 1 required but received 2\n",
         "--temps: au plus 1 valeur(s) attendue(s), 2 reçue(s)\n"},
    };
    for (const Cas &c : cas) {
        // The first run uses the suite's usual language, French. The variable is then changed for
        // the English run alone and put back before the checks.
        const Execution fr = arbitre(c.args);
        setenv("LANGUAGE", "en", 1);
        const Execution en = arbitre(c.args);
        setenv("LANGUAGE", "fr", 1);
        const std::string ligne = c.args.empty() ? "" : c.args[0];
        EXPECT_EQ(en.statut, c.statut) << ligne;
        EXPECT_EQ(fr.statut, c.statut) << ligne;
        EXPECT_EQ(en.out + fr.out, "") << ligne;
        // Status 2 marks the referee's own check, whose expected text already ends with the help
        // line. The other statuses come from CLI11, and for those the line that points to the help
        // is added here, in the language of the run.
        const bool cli11 = c.statut != 2;
        EXPECT_EQ(en.err, c.en + (cli11 ? "Run with --help for more information.\n" : ""));
        EXPECT_EQ(fr.err, c.fr + (cli11 ? "Voir arbitre --help.\n" : ""));
    }
}

// The help of the referee and of every sub-command in each language: the headings, the types of
// the values and the help flag are the language's, and no English word of CLI11 is left in French.
TEST_F(Arbitre, AideDansChaqueLangue) {
    // Each sub-command as typed before --help, and as its usage line names it.
    const std::pair<std::vector<std::string>, std::string> sous[] = {
        {{"partie"}, "partie"},
        {{"rejouer"}, "rejouer"},
        {{"analyser"}, "analyser"},
        {{"classement"}, "classement"},
        {{"tournoi"}, "tournoi"},
        {{"sprt"}, "sprt"},
        {{"ouvertures"}, "ouvertures"},
        {{"arene"}, "arene"},
        {{"arene", "d", "gauntlet"}, "arene gauntlet"}};
    // The word boundaries keep short entries such as "in" or "INT" from matching inside longer
    // French words, and the search respects case. It is applied to the French help alone.
    const std::regex anglais(R"(\b(Usage|Positionals|Subcommands|SUBCOMMANDS?|REQUIRED|Needs|)"
                             R"(Excludes|TEXT|FLOAT|U?INT|in|AND|help message)\b)");
    for (const std::string langue : {"en", "fr"}) {
        setenv("LANGUAGE", langue.c_str(), 1);
        const Execution e = arbitre({"--help"});
        EXPECT_EQ(e.statut, 0);
        const bool en = langue == "en";
        const std::pair<std::string, std::string> titres[] = {
            {"\nUsage: " ARBITRE " [OPTIONS] [JAUNE] [ROUGE] [SUBCOMMAND]\n",
             "\nUtilisation : " ARBITRE " [OPTIONS] [JAUNE] [ROUGE] [SOUS-COMMANDE]\n"},
            {"\nPositionals:\n", "\nArguments :\n"},
            {"\nOptions:\n", "\nOptions :\n"},
            {"\nSubcommands:\n", "\nSous-commandes :\n"},
            {" print this help message and exit\n", " affiche cette aide et termine\n"},
            {" print the version and exit\n", " affiche la version et termine\n"},
            {"\n  --graine UINT:GRAINE ", "\n  --graine NATUREL:GRAINE "}};
        // Inside this loop the name anglais is the English title and hides the regular expression
        // above, which is visible again in the next loop.
        for (const auto &[anglais, francais] : titres) {
            const std::string &titre = en ? anglais : francais;
            EXPECT_NE(e.out.find(titre), std::string::npos) << titre << "\n" << e.out;
        }
        for (const auto &[mots, nom] : sous) {
            std::vector<std::string> args = mots;
            args.push_back("--help");
            const Execution a = arbitre(args);
            EXPECT_EQ(a.statut, 0) << nom;
            const std::string usage =
                (en ? "\nUsage: " : "\nUtilisation : ") + std::string(ARBITRE);
            // The text searched for begins with a newline, so finding it at the first newline of
            // the output means that the usage comes straight after the first line. A plain search
            // would accept it anywhere in the help.
            EXPECT_EQ(a.out.find(usage + " " + nom + " "), a.out.find('\n')) << a.out;
            std::smatch m;
            if (!en) {
                // On failure, m.str() gives the English word that was found, which is quicker to
                // trace than the whole help text.
                EXPECT_FALSE(std::regex_search(a.out, m, anglais)) << m.str() << "\n" << a.out;
                // One group of options, the help flag among them.
                EXPECT_EQ(a.out.find("Options:"), std::string::npos) << a.out;
            }
        }
    }
    setenv("LANGUAGE", "fr", 1);
}

// Output through a terminal: what the referee writes on a pseudo-terminal with this TERM and
// NO_COLOR (nullptr: unset).
std::string surTerminal(const std::vector<std::string> &args, const char *term,
                        const char *pasDeCouleur) {
    int maitre, esclave;
    EXPECT_EQ(openpty(&maitre, &esclave, nullptr, nullptr, nullptr), 0);
    // The environment is rebuilt instead of changed in place: a nullptr then leaves the variable
    // truly unset, which is not the same as empty, and the test process keeps its own values.
    std::vector<std::string> env;
    // The lengths 5 and 9 take in the equals sign, so a variable whose name merely starts with
    // TERM, such as TERMINFO, is passed on.
    for (char **e = environ; *e; ++e)
        if (strncmp(*e, "TERM=", 5) != 0 && strncmp(*e, "NO_COLOR=", 9) != 0) env.push_back(*e);
    if (term) env.push_back(std::string("TERM=") + term);
    if (pasDeCouleur) env.push_back(std::string("NO_COLOR=") + pasDeCouleur);
    std::vector<char *> envp, argv = {const_cast<char *>(ARBITRE)};
    // These pointers lead into the strings of env, so they are taken after the last push_back: a
    // vector that grows moves its strings and would leave them dangling. The same goes for the
    // copy of the arguments below, made because argv needs writable characters.
    for (std::string &e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> a = args;
    for (std::string &s : a) argv.push_back(s.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    // Standard output alone becomes the terminal; the input and error output are inherited from
    // the test.
    posix_spawn_file_actions_adddup2(&fa, esclave, 1);
    posix_spawn_file_actions_addclose(&fa, maitre);
    pid_t pid;
    EXPECT_EQ(posix_spawn(&pid, ARBITRE, &fa, nullptr, argv.data(), envp.data()), 0);
    posix_spawn_file_actions_destroy(&fa);
    // The parent must give up its copy of the slave end. Reading the master ends once no process
    // holds the slave open, so keeping it here would block the loop below for ever.
    close(esclave);
    std::string texte;
    char tampon[4096];
    // The output is drained before waitpid, because a child that filled the terminal's buffer
    // would wait for a reader while the parent waited for it. On Linux the read fails with an
    // error once the slave is closed, so the loop stops on any result that is not positive.
    for (ssize_t n; (n = read(maitre, tampon, sizeof tampon)) > 0;) texte.append(tampon, size_t(n));
    close(maitre);
    waitpid(pid, nullptr, 0);
    return texte;
}

TEST_F(Arbitre, CouleursSelonLeTerminal) {
    ASSERT_EQ(arbitre({"--partie", record(), faute("premier"), faute("premier")}).statut, 0);
    const std::vector<std::string> rejeu = {"rejouer", record()};
    // The same recorded game is replayed with each setting, without --couleurs, so the terminal
    // and the environment alone decide. This first run shows that colours do appear on a capable
    // terminal; without it the absences checked below would prove little.
    EXPECT_NE(surTerminal(rejeu, "xterm", nullptr).find("\033["), std::string::npos);
    for (const auto &[term, pasDeCouleur] : {std::pair<const char *, const char *>{"dumb", nullptr},
                                             {nullptr, nullptr},
                                             {"xterm", "1"}}) {
        const std::string texte = surTerminal(rejeu, term, pasDeCouleur);
        // The winner's line shows that the replay really ran and was read: an empty output would
        // contain no escape character either.
        EXPECT_NE(texte.find("Vainqueur"), std::string::npos);
        EXPECT_EQ(texte.find("\033"), std::string::npos)
            << (term ? term : "(no TERM)") << (pasDeCouleur ? " NO_COLOR" : "");
    }
}

TEST_F(Arbitre, UnJoueurLanceAMainDitCommentJouer) {
    // Beside the referee, the player is named; elsewhere, its path is given to the referee.
    const std::string aCote = std::string(BIN) + "/ia_glouton", ailleurs = faute("premier");
    for (const std::string &programme : {aCote, ailleurs}) {
        int tube[2];
        ASSERT_EQ(pipe(tube), 0);
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        // The pipe takes the place of the player's error output, where its explanation is
        // expected.
        posix_spawn_file_actions_adddup2(&fa, tube[1], 2);
        posix_spawn_file_actions_addclose(&fa, tube[0]);
        char *argv[] = {const_cast<char *>(programme.c_str()), nullptr};
        pid_t pid;
        ASSERT_EQ(posix_spawn(&pid, programme.c_str(), &fa, nullptr, argv, environ), 0);
        posix_spawn_file_actions_destroy(&fa);
        // With the write end closed here, the read below reaches the end of the file when the
        // player exits.
        close(tube[1]);
        std::string err;
        char tampon[1024];
        for (ssize_t n; (n = read(tube[0], tampon, sizeof tampon)) > 0;)
            err.append(tampon, size_t(n));
        close(tube[0]);
        int statut;
        waitpid(pid, &statut, 0);
        EXPECT_EQ(WEXITSTATUS(statut), 2);
        // For the player in the referee's directory the suggested command gives the referee's full
        // path and the player's bare name. For the other it is the reverse: a plain "arbitre" and
        // the player's full path.
        const std::string partie = programme == aCote
                                       ? std::string(BIN) + "/arbitre ia_glouton ia_glouton"
                                       : "arbitre " + ailleurs + " ia_glouton";
        EXPECT_EQ(err, programme + " est un joueur : c'est l'arbitre qui le lance.\n" +
                           "Pour une partie : " + partie + "\n" + "Pour une partie en réseau : " +
                           programme + " --connecter HOTE:PORT [--jeton JETON] [ARGUMENTS]\n");
    }
}

// Full strength of the claim: no forfeit, no refused answer, nothing on the error output, and a
// final position without a legal move.
TEST_F(Arbitre, IaArbreContreLuiMemeJusquAuBout) {
    const Execution e =
        arbitre({"--couleurs", "non", "--partie", record(), "ia_arbre", "ia_arbre"});
    ASSERT_EQ(e.statut, 0) << e.err;
    const Partie p = parties().at(0);
    EXPECT_EQ(p.forfait.couleur, VIDE);
    EXPECT_TRUE(p.refus.empty());
    EXPECT_EQ(getCoupsLegaux(rejouerEnregistrement(p)).nombre, 0);
    EXPECT_EQ(e.err, "");
}

TEST_F(Arbitre, HumainAuClavierContreIaArbre) {
    // The person types "n'importe quoi" (refused, the rest of the line dropped), then the first
    // move at every turn, then the input ends: three refusals, and the game is lost by forfeit
    // under the strict rule.
    std::string clavier = "n'importe quoi\n";
    for (int i = 0; i < 8; ++i) clavier += "0\n";
    const Execution e = arbitre(
        {"--couleurs", "non", "--sans-coup", "forfait", "--partie", record(), "humain", "ia_arbre"},
        clavier);
    ASSERT_EQ(e.statut, 0) << e.err;
    const Partie p = parties().at(0);
    // The first answer of the game was refused, the next eight were moves of the list.
    ASSERT_GE(p.refus.size(), 1u);
    // Moves are numbered from 1, and a line that is not a number is recorded with index -1. The
    // first "0" is then the second try of the same turn, so the eight zeros still make eight
    // moves.
    EXPECT_EQ(p.refus[0].coup, 1);
    EXPECT_EQ(p.refus[0].indice, -1);
    int jaunes = 0;
    for (const CoupJoue &c : p.coups)
        if (c.couleur == JAUNE) {
            EXPECT_EQ(c.indice, 0);
            ++jaunes;
        }
    EXPECT_GT(getCoupsLegaux(rejouerEnregistrement(p)).nombre, 0); // stopped by the forfeit
    EXPECT_EQ(jaunes, 8);
    EXPECT_EQ(p.forfait.couleur, JAUNE);
    EXPECT_EQ(p.forfait.mot(), "refus");
    // On the ninth turn the input is at its end and each of the three tries is refused, which
    // makes 1 + 3 = 4 refusals.
    EXPECT_EQ(p.refus.size(), 4u); // the garbage line, then three at the end of the input
    // The person's console shows the prompt and the echo.
    EXPECT_NE(e.out.find("Ma couleur : jaune\nCoup 0 : "), std::string::npos);
    EXPECT_NE(e.out.find("Votre choix ? Vous avez choisi -1\n"), std::string::npos);
    EXPECT_NE(e.out.find("Votre choix ? Vous avez choisi 0\n"), std::string::npos);
}

TEST_F(Arbitre, EnregistrementsAbimesRefuses) {
    ASSERT_EQ(arbitre({"--partie", record(), faute("premier"), faute("premier")}).statut, 0);
    // The file holds a single game on a single line, so it can be parsed whole. Each case then
    // damages one value in a fresh copy of this record, so that the value changed is the one cause
    // of the refusal.
    const nlohmann::json bon = nlohmann::json::parse(lire(record()));
    // The path is a JSON pointer to a value the good record already has. The cases cover numbers
    // too large for an integer (1e300, 1e20), integers outside the field's range (48, when the
    // last cell is 47), and words that are not a colour where one is expected.
    struct Cas {
        const char *chemin;
        nlohmann::json valeur;
        std::string raison;
    } cas[] = {
        {"/version", 1e300, "nombre entier attendu : 1e+300"},
        {"/coups/0/indice", 1e20, "nombre entier attendu : 1e+20"},
        {"/coups/0/indice", 400, "nombre hors limites : 400"},
        {"/coups/0/coup/1", 48, "nombre hors limites : 48"},
        {"/score/jaunes", 300, "nombre hors limites : 300"},
        {"/depart/colonnes/3/0", 6, "nombre hors limites : 6"},
        {"/resultat", "bleu", "couleur inconnue : bleu"},
        {"/coups/0/joueur", "nulle", "couleur inconnue : nulle"},
    };
    for (const Cas &c : cas) {
        nlohmann::json abime = bon;
        abime[nlohmann::json::json_pointer(c.chemin)] = c.valeur;
        // Opening the stream empties the file, so the damaged game is its first and only line, as
        // the expected "ligne 1" requires.
        std::ofstream(record()) << abime.dump() << "\n";
        // Both commands must refuse the record with the same words, and before writing anything on
        // standard output.
        for (const char *commande : {"rejouer", "classement"}) {
            const Execution e = arbitre({commande, record()});
            EXPECT_EQ(e.statut, 1) << c.chemin;
            EXPECT_EQ(e.out, "");
            EXPECT_EQ(e.err, "arbitre : " + record() + ", ligne 1" +
                                 " : enregistrement invalide : " + c.raison + "\n");
        }
    }
}

} // namespace
