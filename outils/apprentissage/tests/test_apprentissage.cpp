// The learning programs as a user runs them: donnees_fort gives the same files from the same seed
// whatever the number of jobs, labels proven positions with their true result, replays recorded
// games, and refuses bad input with a clear message and without touching what it would have
// written; apprendre_fort refuses files that donnees_fort did not write whole.
#include "echantillon.h"
#include "recherche_fort.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <sys/wait.h>

namespace fs = std::filesystem;

namespace {

struct Sortie {
    std::string out, err;
    int statut = -1;
};

std::string lire(const fs::path &f) {
    std::ifstream e(f, std::ios::binary);
    std::ostringstream s;
    s << e.rdbuf();
    return s.str();
}

// Runs a program of the folder with these arguments, its outputs into files of `dossier`.
Sortie lancer(const std::string &programme, const std::string &arguments, const fs::path &dossier) {
    const std::string commande = programme + " " + arguments + " >" + (dossier / "out").string() +
                                 " 2>" + (dossier / "err").string() + " </dev/null";
    const int s = std::system(commande.c_str());
    return {lire(dossier / "out"), lire(dossier / "err"), WIFEXITED(s) ? WEXITSTATUS(s) : -1};
}

class Apprentissage : public ::testing::Test {
  protected:
    void SetUp() override {
        dossier = fs::temp_directory_path() /
                  ("apprentissage-" + std::to_string(::getpid()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dossier);
        fs::create_directories(dossier);
    }
    void TearDown() override { fs::remove_all(dossier); }
    fs::path sousDossier(const std::string &nom) {
        fs::create_directories(dossier / nom);
        return dossier / nom;
    }
    Sortie donnees(const std::string &arguments) {
        return lancer(DONNEES_FORT, arguments, dossier);
    }
    fs::path dossier;
};

const std::string CAS = CAS_APPRENTISSAGE;

TEST_F(Apprentissage, LaGraineDonneLesMemesFichiersQuelQueSoitLeNombreDeTravaux) {
    const fs::path un = sousDossier("un"), deux = sousDossier("deux"), autre = sousDossier("autre");
    const Sortie a = donnees("--graine 5 --parties 12 --jobs 1 --sortie " + un.string());
    const Sortie b = donnees("--graine 5 --parties 12 --jobs 2 --sortie " + deux.string());
    const Sortie c = donnees("--graine 6 --parties 12 --jobs 2 --sortie " + autre.string());
    for (const Sortie *s : {&a, &b, &c}) {
        EXPECT_EQ(s->statut, 0) << s->err;
        EXPECT_EQ(s->err, "");
        EXPECT_TRUE(std::regex_match(
            s->out, std::regex("12 games \\(0 recorded\\), [0-9]+ positions met, [0-9]+ kept once "
                               "each \\([0-9.]+% proven\\): [0-9]+ for training, [0-9]+ for "
                               "validation\nin [0-9]+ s\n")))
            << s->out;
    }
    EXPECT_EQ(a.out.substr(0, a.out.find('\n')), b.out.substr(0, b.out.find('\n')));
    for (const char *f : {"entrainement.bin", "validation.bin"}) {
        EXPECT_FALSE(lire(un / f).empty());
        EXPECT_EQ(lire(un / f), lire(deux / f)) << f;
        EXPECT_NE(lire(un / f), lire(autre / f)) << f;
    }
}

// A proven label is the result of the game searched to its end, every move at full width.
TEST_F(Apprentissage, LesResultatsProuvesSontCeuxDuJeuJusquAuBout) {
    ASSERT_EQ(donnees("--graine 9 --parties 6 --sortie " + dossier.string()).statut, 0);
    std::vector<apprentissage::Echantillon> echantillons;
    std::string erreur;
    ASSERT_TRUE(apprentissage::lireEchantillons((dossier / "entrainement.bin").string(),
                                                echantillons, erreur))
        << erreur;
    auto table = std::make_unique<fort::Table>();
    int verifies = 0;
    for (const apprentissage::Echantillon &e : echantillons) {
        if (!e.prouve || e.plis > 7) continue;
        fort::Limites limites{0, 0, 0};
        limites.pleineLargeur = true;
        const fort::Resultat r = fort::chercher(apprentissage::versPlateau(e), limites, *table);
        ASSERT_TRUE(r.prouve);
        EXPECT_EQ(r.resultat, e.resultat);
        ++verifies;
    }
    EXPECT_GT(verifies, 20);
}

// A recorded game is replayed up to the proof: its positions before it all carry the one result
// that the proof found, as seen by the side to move.
TEST_F(Apprentissage, RejoueLesPartiesEnregistrees) {
    const Sortie s = donnees("--parties 0 --enregistrements " + CAS + "/partie.jsonl --sortie " +
                             dossier.string());
    EXPECT_EQ(s.statut, 0) << s.err;
    EXPECT_TRUE(std::regex_match(
        s.out, std::regex("1 games \\(1 recorded\\), ([0-9]+) positions met, \\1 kept once each "
                          "[^\n]*\nin [0-9]+ s\n")))
        << s.out;
    std::vector<apprentissage::Echantillon> tous, validation;
    std::string erreur;
    ASSERT_TRUE(
        apprentissage::lireEchantillons((dossier / "entrainement.bin").string(), tous, erreur));
    ASSERT_TRUE(
        apprentissage::lireEchantillons((dossier / "validation.bin").string(), validation, erreur));
    tous.insert(tous.end(), validation.begin(), validation.end());
    int avant = 0, gagnant = 0;
    for (const apprentissage::Echantillon &e : tous) {
        if (e.prouve) continue;
        ++avant;
        const int g = e.resultat == 0 ? VIDE : e.resultat > 0 ? e.tour : 3 - e.tour;
        if (gagnant == 0) gagnant = g;
        EXPECT_EQ(g, gagnant);
    }
    EXPECT_GE(avant, 20); // the 4 opening moves and most of the 30 moves of the game
}

// A bad input is named with the fault, exit status 1, and the files already there stay as they are.
TEST_F(Apprentissage, UneEntreeFautiveNeToucheARien) {
    std::ofstream(dossier / "pas_json.jsonl") << "{\"coups\":[]}\nceci n'est pas du JSON\n";
    const struct {
        std::string arguments, erreur;
    } cas[] = {
        {"--enregistrements " + CAS + "/coup_illegal.jsonl",
         "donnees_fort: " + CAS + "/coup_illegal.jsonl:2: a move that is not legal there\n"},
        {"--enregistrements " + (dossier / "pas_json.jsonl").string(),
         "donnees_fort: " + (dossier / "pas_json.jsonl").string() + ":1: not a game record\n"},
        {"--enregistrements " + (dossier / "absent.jsonl").string(),
         "donnees_fort: " + (dossier / "absent.jsonl").string() + ": cannot be read\n"},
    };
    std::ofstream(dossier / "entrainement.bin") << "avant";
    for (const auto &c : cas) {
        const Sortie s = donnees("--parties 0 " + c.arguments + " --sortie " + dossier.string());
        EXPECT_EQ(s.statut, 1) << c.arguments;
        EXPECT_EQ(s.err, c.erreur);
        EXPECT_EQ(s.out, "");
        EXPECT_EQ(lire(dossier / "entrainement.bin"), "avant");
        EXPECT_FALSE(fs::exists(dossier / "validation.bin"));
    }
    // A folder that is not there is said before any game is played.
    const std::string absent = (dossier / "absent").string();
    const Sortie s = donnees("--parties 200 --sortie " + absent);
    EXPECT_EQ(s.statut, 1);
    EXPECT_EQ(s.err, "donnees_fort: " + absent + ": not a folder that can be written to\n");
    EXPECT_EQ(s.out, "");
}

TEST_F(Apprentissage, UnFichierCoupeEstRefuse) {
    ASSERT_EQ(donnees("--graine 2 --parties 2 --sortie " + dossier.string()).statut, 0);
    const std::string entier = lire(dossier / "entrainement.bin");
    std::ofstream(dossier / "entrainement.bin", std::ios::binary)
        << entier.substr(0, entier.size() - 10);
    const Sortie s = lancer(
        APPRENDRE_FORT,
        "--donnees " + dossier.string() + " --poids " + (dossier / "poids.inc").string(), dossier);
    EXPECT_EQ(s.statut, 1);
    EXPECT_EQ(s.err, "apprendre_fort: " + (dossier / "entrainement.bin").string() +
                         ": not a file of positions written by donnees_fort, or cut short\n");
    EXPECT_FALSE(fs::exists(dossier / "poids.inc"));
}

// The files that belong together are written together: when the second cannot be written (here
// a folder stands where its temporary file would go), the first keeps its old content too.
TEST_F(Apprentissage, DeuxFichiersEcritsEnsembleOuPasDuTout) {
    std::ofstream(dossier / "entrainement.bin") << "avant";
    fs::create_directories(dossier / "validation.bin.provisoire");
    const Sortie d = donnees("--graine 2 --parties 2 --sortie " + dossier.string());
    EXPECT_EQ(d.statut, 1);
    EXPECT_EQ(d.err, "donnees_fort: " + (dossier / "validation.bin.provisoire").string() +
                         ": Is a directory\n");
    EXPECT_EQ(lire(dossier / "entrainement.bin"), "avant");
    EXPECT_FALSE(fs::exists(dossier / "entrainement.bin.provisoire"));

    fs::remove_all(dossier / "validation.bin.provisoire");
    ASSERT_EQ(donnees("--graine 2 --parties 2 --sortie " + dossier.string()).statut, 0);
    std::ofstream(dossier / "poids.inc") << "avant";
    fs::create_directories(dossier / "echantillons.inc.provisoire");
    const Sortie a = lancer(APPRENDRE_FORT,
                            "--iterations 5 --donnees " + dossier.string() + " --poids " +
                                (dossier / "poids.inc").string() + " --echantillons " +
                                (dossier / "echantillons.inc").string(),
                            dossier);
    EXPECT_EQ(a.statut, 1);
    EXPECT_EQ(a.err, "apprendre_fort: " + (dossier / "echantillons.inc.provisoire").string() +
                         ": Is a directory\n");
    EXPECT_EQ(lire(dossier / "poids.inc"), "avant");
    EXPECT_FALSE(fs::exists(dossier / "poids.inc.provisoire"));
}

} // namespace
