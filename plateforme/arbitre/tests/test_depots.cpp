// Uploads: stored in a folder of their own, refused with the reason when they are too large,
// badly named, or an archive that holds what could lead out of its folder; compiled against the
// kit; started once and greeted, or refused with what they said. Whatever happens, nothing is
// written outside the upload's own folder: the tree around the arena is compared before and
// after.
//
// Its own main: the sandbox's first process is the program that starts it, this one.
#include "arene/compilation.h"
#include "arene/deballage.h"
#include "arene/depot.h"
#include "arene/inscriptions.h"
#include "commun/programmes.h"
#include "sieges/bac_a_sable.h"
#include "sieges/siege.h"

#include <archive.h>
#include <archive_entry.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <ftw.h>
#include <map>
#include <sstream>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

using namespace arbitre;

namespace {

std::string lire(const std::string &chemin) {
    std::ifstream f(chemin, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// Every path under a folder with what it is: its kind, its mode and, for a file, its bytes.
std::map<std::string, std::string> arbre(const std::string &racine) {
    static std::map<std::string, std::string> *vu;
    std::map<std::string, std::string> r;
    vu = &r;
    nftw(
        racine.c_str(),
        [](const char *chemin, const struct stat *s, int genre, FTW *) {
            std::string quoi = std::to_string(s->st_mode);
            if (genre == FTW_F) quoi += " " + lire(chemin);
            (*vu)[chemin] = quoi;
            return 0;
        },
        32, FTW_PHYS);
    return r;
}

// What the second tree has that the first has not, or has otherwise, or lost.
std::vector<std::string> differences(const std::map<std::string, std::string> &avant,
                                     const std::map<std::string, std::string> &apres) {
    std::vector<std::string> r;
    for (const auto &[chemin, quoi] : apres)
        if (!avant.count(chemin) || avant.at(chemin) != quoi) r.push_back(chemin);
    for (const auto &[chemin, quoi] : avant)
        if (!apres.count(chemin)) r.push_back(chemin);
    return r;
}

// One entry of an archive made for a test.
struct Entree {
    std::string chemin;
    mode_t genre;
    std::string contenu; // a file's bytes
    int mode;
    std::string lien;        // a symbolic link's target
    std::string liePhysique; // the entry a hard link names
};
Entree fichier(const std::string &chemin, const std::string &contenu = "x", int mode = 0644) {
    return {chemin, AE_IFREG, contenu, mode, "", ""};
}
Entree dossier(const std::string &chemin, int mode = 0755) {
    return {chemin, AE_IFDIR, "", mode, "", ""};
}
Entree lien(const std::string &chemin, const std::string &cible) {
    return {chemin, AE_IFLNK, "", 0777, cible, ""};
}
Entree liePhysique(const std::string &chemin, const std::string &cible) {
    return {chemin, AE_IFREG, "", 0644, "", cible};
}
Entree special(const std::string &chemin, mode_t genre) {
    return {chemin, genre, "", 0644, "", ""};
}

// A .tar.gz of the entries, made with libarchive (which writes what no tar command would).
std::string archiver(const std::vector<Entree> &entrees) {
    std::string tampon(4 << 20, '\0');
    size_t ecrit = 0;
    archive *a = archive_write_new();
    archive_write_set_format_pax_restricted(a);
    archive_write_add_filter_gzip(a);
    archive_write_open_memory(a, tampon.data(), tampon.size(), &ecrit);
    for (const Entree &e : entrees) {
        archive_entry *x = archive_entry_new();
        archive_entry_set_pathname(x, e.chemin.c_str());
        archive_entry_set_filetype(x, e.genre);
        archive_entry_set_perm(x, mode_t(e.mode));
        if (!e.lien.empty()) archive_entry_set_symlink(x, e.lien.c_str());
        if (!e.liePhysique.empty()) archive_entry_set_hardlink(x, e.liePhysique.c_str());
        if (e.genre == AE_IFCHR) archive_entry_set_rdev(x, makedev(1, 3));
        archive_entry_set_size(
            x, e.genre == AE_IFREG && e.liePhysique.empty() ? la_int64_t(e.contenu.size()) : 0);
        EXPECT_EQ(archive_write_header(a, x), ARCHIVE_OK) << archive_error_string(a);
        if (e.genre == AE_IFREG && !e.contenu.empty())
            archive_write_data(a, e.contenu.data(), e.contenu.size());
        archive_entry_free(x);
    }
    archive_write_close(a);
    archive_write_free(a);
    tampon.resize(ecrit);
    return tampon;
}

const std::string PYTHON_SALUE = lire(EXEMPLES "/python/mon_joueur.py");
const std::string C_SALUE = lire(EXEMPLES "/c/mon_joueur.c");

class Depots : public ::testing::Test {
  protected:
    std::string racine, arene;

    void SetUp() override {
#if defined(__SANITIZE_ADDRESS__)
        // A program compiled against this build's kit carries the host's positionInitiale,
        // which takes the place of the library's by design.
        setenv("ASAN_OPTIONS", "detect_odr_violation=0:handle_segv=0", 0);
#endif
        char modele[] = "/tmp/test_depots.XXXXXX";
        ASSERT_TRUE(mkdtemp(modele));
        racine = modele;
        arene = racine + "/arene";
        ASSERT_EQ(mkdir(arene.c_str(), 0755), 0);
        // A folder beside the arena, where an archive's "../" would lead.
        ASSERT_EQ(mkdir((racine + "/dehors").c_str(), 0755), 0);
    }
    void TearDown() override {
        if (!HasFailure()) {
            const std::string commande = "rm -rf '" + racine + "'";
            EXPECT_EQ(system(commande.c_str()), 0);
        }
    }

    // The upload's own folder, from its configuration.
    static std::string dossierDuDepot(const Joueur &j) {
        return j.dossier.substr(0, j.dossier.rfind('/'));
    }

    bool bac() const {
        return bacASableDisponible();
    }

    // Stores then checks an upload; every change to the tree lies in the upload's own folder.
    std::string deposerEtVerifier(const std::string &nom, const std::string &contenu, Joueur &j,
                                  std::string &message) {
        const Erreur e = deposer(arene, "alice", nom, contenu, j);
        EXPECT_FALSE(e) << e.raison;
        if (e) return "";
        const auto avant = arbre(racine);
        const std::string etat = verifierDepot(j, Limites{}, bac(), message);
        for (const std::string &c : differences(avant, arbre(racine)))
            EXPECT_EQ(c.rfind(dossierDuDepot(j) + "/", 0), 0u) << c << " changé hors du dépôt";
        return etat;
    }
};

bool present(const char *programme) {
    std::string chemin;
    return !trouverProgramme(programme, chemin);
}

// --- Good uploads ------------------------------------------------------------------------------

TEST_F(Depots, UnScriptPythonSalueEtEstPret) {
    if (!present("python3")) GTEST_SKIP() << "python3 introuvable";
    Joueur j;
    std::string message;
    EXPECT_EQ(deposerEtVerifier("mon_joueur.py", PYTHON_SALUE, j, message), PRETE) << message;
    EXPECT_EQ(message, "");
    // Stored under its own folder, as joueur.py, run by python3 there.
    const std::string depot = dossierDuDepot(j);
    EXPECT_EQ(depot.rfind(arene + "/depots/alice/", 0), 0u) << depot;
    EXPECT_EQ(j.programme, "python3");
    EXPECT_EQ(j.arguments, std::vector<std::string>{depot + "/fichiers/joueur.py"});
    EXPECT_EQ(j.dossier, depot + "/fichiers");
    EXPECT_EQ(lire(j.dossier + "/joueur.py"), PYTHON_SALUE);
}

// Compiled against the kit, in the sandbox: the program lands beside the files, the scratch
// folder goes.
TEST_F(Depots, UneSourceCEtCppCompileeSalue) {
    const struct {
        const char *nom, *compilateur;
        std::string source;
    } cas[] = {{"mon_joueur.c", "cc", C_SALUE},
               {"mon_joueur.cpp", "c++", lire(EXEMPLES "/cpp/mon_joueur.cpp")}};
    Kit kit;
    if (const Erreur e = trouverKit(kit)) GTEST_SKIP() << e.raison;
    for (const auto &c : cas) {
        if (!present(c.compilateur)) continue;
        Joueur j;
        std::string message;
        EXPECT_EQ(deposerEtVerifier(c.nom, c.source, j, message), PRETE) << c.nom << message;
        const std::string depot = dossierDuDepot(j);
        EXPECT_EQ(j.programme, depot + "/programme") << c.nom;
        EXPECT_TRUE(j.arguments.empty());
        struct stat s;
        ASSERT_EQ(stat(j.programme.c_str(), &s), 0) << c.nom;
        EXPECT_EQ(s.st_mode & 07777, 0755u);
        EXPECT_NE(stat((depot + "/compilation").c_str(), &s), 0) << c.nom;
    }
}

// --- Refused as sent ---------------------------------------------------------------------------

TEST_F(Depots, UnDepotMalNommeVideTropGrandOuInconnuEstRefuseSansTrace) {
    const struct {
        std::string joueur, nom, contenu, raison;
    } cas[] = {
        {"alice", "gros.py", std::string(size_t(DEPOT_MAX) + 1, '#'),
         "dépôt trop grand : gros.py fait 8388609 octets, 8 Mio au plus"},
        {"alice", "vide.py", "", "dépôt vide : vide.py"},
        {"alice", "../x.py", "print()",
         "nom de fichier refusé : « ../x.py » (1 à 100 lettres, chiffres, « _ », « - », « + » ou "
         "« . », sans « . » ni « - » au début)"},
        {"alice", "a b.py", "print()",
         "nom de fichier refusé : « a b.py » (1 à 100 lettres, chiffres, « _ », « - », « + » ou "
         "« . », sans « . » ni « - » au début)"},
        {"alice", std::string(101, 'a'), "#!/bin/sh\n",
         "nom de fichier refusé : « " + std::string(60, 'a') +
             "… » (1 à 100 lettres, chiffres, « _ », « - », « + » ou « . », sans « . » ni « - » "
             "au début)"},
        {"../bob", "x.py", "print()",
         "nom de joueur invalide : « ../bob » (1 à 32 lettres, chiffres, « _ », « - » ou « . »)"},
        {"alice", "notes.txt", "bonjour",
         "notes.txt n'est ni un programme (ELF, ou script commençant par « #! »), ni un script "
         "Python (.py) ou JavaScript (.js, .mjs, .cjs), ni une source C (.c) ou C++ (.cpp, .cc, "
         ".cxx), ni une archive (.tar.gz, .tgz)"},
    };
    const auto avant = arbre(racine);
    for (const auto &c : cas) {
        Joueur j;
        EXPECT_EQ(deposer(arene, c.joueur, c.nom, c.contenu, j).raison, c.raison);
        EXPECT_EQ(j.programme, "");
    }
    EXPECT_EQ(differences(avant, arbre(racine)), std::vector<std::string>{});
}

// Every archive that would write outside its folder, or put there what is not a file or a folder,
// is refused with the entry at fault, and leaves nothing (the arena's folder as it was, and
// nothing beside it).
TEST_F(Depots, UneArchiveHostileEstRefuseeSansTrace) {
    const std::string py = "print()\n";
    const struct {
        const char *quoi;
        std::vector<Entree> entrees;
        std::string raison;
    } cas[] = {
        {"..",
         {fichier("joueur.py", py), fichier("../dehors/x")},
         "archive refusée : « ../dehors/x » sort de son dossier (« .. »)"},
        {".. plus loin",
         {fichier("a/b/../../../x")},
         "archive refusée : « a/b/../../../x » sort de son dossier (« .. »)"},
        {"absolu",
         {fichier(racine + "/dehors/x")},
         "archive refusée : « " + racine + "/dehors/x » : chemin absolu"},
        {"lien dehors",
         {fichier("joueur.py", py), lien("l", racine + "/dehors")},
         "archive refusée : « l » est un lien symbolique (les liens ne sont pas acceptés)"},
        // A link and then a file through it: the link alone is refused already.
        {"lien puis fichier",
         {lien("l", "../../../../dehors"), fichier("l/x")},
         "archive refusée : « l » est un lien symbolique (les liens ne sont pas acceptés)"},
        {"lien physique",
         {fichier("joueur.py", py), liePhysique("h", "joueur.py")},
         "archive refusée : « h » est un lien physique (les liens ne sont pas acceptés)"},
        {"périphérique",
         {fichier("joueur.py", py), special("null", AE_IFCHR)},
         "archive refusée : « null » n'est ni un fichier ni un dossier (périphérique, tube ou "
         "socket)"},
        {"tube",
         {special("f", AE_IFIFO)},
         "archive refusée : « f » n'est ni un fichier ni un dossier (périphérique, tube ou "
         "socket)"},
        {"contrôle",
         {fichier("a\x1b[2Jb")},
         "archive refusée : « a\\x1b[2Jb » : caractère de contrôle dans le nom"},
        {"deux fois",
         {fichier("joueur.py", py), fichier("./joueur.py", py)},
         "archive refusée : « ./joueur.py » y est deux fois"},
        {"fichier puis dossier",
         {fichier("a"), fichier("a/b")},
         "archive refusée : « a/b » : « a » y est déjà un fichier"},
        {"trop profonde",
         {fichier("a/b/c/d/e/f/g/h/i/j/k/l/m/n/o/p/q")},
         "archive refusée : « a/b/c/d/e/f/g/h/i/j/k/l/m/n/o/p/q » : plus de 16 dossiers "
         "imbriqués"},
        {"nom trop long",
         {fichier(std::string(256, 'n'))},
         "archive refusée : « " + std::string(120, 'n') + "… » : nom de plus de 255 octets"},
        {"trop d'entrées", std::vector<Entree>(size_t(ENTREES_MAX) + 1, dossier("d")),
         "archive refusée : plus de 4096 entrées"},
        {"sans programme",
         {fichier("LISEZMOI")},
         "aucun programme à lancer dans l'archive : il faut à la racine de son dossier un fichier "
         "« joueur » exécutable, « joueur.py », « joueur.js » (ou .mjs, .cjs), une source "
         "« joueur.c » ou « joueur.cpp » (ou .cc, .cxx), ou un seul fichier exécutable"},
        {"deux exécutables",
         {fichier("a", "#!/bin/sh\n", 0755), fichier("b", "#!/bin/sh\n", 0755)},
         "aucun programme à lancer dans l'archive (2 fichiers exécutables à la racine) : il faut "
         "à la racine de son dossier un fichier « joueur » exécutable, « joueur.py », "
         "« joueur.js » (ou .mjs, .cjs), une source « joueur.c » ou « joueur.cpp » (ou .cc, "
         ".cxx), ou un seul fichier exécutable"},
    };
    const auto avant = arbre(racine);
    for (const auto &c : cas) {
        Joueur j;
        EXPECT_EQ(deposer(arene, "alice", "a.tar.gz", archiver(c.entrees), j).raison, c.raison)
            << c.quoi;
        EXPECT_EQ(differences(avant, arbre(racine)), std::vector<std::string>{}) << c.quoi;
    }
    // Not an archive at all.
    Joueur j;
    EXPECT_EQ(deposer(arene, "alice", "a.tgz", "pas une archive", j)
                  .raison.rfind("archive refusée : illisible (", 0),
              0u);
    EXPECT_EQ(differences(avant, arbre(racine)), std::vector<std::string>{});
}

// A small archive that swells past the bound once unpacked is stopped at the bound.
TEST_F(Depots, UneArchiveQuiEnfleEstArretee) {
    const std::string zeros(size_t(DEBALLE_MAX / 2 + 1), '\0');
    const std::string bombe =
        archiver({fichier("joueur.py", "print()\n"), fichier("a", zeros), fichier("b", zeros)});
    ASSERT_LT(bombe.size(), size_t(DEPOT_MAX));
    const auto avant = arbre(racine);
    Joueur j;
    EXPECT_EQ(deposer(arene, "alice", "a.tar.gz", bombe, j).raison,
              "archive refusée : plus de 64 Mio une fois dépliée");
    EXPECT_EQ(differences(avant, arbre(racine)), std::vector<std::string>{});
}

// An upload taken back (its version refused) leaves the arena as it was; only an upload's
// folder can be taken back.
TEST_F(Depots, UnDepotRetireNeLaisseRien) {
    Joueur premier;
    ASSERT_FALSE(deposer(arene, "alice", "a.py", "print()\n", premier));
    const auto avant = arbre(racine);
    Joueur j;
    ASSERT_FALSE(deposer(arene, "bob", "b.py", "print()\n", j));
    EXPECT_FALSE(retirerDepot(arene, j));
    EXPECT_EQ(differences(avant, arbre(racine)), std::vector<std::string>{});
    ASSERT_FALSE(deposer(arene, "alice", "c.py", "print()\n", j));
    EXPECT_FALSE(retirerDepot(arene, j));
    EXPECT_EQ(differences(avant, arbre(racine)), std::vector<std::string>{});
    for (const std::string &dossier :
         {racine + "/dehors", arene + "/depots/alice", arene + "/depots/../../dehors/x/fichiers",
          dossierDuDepot(premier) + "/fichiers/.."}) {
        j.dossier = dossier;
        EXPECT_EQ(retirerDepot(arene, j).raison,
                  dossier + " n'est pas un dépôt de l'arène " + arene);
    }
    EXPECT_EQ(differences(avant, arbre(racine)), std::vector<std::string>{});
}

// --- Which program an archive runs -------------------------------------------------------------

TEST_F(Depots, LeProgrammeDUneArchiveSuitLaRegle) {
    const std::string sh = "#!/bin/sh\n";
    const struct {
        const char *quoi;
        std::vector<Entree> entrees;
        std::string programme, argument; // relative to the files' folder ("" : none)
    } cas[] = {
        {"joueur exécutable d'abord",
         {fichier("joueur", sh, 0755), fichier("joueur.py")},
         "joueur",
         ""},
        {"joueur non exécutable ignoré",
         {fichier("joueur", sh, 0644), fichier("joueur.py")},
         "python3",
         "joueur.py"},
        {"joueur.js par node", {fichier("joueur.js")}, "node", "joueur.js"},
        {"une source", {fichier("joueur.c"), fichier("aide.c")}, "../programme", ""},
        {"le seul exécutable", {fichier("moteur", sh, 0755), fichier("notes")}, "moteur", ""},
        {"un seul dossier en haut",
         {dossier("mon_joueur"), fichier("mon_joueur/joueur.py"), fichier("mon_joueur/aide.py")},
         "python3",
         "joueur.py"},
        {"./ devant", {dossier("./"), fichier("./joueur.py")}, "python3", "joueur.py"},
    };
    for (const auto &c : cas) {
        Joueur j;
        const Erreur e = deposer(arene, "alice", "a.tar.gz", archiver(c.entrees), j);
        ASSERT_FALSE(e) << c.quoi << " : " << e.raison;
        const std::string fichiers = dossierDuDepot(j) + "/fichiers";
        EXPECT_EQ(j.dossier, fichiers) << c.quoi;
        if (c.argument.empty()) {
            const std::string attendu = c.programme.rfind("..", 0) == 0
                                            ? dossierDuDepot(j) + c.programme.substr(2)
                                            : fichiers + "/" + c.programme;
            EXPECT_EQ(j.programme, attendu) << c.quoi;
            EXPECT_TRUE(j.arguments.empty()) << c.quoi;
        } else {
            EXPECT_EQ(j.programme, c.programme) << c.quoi;
            EXPECT_EQ(j.arguments, std::vector<std::string>{fichiers + "/" + c.argument}) << c.quoi;
        }
    }
    // Modes keep the run bit alone; the top folder's files are the files.
    Joueur j;
    ASSERT_FALSE(deposer(arene, "alice", "a.tgz",
                         archiver({dossier("d", 0700), fichier("d/joueur", sh, 06777),
                                   dossier("d/lib", 0777), fichier("d/lib/x", "x", 0600)}),
                         j));
    struct stat s;
    ASSERT_EQ(stat(j.programme.c_str(), &s), 0);
    EXPECT_EQ(s.st_mode & 07777, 0755u);
    ASSERT_EQ(stat((j.dossier + "/lib").c_str(), &s), 0);
    EXPECT_EQ(s.st_mode & 07777, 0755u);
    ASSERT_EQ(stat((j.dossier + "/lib/x").c_str(), &s), 0);
    EXPECT_EQ(s.st_mode & 07777, 0644u);
    EXPECT_EQ(lire(j.dossier + "/joueur"), sh);
}

// --- Refused at its first start ----------------------------------------------------------------

// A script that cannot start and a source that does not compile are refused with what they
// said: the interpreter's last line, the compiler's messages.
TEST_F(Depots, UnDepotQuiNeDemarrePasEstRefuseAvecSonMessage) {
    const struct {
        const char *nom, *programme;
        std::string contenu;
        std::vector<std::string> dans; // what its message holds
    } cas[] = {
        {"syntaxe.py", "python3", "def choisir(:\n", {"ne salue pas : ", "SyntaxError"}},
        {"muet.py",
         "python3",
         "import sys\nsys.exit(3)\n",
         {"ne salue pas : connexion perdue (terminé avec le code 3)"}},
        {"faux.c",
         "cc",
         "int choisirCoup(void) { return x; }\n",
         {"la compilation a échoué (terminé avec le code 1)\n\n./joueur.c: In function ",
          "./joueur.c:1:32: error: "}},
        // In the sandbox, the compiler sees nothing of the machine's secrets. Why it cannot read
        // the file is said in the sandbox's language (the tests run in French).
        {"secret.c",
         "cc",
         "#include \"hote.h\"\n#include </etc/shadow>\n",
         {"la compilation a échoué", "/etc/shadow: "}},
        {"rien.sh",
         "sh",
         "#!/bin/sh\necho perdu >&2\nexit 1\n",
         {"ne salue pas : connexion perdue (terminé avec le code 1) : perdu"}},
    };
    for (const auto &c : cas) {
        if (!present(c.programme) || (c.nom == std::string("secret.c") && !bac())) continue;
        Joueur j;
        std::string message;
        EXPECT_EQ(deposerEtVerifier(c.nom, c.contenu, j, message), REFUSEE) << c.nom;
        EXPECT_EQ(message.find("root:"), std::string::npos) << c.nom;
        for (const std::string &d : c.dans)
            EXPECT_NE(message.find(d), std::string::npos) << c.nom << " : " << message;
    }
}

} // namespace

int main(int argc, char **argv) {
    if (argc > 1 && std::string(argv[1]) == OPTION_BAC) return entrerDansLeBac(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
