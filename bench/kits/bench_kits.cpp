// A player's cost per move in Python and in JavaScript, against a C player's: the same games
// (the same openings, then the first move of every list, each game the same whatever the
// language) played through the referee by two players that answer at once, in their sandboxes.
// The cost of a move is the time the referee counted for its answer (its "temps", the frames'
// round trip and the kit's work, reading and checking the turn, computing the legal moves to
// compare, encoding the answer), summed over both players and every move. A tournament keeps its
// players' processes from game to game, so the interpreters' start counts once per tournament and
// shows in the elapsed time alone. The languages are measured in rounds, each round running every
// one once, each ratio taken within a round; printed: the median over the rounds. Asserts nothing.
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

struct Langage {
    const char *nom;
    std::string a, b; // two players, under two names (a tournament pairs distinct players)
};

struct Mesure {
    double parCoupMs = 0, ecouleS = 0;
    long coups = 0;
};

bool present(const char *programme) {
    return std::system((std::string("command -v ") + programme + " >/dev/null 2>&1").c_str()) == 0;
}

Mesure mesurer(const Langage &l, int parties) {
    char modele[] = "/tmp/bench_kits.XXXXXX";
    const std::string dossier = mkdtemp(modele), sortie = dossier + "/parties.jsonl";
    const std::string commande = std::string(ARBITRE) + " tournoi --jobs 1 --graine 7 --parties " +
                                 std::to_string(parties) + " --sortie " + sortie + " '" + l.a +
                                 "' '" + l.b + "' >/dev/null 2>&1";
    const auto debut = std::chrono::steady_clock::now();
    const int statut = std::system(commande.c_str());
    Mesure m;
    m.ecouleS = std::chrono::duration<double>(std::chrono::steady_clock::now() - debut).count();
    if (statut != 0) fprintf(stderr, "%s : le tournoi a échoué (%d)\n", l.nom, statut);
    std::ifstream f(sortie);
    double temps = 0;
    for (std::string ligne; std::getline(f, ligne);) {
        const nlohmann::json p = nlohmann::json::parse(ligne);
        if (!p.contains("coups")) continue; // the tournament's own line
        temps += p["temps"]["jaune"].get<double>() + p["temps"]["rouge"].get<double>();
        m.coups += long(p["coups"].size());
    }
    m.parCoupMs = m.coups ? temps * 1000 / double(m.coups) : 0;
    std::system(("rm -rf " + dossier).c_str());
    return m;
}

double mediane(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

} // namespace

int main(int argc, char **argv) {
    const int tours = argc > 1 ? atoi(argv[1]) : 5, parties = argc > 2 ? atoi(argv[2]) : 10;
    const std::string premiers = PREMIERS, scripts = SCRIPTS;
    std::vector<Langage> langages = {{"C", premiers + "/premier_a", premiers + "/premier_b"}};
    if (present("python3"))
        langages.push_back({"Python", "a=python3 " + scripts + "/premier.py",
                            "b=python3 " + scripts + "/premier.py"});
    if (present("node"))
        langages.push_back({"JavaScript", "a=node " + scripts + "/premier.js",
                            "b=node " + scripts + "/premier.js"});
    std::vector<std::vector<double>> ratios(langages.size()), parCoup(langages.size()),
        ecoule(langages.size());
    long coups = 0;
    for (int t = 0; t < tours; ++t) {
        std::vector<Mesure> m;
        for (const Langage &l : langages) m.push_back(mesurer(l, parties));
        coups = m[0].coups;
        for (size_t k = 0; k < langages.size(); ++k) {
            parCoup[k].push_back(m[k].parCoupMs);
            ecoule[k].push_back(m[k].ecouleS);
            ratios[k].push_back(m[0].parCoupMs > 0 ? m[k].parCoupMs / m[0].parCoupMs : 0);
        }
    }
    printf("%d tours de %d parties chacun (%ld coups par tournoi), médianes :\n", tours,
           2 * parties, coups);
    printf("%-11s %12s %10s %14s\n", "langage", "ms par coup", "contre C", "tournoi (s)");
    for (size_t k = 0; k < langages.size(); ++k)
        printf("%-11s %12.3f %9.2fx %14.2f\n", langages[k].nom, mediane(parCoup[k]),
               mediane(ratios[k]), mediane(ecoule[k]));
    return 0;
}
