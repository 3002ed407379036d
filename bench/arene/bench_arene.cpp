// What the arena's database, scheduling and page cost: the games per second of an arena (page
// served, every game imported and the ratings fitted again) against a tournament of the same
// four players on the same number of workers, with openings of the same length drawn from the same
// seed. The arena's first start, which checks each version once, is left out: an arena starts
// once and plays for days. Measured in rounds, each round running both once (in turns), the ratio
// taken within a round; printed: the median ratio over the rounds and its spread. Asserts nothing.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace {

const std::vector<std::string> JOUEURS = {"ia_glouton", "ia_discret", "ia_empileur", "ia_prudent"};
constexpr int JOBS = 2, PLIS = 4, OUVERTURES = 8;
// A tournament of four plays 6 pairs x OUVERTURES openings x 2 colours.
constexpr int PARTIES = 6 * OUVERTURES * 2;

// Runs the referee with these arguments, its output to /dev/null; seconds taken.
double chronometrer(std::vector<std::string> args) {
    args.insert(args.begin(), ARBITRE);
    std::vector<char *> argv;
    for (std::string &a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    const auto debut = std::chrono::steady_clock::now();
    pid_t pid;
    if (posix_spawn(&pid, ARBITRE, &fa, nullptr, argv.data(), environ) != 0) {
        perror("posix_spawn");
        exit(1);
    }
    int statut = 0;
    waitpid(pid, &statut, 0);
    posix_spawn_file_actions_destroy(&fa);
    if (!WIFEXITED(statut) || WEXITSTATUS(statut) != 0) {
        fprintf(stderr, "bench_arene : l'arbitre a échoué (%s)\n", args[1].c_str());
        exit(1);
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - debut).count();
}

double tournoi(const std::string &dossier) {
    std::vector<std::string> args = {"tournoi",
                                     "--jobs",
                                     std::to_string(JOBS),
                                     "--plis",
                                     std::to_string(PLIS),
                                     "--parties",
                                     std::to_string(OUVERTURES),
                                     "--sortie",
                                     dossier + "/tournoi.jsonl"};
    args.insert(args.end(), JOUEURS.begin(), JOUEURS.end());
    return PARTIES / chronometrer(args);
}

long lignes(const std::string &arene) {
    long n = 0;
    if (FILE *f = fopen((arene + "/parties.jsonl").c_str(), "r")) {
        for (int c; (c = fgetc(f)) != EOF;) n += c == '\n';
        fclose(f);
    }
    return n;
}

// The arena stops once PARTIES games are recorded; the games under way then are played to their
// end and recorded too, and counted.
double arene(const std::string &dossier) {
    const std::string ici = dossier + "/arene";
    for (const std::string &j : JOUEURS) chronometrer({"arene", ici, "ajouter", j.substr(3), j});
    chronometrer({"arene", ici, "--jobs", std::to_string(JOBS), "--arret-apres", "1"});
    const long avant = lignes(ici);
    const double secondes =
        chronometrer({"arene", ici, "--jobs", std::to_string(JOBS), "--plis", std::to_string(PLIS),
                      "--arret-apres", std::to_string(PARTIES)});
    return double(lignes(ici) - avant) / secondes;
}

} // namespace

int main(int argc, char **argv) {
    const int tours = argc > 1 ? atoi(argv[1]) : 5;
    std::vector<double> ratios;
    for (int t = 0; t < tours; ++t) {
        char modele[] = "/tmp/bench_arene.XXXXXX";
        const std::string dossier = mkdtemp(modele);
        double a, b;
        if (t % 2) {
            a = arene(dossier);
            b = tournoi(dossier);
        } else {
            b = tournoi(dossier);
            a = arene(dossier);
        }
        ratios.push_back(a / b);
        printf("tour %d : arène %.2f parties/s, tournoi %.2f parties/s, rapport %.3f\n", t + 1, a,
               b, a / b);
        fflush(stdout);
        std::system(("rm -rf " + dossier).c_str());
    }
    std::sort(ratios.begin(), ratios.end());
    const double mediane = ratios[ratios.size() / 2];
    const double ecart = (ratios[ratios.size() * 3 / 4] - ratios[ratios.size() / 4]) / 2;
    printf("arène / tournoi : %.3f (± %.3f) des parties par seconde, sur %d tours de %d parties\n",
           mediane, ecart, tours, PARTIES);
    return 0;
}
