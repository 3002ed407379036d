// Runs the real alea program on a table of argument vectors and compares its whole standard
// output, standard error and exit status with the expected bytes.
#include <cstdio>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <ostream>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace {

struct Resultat {
    std::string out, err;
    int statut = -1;
};

std::string relire(FILE *f) {
    std::string s;
    std::rewind(f);
    char tampon[4096];
    for (size_t lus; (lus = std::fread(tampon, 1, sizeof tampon, f)) > 0;) s.append(tampon, lus);
    return s;
}

// Runs alea with these arguments, its standard output and standard error each into a file of
// its own (no pipe to fill up), standard input from /dev/null.
Resultat lancer(const std::vector<std::string> &arguments) {
    std::vector<char *> argv{const_cast<char *>(ALEA_PROGRAMME)};
    for (const std::string &a : arguments) argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);

    FILE *out = std::tmpfile(), *err = std::tmpfile();
    if (!out || !err) {
        ADD_FAILURE() << "no temporary file for the output";
        if (out) std::fclose(out);
        if (err) std::fclose(err);
        return {};
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, fileno(out), 1);
    posix_spawn_file_actions_adddup2(&actions, fileno(err), 2);

    Resultat r;
    pid_t pid;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
        int etat = 0;
        waitpid(pid, &etat, 0);
        r.statut = WIFEXITED(etat) ? WEXITSTATUS(etat) : -1;
    } else {
        ADD_FAILURE() << "cannot start " << argv[0];
    }
    posix_spawn_file_actions_destroy(&actions);
    r.out = relire(out);
    r.err = relire(err);
    std::fclose(out);
    std::fclose(err);
    return r;
}

const std::string USAGE = "alea <strGraine> [<strEnsemble>]\n";
const std::string ENSEMBLE_VIDE = "alea : l'ensemble est vide, aucun caractère à choisir\n";
const std::string DEFAUT = "Ensemble : uUdDtTqQcC123456789 (19 car.)\n";
const std::string TRACE_ABC = "graine[0]=97, graine[0]%19 = 2\n"
                              "graine[1]=98, graine[1]%19 = 3\n"
                              "graine[2]=99, graine[2]%19 = 4\n";

struct Cas {
    const char *nom;
    std::vector<std::string> arguments;
    std::string out, err;
    int statut;
};

const Cas CAS[] = {
    {"SansArgument", {}, "", USAGE, 1},
    {"UnArgument", {"abc"}, "dDt", "Graine : abc (3 car.)\n" + DEFAUT + TRACE_ABC, 0},
    {"DeuxArgumentsLeSecondEstLEnsemble",
     {"abc", "xyz"},
     "yzx",
     "Graine : abc (3 car.)\nEnsemble : xyz (3 car.)\n"
     "graine[0]=97, graine[0]%3 = 1\n"
     "graine[1]=98, graine[1]%3 = 2\n"
     "graine[2]=99, graine[2]%3 = 0\n",
     0},
    {"TroisArgumentsEnsembleParDefaut",
     {"abc", "xyz", "ignore"},
     "dDt",
     "Graine : abc (3 car.)\n" + DEFAUT + TRACE_ABC,
     0},
    {"QuatreArgumentsEnsembleParDefaut",
     {"abc", "xyz", "a", "b"},
     "dDt",
     "Graine : abc (3 car.)\n" + DEFAUT + TRACE_ABC,
     0},
    // With three arguments an empty second one is ignored like any other.
    {"TroisArgumentsSecondVide",
     {"abc", "", "x"},
     "dDt",
     "Graine : abc (3 car.)\n" + DEFAUT + TRACE_ABC,
     0},
    {"GraineVide", {""}, "", "Graine :  (0 car.)\n" + DEFAUT, 0},
    {"GraineVideEnsemblePerso",
     {"", "xyz"},
     "",
     "Graine :  (0 car.)\nEnsemble : xyz (3 car.)\n",
     0},
    {"EnsembleVide", {"abc", ""}, "", ENSEMBLE_VIDE, 1},
    {"EnsembleVideGraineVide", {"", ""}, "", ENSEMBLE_VIDE, 1},
    // A byte that is a multiple of the set's length lands on index 0.
    {"ResteNul",
     {"9", "abc"},
     "a",
     "Graine : 9 (1 car.)\nEnsemble : abc (3 car.)\n"
     "graine[0]=57, graine[0]%3 = 0\n",
     0},
    // é is the bytes C3 A9, -61 and -87 as signed bytes: remainders -4 and -11, used as 15 and 8.
    {"AccentsEnsembleParDefaut",
     {"é"},
     "6c",
     "Graine : é (2 car.)\n" + DEFAUT +
         "graine[0]=-61, graine[0]%19 = 15\n"
         "graine[1]=-87, graine[1]%19 = 8\n",
     0},
    // 128 is -128 (remainder -14, used as 5) and 255 is -1 (used as 18).
    {"Octets128Et255",
     {"\x80\xff"},
     "T9",
     "Graine : \x80\xff (2 car.)\n" + DEFAUT +
         "graine[0]=-128, graine[0]%19 = 5\n"
         "graine[1]=-1, graine[1]%19 = 18\n",
     0},
    // 0x82 is -126, a multiple of 3: index 0, not 3.
    {"OctetNegatifMultipleDeLEnsemble",
     {"\x82\xff", "xyz"},
     "xz",
     "Graine : \x82\xff (2 car.)\nEnsemble : xyz (3 car.)\n"
     "graine[0]=-126, graine[0]%3 = 0\n"
     "graine[1]=-1, graine[1]%3 = 2\n",
     0},
    // The set is counted and indexed byte by byte, accents included.
    {"EnsembleAccentue",
     {"aé", "éb"},
     "\xa9"
     "b\xc3",
     "Graine : aé (3 car.)\nEnsemble : éb (3 car.)\n"
     "graine[0]=97, graine[0]%3 = 1\n"
     "graine[1]=-61, graine[1]%3 = 2\n"
     "graine[2]=-87, graine[2]%3 = 0\n",
     0},
};

// Names the case in test output instead of dumping its bytes.
void PrintTo(const Cas &c, std::ostream *os) {
    *os << c.nom;
}

class Alea : public ::testing::TestWithParam<Cas> {};

TEST_P(Alea, SortiesEtStatut) {
    const Cas &c = GetParam();
    const Resultat r = lancer(c.arguments);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.statut, c.statut);
}

INSTANTIATE_TEST_SUITE_P(Arguments, Alea, ::testing::ValuesIn(CAS),
                         [](const ::testing::TestParamInfo<Cas> &i) { return i.param.nom; });

// The tool has no random source: the same arguments give the same bytes every time.
TEST(AleaRepetition, MemesArgumentsMemeResultat) {
    const Resultat a = lancer({"une graine", "0123456789"});
    const Resultat b = lancer({"une graine", "0123456789"});
    EXPECT_EQ(a.out, b.out);
    EXPECT_EQ(a.err, b.err);
    EXPECT_EQ(a.out.size(), 10u);
}

} // namespace
