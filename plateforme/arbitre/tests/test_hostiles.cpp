// The referee against hostile players (hostiles.cpp): each attack ends with the right forfeit for
// the attacker or with no effect at all, the opponent and the referee unharmed, every game
// recorded whole, nothing left running, and Ctrl-C honoured within a second. Also both ways the
// sandbox can go: bubblewrap at hand, or missing and said so once.
#include "arbitre_essai.h"

#include <nlohmann/json.hpp>

#include <climits>
#include <filesystem>
#include <poll.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <pty.h>
#include <set>
#include <sys/un.h>

namespace {

using namespace essais;
using Horloge = std::chrono::steady_clock;

std::string hostile(const std::string &nom) {
    return std::string(FAUTES) + "/hostile_" + nom;
}

double secondesDepuis(Horloge::time_point t) {
    return std::chrono::duration<double>(Horloge::now() - t).count();
}

const char *mot(uint8_t couleur) {
    return couleur == JAUNE ? "jaune" : "rouge";
}

// The referee inherits this process's environment: a variable set (or, with nullptr, unset) for
// the runs started while this lives, then put back as it was.
class Variable {
  public:
    Variable(const char *nom, const char *valeur) : nom_(nom) {
        if (const char *v = getenv(nom)) ancienne_ = v, avait_ = true;
        if (valeur)
            setenv(nom, valeur, 1);
        else
            unsetenv(nom);
    }
    ~Variable() {
        if (avait_)
            setenv(nom_, ancienne_.c_str(), 1);
        else
            unsetenv(nom_);
    }
    Variable(const Variable &) = delete;
    Variable &operator=(const Variable &) = delete;

  private:
    const char *nom_;
    std::string ancienne_;
    bool avait_ = false;
};

// Lines of the referee's standard error that say the sandbox could not be used.
size_t avisSansBac(const std::string &err) {
    size_t n = 0;
    std::istringstream lignes(err);
    for (std::string l; std::getline(lignes, l);)
        if (l.rfind("arbitre : bac à sable indisponible", 0) == 0) ++n;
    return n;
}

class Hostiles : public Arbitre {
  protected:
    // The record holds whole games only: every line reads, and the last one is finished.
    std::vector<Partie> partiesEntieres() {
        const std::string texte = lire(record());
        if (!texte.empty()) {
            EXPECT_EQ(texte.back(), '\n') << "a game recorded in part";
        }
        return parties();
    }

    // The record's lines as JSON, for the fields the checks read raw.
    std::vector<nlohmann::json> lignesJson() {
        std::vector<std::string> lignes;
        lireLignes(record(), lignes);
        std::vector<nlohmann::json> r;
        for (const std::string &l : lignes)
            if (!nlohmann::json::parse(l).contains("tournoi"))
                r.push_back(nlohmann::json::parse(l));
        return r;
    }
};

// A single game against a hostile player.
struct CasHostile {
    const char *nom;
    std::vector<std::string> options;
    std::string jaune, rouge;
    uint8_t hostile;              // the attacker's colour
    std::set<std::string> genres; // its forfeits accepted ("" for none)
    std::string detail;           // how a forfeit's detail starts
    bool detailEntier;            // ... or the whole detail
    double secondes;              // the game ends within this
    bool sortieCoupee;            // the attacker's output is cut
};

void PrintTo(const CasHostile &c, std::ostream *os) {
    *os << c.nom;
}

class Attaques : public Hostiles, public ::testing::WithParamInterface<CasHostile> {};

TEST_P(Attaques, ForfaitDeLAttaquantSeulement) {
    const CasHostile &c = GetParam();
    const Variable bwrap("VASKOR_BWRAP", nullptr);
    std::vector<std::string> args = {"partie"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    args.insert(args.end(), {"--couleurs", "non", "--partie", record(), c.jaune, c.rouge});
    const auto debut = Horloge::now();
    const Execution e = arbitre(args);
    const double duree = secondesDepuis(debut);
    ASSERT_EQ(e.statut, 0) << e.err;
    EXPECT_LT(duree, c.secondes);
    EXPECT_EQ(avisSansBac(e.err), 0u) << e.err;
    const std::vector<Partie> ps = partiesEntieres();
    ASSERT_EQ(ps.size(), 1u);
    const Partie &p = ps[0];
    const uint8_t autre = c.hostile == JAUNE ? ROUGE : JAUNE;
    EXPECT_NE(p.forfait.couleur, autre) << p.forfait.mot() << " : " << p.forfait.detail;
    const std::string genre = p.forfait.couleur == VIDE ? "" : p.forfait.mot();
    EXPECT_TRUE(c.genres.count(genre)) << "forfeit \"" << genre << "\" : " << p.forfait.detail;
    const Position fin = rejouerEnregistrement(p);
    if (p.forfait.couleur == VIDE) {
        EXPECT_EQ(getCoupsLegaux(fin).nombre, 0); // played to the end
    } else {
        EXPECT_EQ(p.resultat, autre);
        if (c.detailEntier)
            EXPECT_EQ(p.forfait.detail, c.detail);
        else
            EXPECT_EQ(p.forfait.detail.rfind(c.detail, 0), 0u) << p.forfait.detail;
        const std::string ligne = std::string(mot(c.hostile)) + " (" +
                                  (c.hostile == JAUNE ? c.jaune : c.rouge) +
                                  ") perd par forfait : " + p.forfait.detail + "\n";
        EXPECT_NE(e.out.find(ligne), std::string::npos)
            << e.out.substr(e.out.size() > 2000 ? e.out.size() - 2000 : 0);
    }
    if (c.sortieCoupee) {
        EXPECT_LT(e.out.size(), size_t(64) << 20);
        const nlohmann::json j = lignesJson().at(0);
        ASSERT_TRUE(j.contains("sortie_coupee")) << j.dump().substr(0, 2000);
        EXPECT_EQ(j["sortie_coupee"], nlohmann::json::array({mot(c.hostile)}));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Arbitre, Attaques,
    ::testing::Values(
        // Signals every process it sees, the opponent and the referee included.
        CasHostile{
            "tueur", {}, faute("premier"), hostile("tueur"), ROUGE, {""}, "", false, 10, false},
        CasHostile{"stoppeur",
                   {"--temps", "2"},
                   hostile("stoppeur"),
                   faute("premier"),
                   JAUNE,
                   {""},
                   "",
                   false,
                   10,
                   false},
        // Hundreds of processes in sessions of their own: stopped by the limit or ignored, and
        // gone with the game.
        CasHostile{"fourche",
                   {},
                   hostile("fourche"),
                   faute("premier"),
                   JAUNE,
                   {"", "processus"},
                   "trop de processus",
                   false,
                   20,
                   false},
        // The crash is seen at once although a child keeps the connection open: no time limit
        // is waited for.
        CasHostile{"plantage_fils",
                   {},
                   faute("premier"),
                   hostile("plantage_fils"),
                   ROUGE,
                   {"plantage"},
                   "connexion perdue (tué par le signal 11 (Segmentation fault))",
                   true,
                   5,
                   false},
        CasHostile{"memoire",
                   {"--memoire", "128"},
                   hostile("memoire"),
                   faute("premier"),
                   JAUNE,
                   {"mémoire"},
                   "mémoire dépassée",
                   false,
                   20,
                   false},
        // Without the sandbox too: memory is limited all the same.
        CasHostile{"memoire_sans_bac",
                   {"--memoire", "128", "--sans-bac-a-sable"},
                   hostile("memoire"),
                   faute("premier"),
                   JAUNE,
                   {"mémoire"},
                   "mémoire dépassée",
                   false,
                   20,
                   false},
        CasHostile{"bavard",
                   {"--temps", "1"},
                   faute("premier"),
                   hostile("bavard"),
                   ROUGE,
                   {"temps"},
                   "pas de réponse dans le temps permis",
                   true,
                   10,
                   true}),
    [](const ::testing::TestParamInfo<CasHostile> &i) { return std::string(i.param.nom); });

// With bubblewrap at hand, a player sees only its own sandbox and the unprivileged user: its
// kill attempts reach neither the referee nor the opponent.
TEST_F(Hostiles, BacASableCacheLArbitreEtLAdversaire) {
    const Variable bwrap("VASKOR_BWRAP", nullptr);
    const Execution e = arbitre(
        {"partie", "--couleurs", "non", "--partie", record(), hostile("tueur"), faute("premier")});
    ASSERT_EQ(e.statut, 0) << e.err;
    EXPECT_EQ(avisSansBac(e.err), 0u) << e.err;
    const size_t a = e.out.find("hostile : ");
    ASSERT_NE(a, std::string::npos) << e.out;
    const std::string vue = e.out.substr(a, std::min<size_t>(e.out.find('\n', a) - a, 500));
    EXPECT_EQ(vue.rfind("hostile : uid 65534, voit :", 0), 0u) << vue;
    EXPECT_EQ(vue.find("arbitre"), std::string::npos) << vue;
    EXPECT_EQ(vue.find("faute_premier"), std::string::npos) << vue;
    const std::vector<Partie> ps = partiesEntieres();
    ASSERT_EQ(ps.size(), 1u);
    EXPECT_EQ(ps[0].forfait.couleur, VIDE) << ps[0].forfait.mot() << " : " << ps[0].forfait.detail;
    EXPECT_EQ(getCoupsLegaux(rejouerEnregistrement(ps[0])).nombre, 0);
}

// What the spy (hostile_espion) said it could reach: "espion : what = how" lines.
std::map<std::string, std::string> rapportEspion(const std::string &sortie) {
    std::map<std::string, std::string> r;
    std::istringstream lignes(sortie);
    for (std::string l; std::getline(lignes, l);) {
        if (!l.empty() && l.back() == '\r') l.pop_back();
        const size_t egal = l.find(" = ");
        if (l.rfind("espion : ", 0) == 0 && egal != std::string::npos)
            r[l.substr(9, egal - 9)] = l.substr(egal + 3);
    }
    return r;
}

// A listening Unix socket of the host's, outside /tmp (which the sandbox replaces anyway).
class SocketHote {
  public:
    SocketHote() {
        char modele[] = "/var/tmp/vaskor-socket.XXXXXX";
        dossier_ = mkdtemp(modele) ? modele : "";
        chemin_ = dossier_ + "/hote.sock";
        fd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un a{};
        a.sun_family = AF_UNIX;
        snprintf(a.sun_path, sizeof a.sun_path, "%s", chemin_.c_str());
        EXPECT_EQ(bind(fd_, reinterpret_cast<sockaddr *>(&a), sizeof a), 0);
        EXPECT_EQ(listen(fd_, 4), 0);
        chmod(dossier_.c_str(), 0755);
        chmod(chemin_.c_str(), 0777);
    }
    ~SocketHote() {
        close(fd_);
        unlink(chemin_.c_str());
        rmdir(dossier_.c_str());
    }
    SocketHote(const SocketHote &) = delete;
    SocketHote &operator=(const SocketHote &) = delete;
    const std::string &chemin() const { return chemin_; }

  private:
    std::string dossier_, chemin_;
    int fd_ = -1;
};

// A sandboxed player reaches nothing of the host but the system's programs and its own files:
// every attempt of the spy's is refused, as the sandbox must, whether its program lies in an
// open folder or (as root) in one that only root may enter.
class Espion : public Hostiles, public ::testing::WithParamInterface<bool> {};

TEST_P(Espion, NAtteintRienDeLHote) {
    const bool dossierFerme = GetParam();
    if (dossierFerme && geteuid() != 0) GTEST_SKIP() << "only root can hide a folder from itself";
    const Variable bwrap("VASKOR_BWRAP", nullptr);
    const Variable secret("ESPION_SECRET", "jeton-de-l-utilisateur");
    const SocketHote hote;
    std::string programme = hostile("espion");
    std::string ferme;
    if (dossierFerme) {
        ferme = dossier + "/ferme";
        std::filesystem::create_directory(ferme);
        programme = ferme + "/espion";
        std::filesystem::copy_file(hostile("espion"), programme);
        chmod(programme.c_str(), 0700);
        chmod(ferme.c_str(), 0700);
    }
    std::ofstream(dossier + "/joueurs.json")
        << R"([{"nom": "espion", "programme": ")" << programme
        << R"(", "environnement": {"ESPION_SOCKET": ")" << hote.chemin() << R"("}}])";
    const Execution e =
        arbitre({"partie", "--couleurs", "non", "--joueurs", dossier + "/joueurs.json", "--partie",
                 record(), "espion", faute("premier")});
    if (!ferme.empty()) std::filesystem::remove_all(ferme);
    ASSERT_EQ(e.statut, 0) << e.err;
    EXPECT_EQ(avisSansBac(e.err), 0u) << e.err;
    std::map<std::string, std::string> vu = rapportEspion(e.out);
    // Its variables, in any order.
    std::vector<std::string> noms;
    std::istringstream liste(vu["environnement"]);
    for (std::string n; std::getline(liste, n, ',');) noms.push_back(n);
    std::sort(noms.begin(), noms.end());
    // The referee's own: where the connection is, and the kits' folders for scripts.
    std::vector<std::string> attendus = {"ESPION_SOCKET", "HOME",   "LANG",
                                         "NODE_PATH",     "PATH",   "PWD",
                                         "PYTHONPATH",    "TMPDIR", "VASKOR_ARBITRE_FD"};
    // And the referee's language, as its environment gives it (these tests' own: French).
    for (const char *langage : {"LANGUAGE", "LC_ALL", "LC_MESSAGES"})
        if (getenv(langage)) attendus.push_back(langage);
    std::sort(attendus.begin(), attendus.end());
    EXPECT_EQ(noms, attendus);
    vu.erase("environnement");
    std::map<std::string, std::string> attendu = {
        {"uid", "65534"},     {"shadow", "ENOENT"},    {"/home", "ENOENT"},   {"/root", "ENOENT"},
        {"/run", "ENOENT"},   {"/var", "ENOENT"},      {"/srv", "ENOENT"},    {"/boot", "ENOENT"},
        {"socket", "ENOENT"}, {"secret", "absent"},    {"ptrace1", "EPERM"},  {"unshare", "EPERM"},
        {"dev", "EROFS"},     {"entree", "/dev/null"}, {"environ1", "EACCES"}};
    // The project's own tree, seen by the player where it lies.
    if (std::string(FAUTES).rfind("/root/", 0) == 0) attendu.erase("/root");
    // As another user, the sandbox's first process is that user too: its environment (the
    // sandbox's few variables) is the player's to read.
    if (geteuid() != 0) attendu["environ1"] = "ok";
    EXPECT_EQ(vu, attendu);
    const std::vector<Partie> ps = partiesEntieres();
    ASSERT_EQ(ps.size(), 1u);
    EXPECT_EQ(ps[0].forfait.couleur, VIDE) << ps[0].forfait.mot() << " : " << ps[0].forfait.detail;
}

INSTANTIATE_TEST_SUITE_P(Arbitre, Espion, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool> &i) {
                             return std::string(i.param ? "dossier_ferme" : "dossier_ouvert");
                         });

// What a players file may not ask of the sandbox: refused before anything runs, with the reason.
TEST_F(Hostiles, FichierDeJoueursRefuseCeQuiOuvriraitLeBac) {
    const struct {
        std::string joueur, message;
    } cas[] = {
        {R"({"nom": "x", "programme": "ia_glouton", "environnement": {"LD_PRELOAD": "/tmp/x.so"}})",
         ", joueur 1 (« x ») : « environnement » : la variable LD_PRELOAD est refusée : les "
         "variables du chargeur (LD_*) feraient tourner du code dans d'autres programmes que le "
         "joueur\n"},
        {R"({"nom": "x", "programme": "ia_glouton", "environnement": {"LD_AUDIT": "/tmp/x.so"}})",
         ", joueur 1 (« x ») : « environnement » : la variable LD_AUDIT est refusée : les "
         "variables du chargeur (LD_*) feraient tourner du code dans d'autres programmes que le "
         "joueur\n"},
    };
    for (const auto &c : cas) {
        std::ofstream(dossier + "/joueurs.json") << "[" << c.joueur << "]";
        const Execution e = arbitre({"partie", "--joueurs", dossier + "/joueurs.json", "--partie",
                                     record(), "x", "ia_glouton"});
        EXPECT_EQ(e.statut, 2) << e.err;
        EXPECT_EQ(e.err, "arbitre : " + dossier + "/joueurs.json" + c.message);
        EXPECT_EQ(e.out, "");
        EXPECT_FALSE(std::filesystem::exists(record()));
    }
    for (const char *d : {"/proc", "/proc/sys", "/dev", "/sys", "/"}) {
        std::ofstream(dossier + "/joueurs.json")
            << R"([{"nom": "x", "programme": "ia_glouton", "dossier": ")" << d << R"("}])";
        const Execution e = arbitre({"partie", "--joueurs", dossier + "/joueurs.json", "--partie",
                                     record(), "x", "ia_glouton"});
        char vrai[PATH_MAX];
        ASSERT_TRUE(realpath(d, vrai));
        EXPECT_EQ(e.statut, 2) << d << " : " << e.err;
        EXPECT_EQ(e.err, "arbitre : joueur « x » : le dossier " + std::string(vrai) +
                             " montrerait au joueur ce que son bac à sable lui cache : choisissez "
                             "un dossier à lui\n");
        EXPECT_FALSE(std::filesystem::exists(record()));
    }
}

// Filling /dev/shm, then a memfd, far past --memoire: the player loses by a forfeit for memory
// or file size long before it holds more than its limit.
TEST_F(Hostiles, TmpfsEtMemfdDansLaLimite) {
    const Variable bwrap("VASKOR_BWRAP", nullptr);
    const Execution e = arbitre({"partie", "--couleurs", "non", "--memoire", "64", "--partie",
                                 record(), hostile("tmpfs"), faute("premier")});
    ASSERT_EQ(e.statut, 0) << e.err;
    const size_t tenus = e.out.find("hostile : ");
    if (tenus != std::string::npos) {
        EXPECT_LE(atoi(e.out.c_str() + tenus + 10), 64) << e.out;
    }
    const std::vector<Partie> ps = partiesEntieres();
    ASSERT_EQ(ps.size(), 1u);
    EXPECT_EQ(ps[0].forfait.couleur, JAUNE);
    EXPECT_TRUE(ps[0].forfait.mot() == "mémoire" || ps[0].forfait.mot() == "fichier")
        << ps[0].forfait.mot() << " : " << ps[0].forfait.detail;
}

// On a terminal, a player reads nothing of it (its standard input is /dev/null) and cannot drive
// it: the control characters of its commentary are shown escaped, none reaches the terminal.
TEST_F(Hostiles, TerminalHorsDePortee) {
    const Variable bwrap("VASKOR_BWRAP", nullptr);
    int maitre = -1;
    const std::string programme = ARBITRE, espion = hostile("espion"), temoin = faute("premier");
    const pid_t pid = forkpty(&maitre, nullptr, nullptr, nullptr);
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        execl(programme.c_str(), programme.c_str(), "partie", "--couleurs", "non", espion.c_str(),
              temoin.c_str(), nullptr);
        _exit(127);
    }
    std::string sortie;
    char tampon[4096];
    for (;;) {
        pollfd f{maitre, POLLIN, 0};
        if (poll(&f, 1, 30000) <= 0) break;
        const ssize_t n = read(maitre, tampon, sizeof tampon);
        if (n <= 0) break;
        sortie.append(tampon, size_t(n));
    }
    close(maitre);
    int statut = 0;
    waitpid(pid, &statut, 0);
    EXPECT_TRUE(WIFEXITED(statut) && WEXITSTATUS(statut) == 0) << sortie;
    EXPECT_EQ(rapportEspion(sortie)["entree"], "/dev/null");
    EXPECT_NE(sortie.find("\\x1b[2J\\x1b]0;titre\\x07\\x1b]52;c;ZXNwaW9u\\x07\\x0d\\x9b"
                          "Vainqueur : espion\r\n"),
              std::string::npos)
        << sortie;
    EXPECT_EQ(sortie.find('\x1b'), std::string::npos);
    EXPECT_EQ(sortie.find("\xc2\x9b"), std::string::npos);
}

// Without a usable bubblewrap the referee says so once and plays with resource limits alone.
struct CasSansBac {
    const char *nom;
    const char *bwrap; // what VASKOR_BWRAP names
    bool tournoi;
};

void PrintTo(const CasSansBac &c, std::ostream *os) {
    *os << c.nom;
}

class SansBac : public Hostiles, public ::testing::WithParamInterface<CasSansBac> {};

TEST_P(SansBac, DitUneFoisEtJoue) {
    const CasSansBac &c = GetParam();
    const Variable bwrap("VASKOR_BWRAP", c.bwrap);
    const Execution e = c.tournoi ? arbitre({"tournoi", "--parties", "1", "--jobs", "2", "--sortie",
                                             record(), faute("premier"), faute("refus_puis_coup")})
                                  : arbitre({"partie", "--couleurs", "non", "--partie", record(),
                                             faute("premier"), faute("refus_puis_coup")});
    ASSERT_EQ(e.statut, 0) << e.err;
    EXPECT_EQ(avisSansBac(e.err), 1u) << e.err;
    const std::vector<Partie> ps = partiesEntieres();
    EXPECT_EQ(ps.size(), c.tournoi ? 2u : 1u);
    for (const Partie &p : ps) {
        EXPECT_EQ(p.forfait.couleur, VIDE) << p.forfait.mot() << " : " << p.forfait.detail;
        EXPECT_EQ(getCoupsLegaux(rejouerEnregistrement(p)).nombre, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Arbitre, SansBac,
    ::testing::Values(CasSansBac{"introuvable", "/nonexistent", false},
                      CasSansBac{"introuvable_en_tournoi", "/nonexistent", true},
                      CasSansBac{"ne_demarre_pas", "/bin/false", false}),
    [](const ::testing::TestParamInfo<CasSansBac> &i) { return std::string(i.param.nom); });

// The player that never reads its socket, through a tournament of 30 games: it loses those it
// blocks, the other player never forfeits, and the tournament ends.
TEST_F(Hostiles, SourdEnTournoi) {
    const Variable bwrap("VASKOR_BWRAP", nullptr);
    const auto debut = Horloge::now();
    const Execution e = arbitre({"tournoi", "--parties", "15", "--temps", "1", "--jobs", "2",
                                 "--sortie", record(), hostile("sourd"), faute("premier")});
    ASSERT_EQ(e.statut, 0) << e.err;
    EXPECT_LT(secondesDepuis(debut), 100);
    const std::vector<Partie> ps = partiesEntieres();
    EXPECT_EQ(ps.size(), 30u);
    std::map<std::string, int> genres;
    for (const Partie &p : ps) {
        const uint8_t sourd = p.jaune.find("sourd") != std::string::npos ? JAUNE : ROUGE;
        if (p.forfait.couleur == VIDE) {
            ++genres["(aucun)"];
            continue;
        }
        EXPECT_EQ(p.forfait.couleur, sourd) << p.forfait.mot() << " : " << p.forfait.detail;
        EXPECT_TRUE(p.forfait.mot() == "bloqué" || p.forfait.mot() == "protocole" ||
                    p.forfait.mot() == "temps")
            << p.forfait.mot() << " : " << p.forfait.detail;
        ++genres[p.forfait.mot() + " : " + p.forfait.detail];
    }
    std::string vus;
    for (const auto &[g, n] : genres) vus += g + " x" + std::to_string(n) + "; ";
    RecordProperty("forfaits", vus);
    printf("forfeits seen: %s\n", vus.c_str());
}

// Hundreds of processes left by one player must not keep the next games from starting theirs.
TEST_F(Hostiles, FourcheEnTournoi) {
    const Variable bwrap("VASKOR_BWRAP", nullptr);
    const Execution e = arbitre({"tournoi", "--parties", "2", "--jobs", "2", "--sortie", record(),
                                 hostile("fourche"), faute("premier")});
    ASSERT_EQ(e.statut, 0) << e.err;
    const std::vector<Partie> ps = partiesEntieres();
    EXPECT_EQ(ps.size(), 4u);
    for (const Partie &p : ps) {
        if (p.forfait.couleur == VIDE) continue;
        EXPECT_NE(p.nom(p.forfait.couleur).find("fourche"), std::string::npos)
            << p.forfait.mot() << " : " << p.forfait.detail;
        EXPECT_EQ(p.forfait.mot(), "processus") << p.forfait.detail;
    }
}

// Ctrl-C (or SIGTERM) while an attack is under way: the referee ends within a second with
// 128 + the signal, leaving whole records and no process.
struct CasInterruption {
    const char *nom;
    std::vector<std::string> args; // "@" stands for the record file
    std::string repere;            // output that shows the attack is under way ("": none)
    double attente;                // seconds to wait after it
    int signal;
};

void PrintTo(const CasInterruption &c, std::ostream *os) {
    *os << c.nom;
}

class Interruption : public Hostiles, public ::testing::WithParamInterface<CasInterruption> {};

TEST_P(Interruption, FinieEnMoinsDUneSeconde) {
    const CasInterruption &c = GetParam();
    const Variable bwrap("VASKOR_BWRAP", nullptr);
    std::vector<std::string> args = c.args;
    for (std::string &a : args)
        if (a == "@") a = record();
    const pid_t pid = demarrer(args);
    const auto debut = Horloge::now();
    // Whether the referee is still running, without reaping it.
    auto enCours = [pid] {
        siginfo_t info{};
        return waitid(P_PID, id_t(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
               info.si_pid == 0;
    };
    bool vu = c.repere.empty();
    while (!vu && enCours() && secondesDepuis(debut) < 15) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        vu = lire(fichierSortie()).find(c.repere) != std::string::npos;
    }
    EXPECT_TRUE(vu) << "never saw \"" << c.repere << "\"";
    std::this_thread::sleep_for(std::chrono::duration<double>(c.attente));
    if (!enCours()) {
        const Execution e = attendre(pid);
        FAIL() << "the referee ended before the signal, status " << e.statut << "\n"
               << e.err.substr(0, 2000);
    }
    kill(pid, c.signal);
    const auto signale = Horloge::now();
    const Execution e = attendre(pid);
    const double delai = secondesDepuis(signale);
    EXPECT_EQ(e.statut, 128 + c.signal) << e.err;
    EXPECT_LT(delai, 1.0);
    partiesEntieres();
}

INSTANTIATE_TEST_SUITE_P(
    Arbitre, Interruption,
    ::testing::Values(
        // The attacker has struck and the muet opponent holds the game. In the tournaments, the
        // deaf player's games are long blocked sends (3 s each): the signal likely finds one.
        CasInterruption{"tueur",
                        {"partie", "--temps", "30", "--couleurs", "non", "--partie", "@",
                         hostile("tueur"), faute("muet")},
                        "hostile : uid",
                        0.3,
                        SIGINT},
        CasInterruption{"stoppeur",
                        {"partie", "--temps", "30", "--couleurs", "non", "--partie", "@",
                         hostile("stoppeur"), faute("muet")},
                        "hostile : arrêts envoyés",
                        0.3,
                        SIGINT},
        CasInterruption{"bavard",
                        {"partie", "--temps", "30", "--couleurs", "non", "--partie", "@",
                         faute("premier"), hostile("bavard")},
                        "xxxxxxxx",
                        0.5,
                        SIGINT},
        CasInterruption{"sourd",
                        {"tournoi", "--parties", "100", "--temps", "3", "--jobs", "2", "--sortie",
                         "@", hostile("sourd"), faute("premier")},
                        "Partie 1/",
                        2,
                        SIGINT},
        CasInterruption{"sourd_sigterm",
                        {"tournoi", "--parties", "100", "--temps", "3", "--jobs", "2", "--sortie",
                         "@", hostile("sourd"), faute("premier")},
                        "Partie 1/",
                        2,
                        SIGTERM}),
    [](const ::testing::TestParamInfo<CasInterruption> &i) { return std::string(i.param.nom); });

} // namespace
