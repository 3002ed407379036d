// Players written in Python and JavaScript through the real referee, in its sandbox: the kits'
// examples play tournaments with no forfeit of theirs, with a clock they read; a script's faults
// end as a program's would, with the script's own error shown; and the commands the referee
// makes of an interpreter and its script. A language whose interpreter is missing is skipped.
#include "arbitre_essai.h"

#include "commun/processus.h"
#include "commun/programmes.h"

#include <filesystem>
#include <sys/stat.h>

namespace {

using namespace essais;

struct Langage {
    const char *nom, *interprete, *fin; // its name, its interpreter, its scripts' ending
};
const Langage PYTHON{"python", "python3", ".py"}, JAVASCRIPT{"javascript", "node", ".js"};
void PrintTo(const Langage &l, std::ostream *os) {
    *os << l.nom;
}

std::string script(const Langage &l, const std::string &nom) {
    return std::string(SCRIPTS) + "/" + nom + l.fin;
}
std::string exemple(const Langage &l, const std::string &nom) {
    return std::string(EXEMPLES) + "/" + l.nom + "/" + nom + l.fin;
}
// The player as typed: the interpreter, then the script.
std::string enLigne(const Langage &l, const std::string &chemin) {
    return std::string(l.interprete) + " " + chemin;
}

class Scripts : public Arbitre, public ::testing::WithParamInterface<Langage> {
  protected:
    void SetUp() override {
        std::string chemin;
        if (trouverProgramme(GetParam().interprete, chemin))
            GTEST_SKIP() << GetParam().interprete << " introuvable";
        Arbitre::SetUp();
    }
    void TearDown() override {
        if (!dossier.empty()) Arbitre::TearDown();
    }
    // The games of the record, none of them lost by a forfeit of the player named.
    void sansForfaitDe(const std::string &nom, size_t parties) {
        const std::vector<Partie> lues = this->parties();
        EXPECT_EQ(lues.size(), parties);
        for (const Partie &p : lues) {
            const bool sien = p.forfait.couleur != VIDE && p.nom(p.forfait.couleur) == nom;
            EXPECT_FALSE(sien) << p.forfait.detail;
        }
    }
};

TEST_P(Scripts, LExempleJoueUnTournoiSansForfait) {
    const Langage &l = GetParam();
    const std::string joueur = enLigne(l, exemple(l, "mon_joueur"));
    const Execution e = arbitre({"tournoi", "--parties", "2", "--jobs", "2", "--sortie", record(),
                                 joueur, "ia_glouton", "ia_discret"});
    ASSERT_EQ(e.statut, 0) << e.err;
    // Named after its script, as written.
    sansForfaitDe(exemple(l, "mon_joueur"), 12);
}

TEST_P(Scripts, LeChercheurLitSaPendule) {
    const Langage &l = GetParam();
    const Execution e =
        arbitre({"tournoi", "--parties", "2", "--jobs", "2", "--cadence", "4+0.1", "--sortie",
                 record(), enLigne(l, exemple(l, "chercheur")), "ia_glouton"});
    ASSERT_EQ(e.statut, 0) << e.err;
    sansForfaitDe(exemple(l, "chercheur"), 4);
}

TEST_P(Scripts, LaPenduleArriveTelleQuelle) {
    const Langage &l = GetParam();
    const Execution e = arbitre({"partie", "--couleurs", "non", "--cadence", "1+0.25",
                                 enLigne(l, script(l, "pendule")), faute("muet")});
    // The first turn's clock, before any time is taken from it.
    EXPECT_EQ(e.err.substr(0, e.err.find('\n') + 1),
              "pendule : reste 1000, incrément 250, par coup 1000\n");
}

// A script's faults: each the forfeit a program would get, its own error in the forfeit.
struct Faute {
    const char *script;
    std::vector<std::string> options;
    GenreForfait genre;
    std::string detail[2]; // Python, JavaScript
};

TEST_P(Scripts, SesFautesPerdentCommeCellesDUnProgramme) {
    const Langage &l = GetParam();
    const int k = std::string(l.nom) == PYTHON.nom ? 0 : 1;
    const Faute fautes[] = {
        {"syntaxe",
         {},
         GenreForfait::PLANTAGE,
         {"connexion perdue (terminé avec le code 1) : SyntaxError: invalid syntax",
          "connexion perdue (terminé avec le code 1) : SyntaxError: Unexpected token ';'"}},
        {"exception",
         {},
         GenreForfait::PLANTAGE,
         {"connexion perdue (terminé avec le code 1) : RuntimeError: exprès",
          "connexion perdue (terminé avec le code 1) : Error: exprès"}},
        {"hors_liste",
         {"--sans-coup", "forfait"},
         GenreForfait::REFUS,
         {"3 réponses refusées", "3 réponses refusées"}},
        {"lent",
         {"--temps", "1"},
         GenreForfait::TEMPS,
         {"pas de réponse dans le temps permis", "pas de réponse dans le temps permis"}},
    };
    for (const Faute &f : fautes) {
        std::vector<std::string> args = {"partie", "--couleurs", "non", "--partie", record()};
        args.insert(args.end(), f.options.begin(), f.options.end());
        args.insert(args.end(), {enLigne(l, script(l, f.script)), faute("premier")});
        std::filesystem::remove(record());
        const Execution e = arbitre(args);
        EXPECT_EQ(e.statut, 0) << f.script << e.err;
        const std::vector<Partie> lues = parties();
        ASSERT_EQ(lues.size(), 1u) << f.script;
        EXPECT_EQ(lues[0].forfait.couleur, JAUNE) << f.script;
        EXPECT_EQ(lues[0].forfait.genre, f.genre) << f.script;
        EXPECT_EQ(lues[0].forfait.detail, f.detail[k]) << f.script;
        // The script's own error reaches the referee's standard error, where it writes it.
        if (f.genre == GenreForfait::PLANTAGE) {
            const std::string dernier = f.detail[k].substr(f.detail[k].rfind(" : ") + 3);
            EXPECT_NE(e.err.find(dernier + "\n"), std::string::npos) << e.err;
        }
        if (f.genre == GenreForfait::REFUS) {
            ASSERT_EQ(lues[0].refus.size(), 3u);
            EXPECT_EQ(lues[0].refus[0].indice, getCoupsLegaux(lues[0].depart).nombre);
        }
    }
}

// A script with no run bit runs by the interpreter of its language.
TEST_P(Scripts, UnScriptSansDroitDExecutionSeLanceParSonInterprete) {
    const Langage &l = GetParam();
    const std::string copie = dossier + "/copie" + l.fin;
    std::filesystem::copy_file(exemple(l, "mon_joueur"), copie);
    chmod(copie.c_str(), 0644);
    const Execution e =
        arbitre({"partie", "--couleurs", "non", "--partie", record(), copie, faute("premier")});
    ASSERT_EQ(e.statut, 0) << e.err;
    ASSERT_EQ(parties().size(), 1u);
    EXPECT_EQ(parties()[0].forfait.couleur, VIDE) << parties()[0].forfait.detail;
    EXPECT_EQ(parties()[0].jaune, copie);
}

INSTANTIATE_TEST_SUITE_P(Langages, Scripts, ::testing::Values(PYTHON, JAVASCRIPT),
                         [](const auto &i) { return std::string(i.param.nom); });

// An interpreter installed outside the system's folders (a per-user installation, say) runs in
// the sandbox with its installation shown read-only. Skipped where python3 is the system's.
TEST_F(Arbitre, UnInterpreteHorsDuSystemeTourneDansLeBac) {
    // The interpreter itself, not a version manager's wrapper script that would start it.
    std::string reel;
    if (FILE *f = popen("python3 -c 'import os, sys; print(os.path.realpath(sys.executable))' "
                        "2>/dev/null",
                        "r")) {
        char ligne[4096] = {};
        if (fgets(ligne, sizeof ligne, f)) reel = std::string(ligne, strcspn(ligne, "\n"));
        pclose(f);
    }
    if (reel.rfind("/usr/", 0) == 0) reel.clear();
    if (reel.empty()) GTEST_SKIP() << "pas de python3 hors de /usr sur le PATH";
    const std::string joueur = reel + " " + exemple(PYTHON, "mon_joueur");
    const Execution e =
        arbitre({"partie", "--couleurs", "non", "--partie", record(), joueur, faute("premier")});
    ASSERT_EQ(e.statut, 0) << e.err;
    ASSERT_EQ(parties().size(), 1u);
    EXPECT_EQ(parties()[0].forfait.couleur, VIDE) << parties()[0].forfait.detail << e.err;
}

// A program of the host started through an interpreter (here a shell, which would take the
// host's option for its own) finds its connection in the environment.
TEST_F(Arbitre, UnProgrammeLanceParUnInterpreteTrouveSaConnexion) {
    const std::string joueur = "coquille=sh -c 'exec " + faute("premier") + "'";
    const Execution e = arbitre({"partie", "--couleurs", "non", "--sans-bac-a-sable", "--partie",
                                 record(), joueur, faute("premier")});
    ASSERT_EQ(e.statut, 0) << e.err;
    ASSERT_EQ(parties().size(), 1u);
    EXPECT_EQ(parties()[0].forfait.couleur, VIDE) << parties()[0].forfait.detail;
    EXPECT_EQ(parties()[0].jaune, "coquille");
}

// The command made of a player given as PROGRAMME ARGUMENT...
TEST(Commande, DUnInterpreteEtDeSonScript) {
    std::string python;
    if (trouverProgramme("python3", python)) GTEST_SKIP() << "python3 introuvable";
    char modele[] = "/tmp/test_commande.XXXXXX";
    const std::string ici = mkdtemp(modele);
    std::ofstream(ici + "/a.py") << "print()\n";
    std::ofstream(ici + "/b.sh") << "#!/bin/sh\n";
    struct Cas {
        std::string programme;
        std::vector<std::string> arguments;
        std::string dossier;
        Commande attendue;
    } cas[] = {
        // The script, relative to the player's folder, made absolute; the rest as given.
        {"python3",
         {"-u", "a.py", "--x"},
         ici,
         {python, {"-u", ici + "/a.py", "--x"}, ici + "/a.py", true}},
        // No file among the arguments: they go as given.
        {"python3", {"-c", "pass"}, ici, {python, {"-c", "pass"}, "", true}},
        // A script without its run bit, named as the program.
        {ici + "/a.py", {"--x"}, "", {python, {ici + "/a.py", "--x"}, ici + "/a.py", true}},
        // A program is no interpreter: its arguments go as given.
        {faute("premier"), {"a.py"}, ici, {faute("premier"), {"a.py"}, "", false}},
    };
    for (const Cas &c : cas) {
        Commande vue;
        ASSERT_FALSE(trouverCommande(c.programme, c.arguments, c.dossier, vue)) << c.programme;
        EXPECT_EQ(vue.programme, c.attendue.programme);
        EXPECT_EQ(vue.arguments, c.attendue.arguments);
        EXPECT_EQ(vue.script, c.attendue.script);
        EXPECT_EQ(vue.interprete, c.attendue.interprete);
    }
    // A file without its run bit in no language the referee knows: what to do is said.
    Commande vue;
    // A script that is not there.
    EXPECT_EQ(trouverCommande("python3", {"absent.py"}, ici, vue).raison,
              ici + "/absent.py n'existe pas");
    EXPECT_EQ(trouverCommande(ici + "/b.sh", {}, "", vue).raison,
              ici + "/b.sh n'a pas le droit d'exécution : chmod +x " + ici +
                  "/b.sh, ou nommez son interpréteur devant lui");
    // A program of the current folder named without its path: the error says how to name it.
    std::ofstream(ici + "/moi") << "#!/bin/sh\n";
    chmod((ici + "/moi").c_str(), 0755);
    const std::string avant = std::filesystem::current_path();
    std::filesystem::current_path(ici);
    std::string chemin;
    const Erreur e = trouverProgramme("moi", chemin);
    std::filesystem::current_path(avant);
    EXPECT_EQ(e.raison, dossierDuProgramme() +
                            "/moi n'est pas un programme ; celui du dossier courant s'écrit ./moi");
    for (const char *nom : {"python3", "python3.11", "/usr/bin/node", "pypy3", "bash"})
        EXPECT_TRUE(estInterprete(nom)) << nom;
    for (const char *nom : {"ia_glouton", "python3x", "nodes", "mon_python", ""})
        EXPECT_FALSE(estInterprete(nom)) << nom;
    std::filesystem::remove_all(ici);
}

} // namespace
