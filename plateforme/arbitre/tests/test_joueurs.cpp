// Players with a configuration: given in words on the command line ("fort=ia_arbre --budget 1")
// or read from a JSON file of players (--joueurs), started with their arguments, folder,
// environment, clock and memory, and carried by a tournament's settings so that a resume with a
// changed configuration is refused.
#include "arbitre_essai.h"
#include "partie/joueur.h"
#include "sieges/groupe.h"
#include "sieges/siege.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

namespace {

using namespace essais;

// Path of the witness program, which reports on standard error how it was started. The tests paste
// this path as is into JSON text, and once into a shell command, so it must hold nothing that
// needs escaping there.
std::string temoin() {
    return std::string(FAUTES) + "/temoin";
}

// Fixture for tests that go through a players file. It adds one fixed file path in the test's
// folder to what Arbitre offers, so a test can rewrite the file between two runs while the command
// line stays the same.
class Joueurs : public Arbitre {
  protected:
    std::string fichier() const { return dossier + "/joueurs.json"; }
    // The temporary stream is closed at the end of the statement, so the text is on disk before
    // the parser or the referee opens it. Opening truncates, so a second call replaces the first
    // text instead of adding to it.
    void ecrire(const std::string &texte) const { std::ofstream(fichier()) << texte; }
};

// --- The file of players --------------------------------------------------------------------

TEST_F(Joueurs, FichierBienForme) {
    // The first player has the one required key, the second has all seven. The empty argument and
    // the empty variable value must come through as empty strings, not be dropped, and "_b" shows
    // that a name may begin with an underscore.
    ecrire(R"([
  {"programme": "ia_glouton"},
  {"nom": "fort", "programme": "ia_arbre", "arguments": ["--budget", "0.5", ""],
   "dossier": "/tmp", "environnement": {"A_1": "é", "_b": ""}, "cadence": "60+0.5",
   "memoire": 256}
])");
    std::vector<Joueur> js;
    // An Erreur tests true when something failed, so ASSERT_FALSE here means that the file was
    // accepted.
    ASSERT_FALSE(lireFichierJoueurs(fichier(), js));
    ASSERT_EQ(js.size(), 2u);
    EXPECT_EQ(js[0].nom, "ia_glouton"); // named after its program
    EXPECT_EQ(js[0].programme, "ia_glouton");
    EXPECT_TRUE(joueurSimple(js[0]));
    EXPECT_EQ(js[1].nom, "fort");
    EXPECT_EQ(js[1].arguments, (std::vector<std::string>{"--budget", "0.5", ""}));
    EXPECT_EQ(js[1].dossier, "/tmp");
    EXPECT_EQ(js[1].environnement, (std::map<std::string, std::string>{{"A_1", "é"}, {"_b", ""}}));
    ASSERT_TRUE(js[1].cadence);
    EXPECT_EQ(js[1].cadence->base, 60);
    // Exact comparison of doubles is fine here: 60 and 0.5 both have exact binary forms.
    EXPECT_EQ(js[1].cadence->increment, 0.5);
    EXPECT_EQ(js[1].memoireMio, 256);
    EXPECT_FALSE(joueurSimple(js[1]));
}

// Relative paths of a players file name files beside it, wherever the referee runs.
TEST_F(Joueurs, CheminsRelatifsAuFichier) {
    // The program and its folder exist only beside the players file, so "./temoin" and "donnees"
    // resolve as expected only if they are taken from the file's own folder.
    const std::string ailleurs = dossier + "/ailleurs";
    ASSERT_EQ(std::system(
                  ("mkdir -p " + ailleurs + "/donnees && cp " + temoin() + " " + ailleurs).c_str()),
              0);
    std::ofstream(ailleurs + "/joueurs.json")
        << R"([{"nom": "t", "programme": "./temoin", "dossier": "donnees"}])";
    // The two players come from different places: "t" is looked up by name in the players file,
    // while the opponent is given directly as a program path.
    const Execution e = arbitre({"partie", "--couleurs", "non", "--joueurs",
                                 ailleurs + "/joueurs.json", "t", faute("premier")});
    ASSERT_EQ(e.statut, 0) << e.err;
    // Nothing stands between "arguments" and the semicolon because this player has none. The
    // search stops after the folder, since what the witness reports next (its variable and its
    // memory) is not this test's subject.
    EXPECT_NE(e.err.find("témoin : arguments ; dossier " + ailleurs + "/donnees ;"),
              std::string::npos)
        << e.err;
}

TEST_F(Joueurs, FichiersFautifsRefusesAvecLeurRaison) {
    const std::string permises =
        " (clés permises : nom, programme, arguments, dossier, environnement, cadence, memoire)";
    const struct {
        std::string texte, message; // the message after "FICHIER"
    } cas[] = {
        {"", ", ligne 1, colonne 1 : JSON invalide"},
        {"[\n  {\"programme\": \"x\",}\n]", ", ligne 2, colonne 21 : JSON invalide"},
        {"[{\"programme\": \"\xff\"}]", ", ligne 1, colonne 17 : JSON invalide"},
        {R"({"programme": "x"})",
         " : une liste de joueurs est attendue ([{\"programme\": ...}, ...])"},
        {"[]", " : une liste de joueurs est attendue ([{\"programme\": ...}, ...])"},
        {R"(["ia_glouton"])", ", joueur 1 : un objet est attendu ({\"programme\": ...})"},
        {R"([{"programme": "x", "nme": "y"}])",
         ", joueur 1 (« x ») : clé inconnue « nme »" + permises},
        {R"([{"programme": "x"}, {"nom": "a"}])", ", joueur 2 (« a ») : « programme » manque"},
        {R"([{"nom": "a", "programme": 3}])",
         ", joueur 1 (« a ») : « programme » doit être un texte"},
        {R"([{"nom": "a", "programme": ""}])", ", joueur 1 (« a ») : « programme » est vide"},
        {R"([{"nom": 5, "programme": "x"}])", ", joueur 1 (« x ») : « nom » doit être un texte"},
        {R"([{"nom": "", "programme": "x"}])", ", joueur 1 (« x ») : « nom » est vide"},
        {R"([{"programme": "x"}, {"programme": "y"}, {"nom": "x", "programme": "z"}])",
         ", joueur 3 (« x ») : nom déjà pris par le joueur 1 (donnez-lui un autre « nom »)"},
        {R"([{"programme": "x", "programme": "y"}])", ", joueur 1 : clé « programme » en double"},
        // A key twice in a player's inner object, and a key twice before the text stops being
        // JSON: the first fault is the one told.
        {R"([{"programme": "x"}, {"programme": "y", "environnement": {"A": "1", "A": "2"}}])",
         ", joueur 2 : clé « A » en double"},
        {R"([{"programme": "x", "programme": "y")", ", joueur 1 : clé « programme » en double"},
        {R"([{"programme": "x", "arguments": "--budget 1"}])",
         ", joueur 1 (« x ») : « arguments » doit être une liste de textes"},
        {R"([{"programme": "x", "arguments": ["a", 1]}])",
         ", joueur 1 (« x ») : « arguments » doit être une liste de textes"},
        {R"([{"programme": "x", "arguments": ["a", "b\u0000"]}])",
         ", joueur 1 (« x ») : « arguments » : l'argument 2 contient un caractère nul"},
        {R"([{"programme": "x", "dossier": ["d"]}])",
         ", joueur 1 (« x ») : « dossier » doit être un texte"},
        {R"([{"programme": "x", "environnement": ["A=1"]}])",
         ", joueur 1 (« x ») : « environnement » doit être un objet de textes ({\"NOM\": "
         "\"valeur\"})"},
        {R"([{"programme": "x", "environnement": {"1A": "v"}}])",
         ", joueur 1 (« x ») : « environnement » : nom de variable invalide « 1A » (lettres, "
         "chiffres et _, sans chiffre en tête)"},
        {R"([{"programme": "x", "environnement": {"A-B": "v"}}])",
         ", joueur 1 (« x ») : « environnement » : nom de variable invalide « A-B » (lettres, "
         "chiffres et _, sans chiffre en tête)"},
        {R"([{"programme": "x", "environnement": {"LD_PRELOAD": "/tmp/x.so"}}])",
         ", joueur 1 (« x ») : « environnement » : la variable LD_PRELOAD est refusée : les "
         "variables du chargeur (LD_*) feraient tourner du code dans d'autres programmes que le "
         "joueur"},
        {R"([{"programme": "x", "environnement": {"A": 1}}])",
         ", joueur 1 (« x ») : « environnement » : « A » doit être un texte"},
        {R"([{"programme": "x", "environnement": {"A": "a\u0000b"}}])",
         ", joueur 1 (« x ») : « environnement » : « A » contient un caractère nul"},
        {R"([{"programme": "x", "cadence": "vite"}])",
         ", joueur 1 (« x ») : « cadence » invalide : « \"vite\" » (BASE+INC attendu, en "
         "secondes, par exemple \"60+0.5\")"},
        {R"([{"programme": "x", "cadence": 60}])",
         ", joueur 1 (« x ») : « cadence » invalide : « 60 » (BASE+INC attendu, en secondes, par "
         "exemple \"60+0.5\")"},
        {R"([{"programme": "x", "memoire": 8}])",
         ", joueur 1 (« x ») : « memoire » invalide : « 8 » (un nombre entier de Mio, de 16 à "
         "1048576)"},
        {R"([{"programme": "x", "memoire": 64.5}])",
         ", joueur 1 (« x ») : « memoire » invalide : « 64.5 » (un nombre entier de Mio, de 16 à "
         "1048576)"},
        {R"([{"programme": "x", "memoire": "64"}])",
         ", joueur 1 (« x ») : « memoire » invalide : « \"64\" » (un nombre entier de Mio, de 16 "
         "à 1048576)"},
        {R"([{"programme": "x", "memoire": 18446744073709551615}])",
         ", joueur 1 (« x ») : « memoire » invalide : « 18446744073709551615 » (un nombre entier "
         "de Mio, de 16 à 1048576)"},
        {R"([{"programme": "x", "environnement": {"A": {"b": ["c"]}}}])",
         " : valeurs trop imbriquées (un joueur est un objet de textes, de listes et d'objets de "
         "textes)"},
        {"[" + std::string(FICHIER_JOUEURS_MAX, ' ') + "]", " : fichier de plus de 1048576 octets"},
    };
    for (const auto &c : cas) {
        ecrire(c.texte);
        // The list starts with one player so that the size check below catches both a parser that
        // clears the list before failing and one that leaves players already read in it.
        std::vector<Joueur> js = {Joueur{}};
        const Erreur e = lireFichierJoueurs(fichier(), js);
        // The text is cut to 80 bytes in the failure message because the oversized case is more
        // than a million blanks long.
        EXPECT_EQ(e.raison, fichier() + c.message) << c.texte.substr(0, 80);
        EXPECT_EQ(js.size(), 1u) << "a refused file changes nothing";
    }
    std::vector<Joueur> js;
    const std::string absent = lireFichierJoueurs(dossier + "/absent.json", js).raison;
    // The system's reason in the referee's language, as the C library has it on this machine.
    EXPECT_EQ(absent, dossier + "/absent.json : " + strerror(ENOENT));
    // A folder exists, so the "no such file" reason does not apply to it; it must be turned away
    // for not being an ordinary file.
    EXPECT_EQ(lireFichierJoueurs(dossier, js).raison, dossier + " : pas un fichier ordinaire");
}

// --- Players in words on the command line -----------------------------------------------------

TEST_F(Joueurs, JoueurEnMots) {
    const struct {
        std::string texte, nom, programme;
        std::vector<std::string> arguments;
    } bons[] = {
        {"ia_glouton", "ia_glouton", "ia_glouton", {}},
        {"./a/b", "./a/b", "./a/b", {}},
        {"fort=ia_arbre", "fort", "ia_arbre", {}},
        {"fort=ia_arbre --budget 0.5", "fort", "ia_arbre", {"--budget", "0.5"}},
        {"  ia_arbre\t--budget  0.5 ", "ia_arbre", "ia_arbre", {"--budget", "0.5"}},
        {R"(x=./p 'b c' "d \"e\" \\" f\ g '' a'='b)",
         "x",
         "./p",
         {"b c", R"(d "e" \)", "f g", "", "a=b"}},
        {"'a=b' c=d", "a=b", "a=b", {"c=d"}},
        {"nom\\=x=prog", "nom=x", "prog", {}},
    };
    for (const auto &c : bons) {
        Joueur j;
        const Erreur e = lireJoueurEnLigne(c.texte, j);
        EXPECT_FALSE(e) << c.texte << " : " << e.raison;
        EXPECT_EQ(j.nom, c.nom) << c.texte;
        EXPECT_EQ(j.programme, c.programme) << c.texte;
        EXPECT_EQ(j.arguments, c.arguments) << c.texte;
    }
    // A path with blanks, written bare, is ambiguous; between apostrophes it is one program.
    const std::string avecBlanc = dossier + "/mon joueur";
    // With this file on disk the bare text can be read two ways: as this whole path, or as a
    // program ending in "/mon" with the argument "joueur". The file can stay empty, since this
    // test only parses and starts nothing.
    std::ofstream(avecBlanc) << "";
    // Messages quote the text as it was typed, name included. In "fort= --budget" the blank ends
    // the first word, so the program is missing and "--budget" is not taken in its place. The
    // "moi=" case shows that the ambiguity is also seen when a name precedes the path.
    const struct {
        std::string texte, message;
    } mauvais[] = {
        {"", "joueur vide"},
        {"   ", "joueur vide"},
        {"a=b=c", "« a=b=c » : deux « = » dans NOM=PROGRAMME ; mettez entre apostrophes un « = » "
                  "du nom du programme"},
        {"=ia_arbre", "« =ia_arbre » : nom vide avant « = »"},
        {"fort=", "« fort= » : programme manquant"},
        {"fort= --budget", "« fort= --budget » : programme manquant"},
        {"ia_arbre 'x", "« ia_arbre 'x » : apostrophe non fermée"},
        {"ia_arbre \"x", "« ia_arbre \"x » : guillemet non fermé"},
        {"ia_arbre x\\", "« ia_arbre x\\ » : barre oblique inverse en fin de texte"},
        {avecBlanc, "« " + avecBlanc +
                        " » est ambigu : les blancs séparent le programme de ses arguments ; pour "
                        "un programme dont le chemin a des blancs, mettez-le entre apostrophes"},
        {"moi=" + avecBlanc,
         "« moi=" + avecBlanc +
             " » est ambigu : les blancs séparent le programme de ses arguments ; pour un "
             "programme dont le chemin a des blancs, mettez-le entre apostrophes"},
    };
    for (const auto &c : mauvais) {
        Joueur j;
        EXPECT_EQ(lireJoueurEnLigne(c.texte, j).raison, c.message) << c.texte;
    }
    Joueur j;
    // Quoting removes the ambiguity: the blank inside the apostrophes belongs to the path, and the
    // one after them still separates the argument.
    ASSERT_FALSE(lireJoueurEnLigne("'" + avecBlanc + "' x", j));
    EXPECT_EQ(j.programme, avecBlanc);
    EXPECT_EQ(j.arguments, std::vector<std::string>{"x"});
}

// --- Started as configured --------------------------------------------------------------------

struct CasLancement {
    // Becomes the last part of the test's name, where GoogleTest accepts only letters, digits and
    // underscores.
    const char *nom;
    // True to start the players in the sandbox, false to add --sans-bac-a-sable.
    bool bac;
};

// WithParamInterface, rather than TestWithParam, because Joueurs already brings the GoogleTest
// base class; TestWithParam would bring a second one.
class Lancement : public Joueurs, public ::testing::WithParamInterface<CasLancement> {};

// The witness says what it was started with, on its standard error, which the referee passes on
// alone (the game's pictures go to standard output).
TEST_P(Lancement, ArgumentsDossierEnvironnementEtMemoire) {
    // Only the sandboxed case is skipped where bubblewrap cannot run; the other still checks
    // arguments, folder, environment and memory.
    if (GetParam().bac && !bacASableDisponible()) GTEST_SKIP() << "bubblewrap indisponible ici";
    const std::string ici = dossier + "/ici";
    ASSERT_EQ(mkdir(ici.c_str(), 0700), 0);
    // Set in the test's own environment, for the referee to inherit. The player's configuration
    // gives the same variable another value, so the text the witness prints tells which of the two
    // reached it.
    setenv("VASKOR_TEMOIN", "celle de l'arbitre", 1);
    ecrire(R"([{"nom": "t", "programme": ")" + temoin() +
           R"(", "arguments": ["--budget", "0.5", "b c", "--jeton", ""], "dossier": ")" + ici +
           R"(", "environnement": {"VASKOR_TEMOIN": "la sienne, é"}, "memoire": 200}])");
    std::vector<std::string> args = {"partie", "--joueurs", fichier(),       "--partie",
                                     record(), "t",         faute("premier")};
    // The option goes in at index 1, just after the command word "partie", which must stay first.
    if (!GetParam().bac) args.insert(args.begin() + 1, "--sans-bac-a-sable");
    Execution e = arbitre(args);
    EXPECT_EQ(e.statut, 0) << e.err;
    // In a sandbox, a memory controller bounds the whole sandbox and no address space is
    // limited; without one, the address space is what the sandbox's tmpfs leave of the memory
    // (a quarter for /tmp, at most its 64 MiB of files, and an eighth for /dev/shm).
    const auto memoireVue = [&](int mio) {
        if (GetParam().bac && groupesDisponibles()) return std::string(" ; mémoire illimitée");
        // Worked through with the two limits used below: 200 Mio in the sandbox leaves 200 -
        // min(64, 50) - 25 = 125, and 300 leaves 300 - min(64, 75) - 37 = 199, where 300 / 8 is
        // rounded down. Outside the sandbox the figure is the limit itself.
        const int espace = GetParam().bac ? mio - std::min(64, mio / 4) - mio / 8 : mio;
        return " ; mémoire " + std::to_string(espace) + " Mio";
    };
    std::string memoire = memoireVue(200);
#if defined(__SANITIZE_ADDRESS__)
    // AddressSanitizer reserves a huge range of addresses, which does not go with a limit on
    // address space; in such a build the witness's line is expected to end without a memory part.
    memoire = "";
#endif
    // The whole of standard error is compared, so a stray line from the referee would fail the
    // test as well. The brackets show where each argument begins and ends: [b c] is a single
    // argument and [] an empty one.
    EXPECT_EQ(e.err, "témoin : arguments [--budget] [0.5] [b c] [--jeton] [] ; dossier " + ici +
                         " ; VASKOR_TEMOIN la sienne, é" + memoire + "\n");
    // Given in words, with no folder: the sandbox's own /tmp, or the referee's folder; none of
    // the referee's variables in a sandbox, all of them without; the common memory limit. A first
    // argument that the host would take for its own is passed on all the same.
    args = {"partie", "--memoire", "300", "t2=" + temoin() + " --jeton x", faute("premier")};
    if (!GetParam().bac) args.insert(args.begin() + 1, "--sans-bac-a-sable");
    e = arbitre(args);
    EXPECT_EQ(e.statut, 0) << e.err;
    // The test's current folder is also the one the referee runs in, and so the one a player
    // without a folder gets outside the sandbox.
    char cwd[4096];
    ASSERT_TRUE(getcwd(cwd, sizeof cwd));
    memoire = memoireVue(300);
#if defined(__SANITIZE_ADDRESS__)
    memoire = "";
#endif
    EXPECT_EQ(e.err, "témoin : arguments [--jeton] [x] ; dossier " +
                         std::string(GetParam().bac ? "/tmp" : cwd) + " ; VASKOR_TEMOIN " +
                         (GetParam().bac ? "(absente)" : "celle de l'arbitre") + memoire + "\n");
    // Environment changes outlast a test when several run in one process, and the tournament test
    // below expects the witness to find this variable absent.
    unsetenv("VASKOR_TEMOIN");
    const std::vector<Partie> ps = parties();
    // Only the first of the two runs was given --partie, hence a single record.
    ASSERT_EQ(ps.size(), 1u);
    EXPECT_EQ(ps[0].jaune, "t"); // records name players by their names
    EXPECT_EQ(ps[0].rouge, faute("premier"));
}

INSTANTIATE_TEST_SUITE_P(Joueurs, Lancement,
                         ::testing::Values(CasLancement{"dans_le_bac", true},
                                           CasLancement{"sans_bac", false}),
                         [](const ::testing::TestParamInfo<CasLancement> &i) {
                             return std::string(i.param.nom);
                         });

TEST_F(Joueurs, NomEgalCheminNommeLeJoueur) {
    // Both sides run the same program, and only the first has a name of its own. The record must
    // therefore keep "moi" for yellow and the bare path for red, not merge them because their
    // programs are equal.
    Execution e = arbitre(
        {"--sans-bac-a-sable", "--partie", record(), "moi=" + faute("premier"), faute("premier")});
    ASSERT_EQ(e.statut, 0) << e.err;
    const std::vector<Partie> ps = parties();
    ASSERT_EQ(ps.size(), 1u);
    EXPECT_EQ(ps[0].jaune, "moi");
    EXPECT_EQ(ps[0].rouge, faute("premier"));
    EXPECT_NE(e.out.find("Vainqueur : "), std::string::npos);
    // Two players of one name but not the same are refused in a tournament.
    e = arbitre({"tournoi", "--sortie", record() + ".t", "a=" + faute("premier"),
                 "a=" + faute("premier") + " x"});
    // The two entries differ only by the argument "x": the same name with another configuration
    // counts as another player.
    EXPECT_EQ(e.statut, 2);
    EXPECT_EQ(e.err, "arbitre : deux joueurs différents s'appellent « a » : donnez-leur des noms "
                     "(NOM=PROGRAMME ...)\n");
}

// Each player's clock and memory reach its games: the record's clock by colour, the witness's
// memory limit in the game's log.
TEST_F(Joueurs, CadenceEtMemoireParJoueurEnTournoi) {
    // Only "t" has its own clock and memory; the second player has neither, so it must fall back
    // on the command line's --cadence.
    ecrire(R"([{"nom": "t", "programme": ")" + temoin() +
           R"(", "cadence": "30+0.5", "memoire": 100}, {"programme": ")" + faute("premier") +
           R"("}])");
    const Execution e = arbitre({"tournoi", "--sans-bac-a-sable", "--parties", "1", "--jobs", "1",
                                 "--cadence", "20+1", "--joueurs", fichier(), "--sortie", record(),
                                 "--journaux", dossier + "/journaux"});
    ASSERT_EQ(e.statut, 0) << e.err;
    const std::vector<Partie> ps = parties();
    ASSERT_EQ(ps.size(), 2u);
    for (const Partie &p : ps) {
        // Finds which colour "t" holds in this game, since it may be either. When yellow is not
        // "t", red is assumed, and the name check on the next line confirms it before the clocks
        // are read by colour.
        const uint8_t t = p.jaune == "t" ? JAUNE : ROUGE;
        EXPECT_EQ(p.nom(t), "t");
        EXPECT_EQ(ecrireCadence(p.cadence[t]), "30+0.5");
        EXPECT_EQ(ecrireCadence(p.cadence[t == JAUNE ? ROUGE : JAUNE]), "20+1");
    }
#if !defined(__SANITIZE_ADDRESS__)
    // A log is named after the game's number, then yellow, then red. The second player's name is a
    // path, so its slashes are turned into underscores to form one file name: "/a/premier" would
    // give "_a_premier".
    const std::string journal = lire(dossier + "/journaux/1-t-" + [] {
        std::string s = faute("premier");
        for (char &c : s)
            if (c == '/') c = '_';
        return s;
    }() + ".log");
    char cwd[4096];
    ASSERT_TRUE(getcwd(cwd, sizeof cwd));
    // The line breaks at both ends pin a complete line of the log, with the colour prefix put
    // before the player's own output. Without a sandbox nothing is taken off the limit, so the 100
    // Mio of the configuration appear unchanged.
    EXPECT_NE(journal.find("\njaune | témoin : arguments ; dossier " + std::string(cwd) +
                           " ; VASKOR_TEMOIN (absente) ; mémoire 100 Mio\n"),
              std::string::npos)
        << journal;
#endif
}

// --- Checked before any game, and kept with the tournament ------------------------------------

TEST_F(Joueurs, JoueurIntrouvableOuSansDossierRefuseAvantToutePartie) {
    // Three faults that parsing alone cannot see: a folder that does not exist, a folder that is
    // really a file (the witness program itself), and a bare program name with nothing behind it
    // in the referee's program folder.
    const struct {
        std::string joueur, message;
    } cas[] = {
        {R"({"nom": "t", "programme": ")" + temoin() + R"(", "dossier": "/nonexistent"})",
         "joueur « t » : dossier « /nonexistent » : No such file or directory"},
        {R"({"nom": "t", "programme": ")" + temoin() + R"(", "dossier": ")" + temoin() + R"("})",
         "joueur « t » : « " + temoin() + " » n'est pas un dossier"},
        {R"({"nom": "x", "programme": "pas_un_joueur"})",
         "joueur « x » : joueur introuvable : pas_un_joueur (" + std::string(BIN) +
             "/pas_un_joueur n'est pas un programme)"},
    };
    for (const auto &c : cas) {
        // The second player is valid, so the message can only come from the first.
        ecrire("[" + c.joueur + R"(, {"programme": ")" + faute("premier") + R"("}])");
        for (const char *commande : {"tournoi", "sprt"}) {
            const Execution e = arbitre({commande, "--joueurs", fichier(), "--sortie", record()});
            EXPECT_EQ(e.statut, 2) << commande;
            EXPECT_EQ(e.err, "arbitre : " + c.message + "\n") << commande;
            // The record file's absence shows that the players were checked before the output was
            // created, so a corrected command can use the same --sortie.
            EXPECT_EQ(access(record().c_str(), F_OK), -1) << "nothing written";
        }
        // With --verifier the findings are a report on standard output with status 1, whereas the
        // commands above stop with status 2 and a message on standard error.
        const Execution e = arbitre({"tournoi", "--verifier", "--joueurs", fichier()});
        EXPECT_EQ(e.statut, 1);
        // The player not found has its own wording in the report; the two folder faults repeat the
        // message used above, after the player's name.
        EXPECT_NE(e.out.find(c.joueur.find("pas_un") != std::string::npos ? "x : introuvable ("
                                                                          : "t : " + c.message),
                  std::string::npos)
            << e.out;
    }
    // A test takes exactly two players.
    ecrire(
        R"([{"programme": "ia_glouton"}, {"programme": "ia_discret"}, {"programme": "ia_arbre"}])");
    const Execution e = arbitre({"sprt", "--joueurs", fichier(), "--sortie", record()});
    EXPECT_EQ(e.statut, 2);
    EXPECT_EQ(e.err, "arbitre : un test oppose deux joueurs, pas 3 : nommez A et B\n");
}

TEST_F(Joueurs, RepriseAvecUneAutreConfigurationRefusee) {
    // The extra text is pasted right after the closing quote of the program's value, so it must
    // begin with a comma to keep the JSON valid.
    auto fichierAvec = [&](const std::string &plus) {
        ecrire(R"([{"nom": "t", "programme": ")" + temoin() + R"(")" + plus +
               R"(}, {"programme": ")" + faute("premier") + R"("}])");
    };
    // The same command line serves the first run, the refused ones and the first resume; only the
    // content of the players file changes between them.
    const std::vector<std::string> args = {
        "tournoi", "--sans-bac-a-sable", "--parties", "1",        "--jobs",
        "1",       "--joueurs",          fichier(),   "--sortie", record()};
    fichierAvec(R"(, "arguments": ["a"])");
    ASSERT_EQ(arbitre(args).statut, 0);
    // A copy of the finished record, against which later runs are compared byte for byte.
    const std::string avant = lire(record());
    // The differences are told with the present value first ("ici"), then the recorded one. An
    // unset text shows as empty quotes, a missing clock as "aucune" and a missing memory limit as
    // "commune". The third case changes two settings and expects both in one message, clock before
    // memory.
    const struct {
        std::string plus, difference;
    } cas[] = {
        {R"(, "arguments": ["b"])", "arguments « b » ici, « a » dans le fichier"},
        {R"(, "arguments": ["a"], "environnement": {"V": "2"})",
         "environnement « V=2 » ici, «  » dans le fichier"},
        {R"(, "arguments": ["a"], "cadence": "5+1", "memoire": 99)",
         "cadence 5+1 ici, aucune dans le fichier, memoire 99 ici, commune dans le fichier"},
        {R"(, "arguments": ["a"], "dossier": "/tmp")",
         "dossier « /tmp » ici, «  » dans le fichier"},
        {R"(, "arguments": ["a", "b"])", "arguments « a b » ici, « a » dans le fichier"},
    };
    for (const auto &c : cas) {
        fichierAvec(c.plus);
        const Execution e = arbitre(args);
        // Status 1 here, not the 2 given for players that cannot be started: the configuration is
        // valid in itself but does not match the existing record.
        EXPECT_EQ(e.statut, 1);
        EXPECT_EQ(e.err, "arbitre : " + record() +
                             " est le fichier d'un autre tournoi (joueur « t » : " + c.difference +
                             ") : relancez avec ses réglages, ou choisissez un autre --sortie\n");
        EXPECT_EQ(lire(record()), avant);
    }
    // The same configuration resumes it, from the file or given in words.
    fichierAvec(R"(, "arguments": ["a"])");
    // The second form has no players file: "t=" with the witness and the argument "a" describes
    // the same player as the JSON entry, so the comparison must rest on the resulting
    // configuration and not on how it was written.
    for (const std::vector<std::string> &reprise :
         {args, std::vector<std::string>{"tournoi", "--sans-bac-a-sable", "--parties", "1",
                                         "--jobs", "1", "--sortie", record(),
                                         "t=" + temoin() + " a", faute("premier")}}) {
        const Execution r = arbitre(reprise);
        EXPECT_EQ(r.statut, 0) << r.err;
        // Both games count as already played, so the resumed tournament has nothing left to do,
        // and the unchanged record confirms that nothing was appended.
        EXPECT_NE(r.out.find("2 parties, dont 2 déjà jouées"), std::string::npos) << r.out;
        EXPECT_EQ(lire(record()), avant);
    }
}

} // namespace
