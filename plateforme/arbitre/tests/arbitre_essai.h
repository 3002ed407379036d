// Runs the real referee from a test: its exit status, whole output and the records it appends,
// with nothing it started left behind.
#pragma once

#include "registres/enregistrement.h"
#include "registres/registre.h"
#include "vaskor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <netinet/in.h>
#include <spawn.h>
#include <sstream>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char **environ;

namespace essais {

using namespace arbitre;

struct Execution {
    std::string out, err;
    int statut = -1; // exit code, or 128 + signal
};

inline std::string lire(const std::string &chemin) {
    std::ifstream f(chemin, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// Processes of which this test is the parent: the referee's leftovers would be reparented here.
inline std::vector<pid_t> enfants() {
    // Orphans that already ended are reaped first: only living processes count.
    while (waitpid(-1, nullptr, WNOHANG) > 0) {}
    std::vector<pid_t> r;
    DIR *d = opendir("/proc");
    while (dirent *e = readdir(d)) {
        const int pid = atoi(e->d_name);
        if (pid <= 0) continue;
        const std::string stat = lire("/proc/" + std::string(e->d_name) + "/stat");
        const size_t p = stat.rfind(')');
        int parent = 0;
        char etat;
        if (p != std::string::npos && sscanf(stat.c_str() + p + 1, " %c %d", &etat, &parent) == 2 &&
            parent == getpid())
            r.push_back(pid);
    }
    closedir(d);
    return r;
}

// The login name the referee finds in every test: a person's default name.
inline constexpr char NOM_DE_CONNEXION[] = "camille";

class Arbitre : public ::testing::Test {
  protected:
    std::string dossier;

    void SetUp() override {
        prctl(PR_SET_CHILD_SUBREAPER, 1);
#if defined(__SANITIZE_ADDRESS__)
        // Players this test starts itself carry the host's positionInitiale, which takes the
        // place of the library's by design.
        setenv("ASAN_OPTIONS", "detect_odr_violation=0:handle_segv=0", 0);
#endif
        char modele[] = "/tmp/test_arbitre.XXXXXX";
        dossier = mkdtemp(modele);
        // A person's games are saved by default in the user's data folder: here, the test's own;
        // and the person is named after a login name the test knows.
        setenv("XDG_DATA_HOME", (dossier + "/donnees").c_str(), 1);
        setenv("LOGNAME", NOM_DE_CONNEXION, 1);
    }
    void TearDown() override {
        // Nothing the referee started may outlive it. A killed referee's processes die with it,
        // which under the sanitizers on a loaded machine takes a moment.
        for (int i = 0; i < 250 && !enfants().empty(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        std::string restes;
        for (pid_t p : enfants()) {
            std::string ligne = lire("/proc/" + std::to_string(p) + "/cmdline");
            std::replace(ligne.begin(), ligne.end(), '\0', ' ');
            restes += "\n  " + std::to_string(p) + " : " + ligne;
        }
        EXPECT_TRUE(restes.empty()) << "processes left behind:" << restes;
        for (pid_t p : enfants()) kill(p, SIGKILL), waitpid(p, nullptr, 0);
        std::system(("rm -rf " + dossier).c_str());
    }

    std::string record() const {
        return dossier + "/parties.jsonl";
    }

    std::string fichierSortie() const {
        return dossier + "/out";
    }

    // Runs the referee with standard input from the given text; signalApres > 0 sends SIGINT
    // after that many seconds.
    Execution arbitre(std::vector<std::string> args, const std::string &entree = "",
                      double signalApres = 0) {
        return attendre(demarrer(std::move(args), entree), signalApres);
    }

    pid_t demarrer(std::vector<std::string> args, const std::string &entree = "") {
        const std::string in = dossier + "/in", out = dossier + "/out", err = dossier + "/err";
        std::ofstream(in) << entree;
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_addopen(&fa, 0, in.c_str(), O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&fa, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&fa, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        args.insert(args.begin(), ARBITRE);
        std::vector<char *> argv;
        for (std::string &a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        pid_t pid;
        EXPECT_EQ(posix_spawn(&pid, ARBITRE, &fa, nullptr, argv.data(), environ), 0);
        posix_spawn_file_actions_destroy(&fa);
        return pid;
    }

    Execution attendre(pid_t pid, double signalApres = 0) {
        const std::string out = dossier + "/out", err = dossier + "/err";
        int statut = 0;
        const auto debut = std::chrono::steady_clock::now();
        bool signale = false;
        for (;;) {
            if (waitpid(pid, &statut, WNOHANG) == pid) break;
            const double ecoule =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - debut).count();
            if (signalApres > 0 && !signale && ecoule > signalApres) {
                kill(pid, SIGINT);
                signale = true;
            }
            if (ecoule > 120) { // a hang: fail rather than block the suite
                kill(pid, SIGKILL);
                ADD_FAILURE() << "the referee hung";
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        Execution e{lire(out), lire(err),
                    WIFEXITED(statut) ? WEXITSTATUS(statut) : 128 + WTERMSIG(statut)};
        return e;
    }

    // The games of the record file, read (and checked) as every command reads them.
    std::vector<Partie> parties() const {
        std::vector<Partie> r;
        if (access(record().c_str(), F_OK) != 0) return r;
        const Erreur e = lireParties(record(), r);
        EXPECT_FALSE(e) << e.raison;
        return r;
    }
};

inline std::string faute(const std::string &nom) {
    return std::string(FAUTES) + "/faute_" + nom;
}
inline std::string pair(const std::string &nom) {
    return std::string(FAUTES) + "/pair_" + nom;
}

// The final position of a record, every move checked against the legal list it was chosen from.
inline Position rejouerEnregistrement(const Partie &p) {
    Position position = p.depart;
    for (const Coup &c : p.ouverture) position = jouerCoup(position, c.origine, c.destination);
    for (const CoupJoue &c : p.coups) {
        const ListeCoups l = getCoupsLegaux(position);
        EXPECT_TRUE(c.indice >= 0 && c.indice < l.nombre);
        EXPECT_EQ(l.coups[c.indice].origine, c.coup.origine);
        EXPECT_EQ(l.coups[c.indice].destination, c.coup.destination);
        EXPECT_EQ(position.tour, c.couleur);
        position = jouerCoup(position, c.coup.origine, c.coup.destination);
    }
    return position;
}

} // namespace essais
