// Speed of the rules library on the standard board: legal-move generation and playing a move, on
// the start position and on a midgame position, and a perft to depth 3 from the start, in nodes
// per second. A plain first version of getCoupsLegaux lives here as the baseline; the run ends
// with how many times faster the library is than it.
#include "plateau.h"
#include "vaskor.h"

#include <benchmark/benchmark.h>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <map>
#include <ostream>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

// The baseline: the whole list zeroed first, a copy of each origin's neighbours, one addCoup
// per move.
ListeCoups getCoupsLegauxBase(Position position) {
    ListeCoups liste;
    std::memset(&liste, 0, sizeof liste);
    for (int origine = 0; origine < NB_COLONNES; ++origine) {
        if (position.colonnes[origine].hauteur == 0) continue;
        const Voisins voisins = getVoisins(uint8_t(origine));
        for (int k = 0; k < voisins.nombre; ++k) {
            const uint8_t d = voisins.cases[k];
            if (position.colonnes[d].hauteur == 0) continue;
            if (position.colonnes[origine].hauteur + position.colonnes[d].hauteur > HAUTEUR_MAX)
                continue;
            addCoup(&liste, uint8_t(origine), d);
        }
    }
    return liste;
}

using Generateur = ListeCoups (*)(Position);

// Leaves of the move tree, every leaf reached through jouerCoup.
uint64_t perft(const Position &p, int profondeur, Generateur generer) {
    if (profondeur == 0) return 1;
    const ListeCoups l = generer(p);
    uint64_t n = 0;
    for (int k = 0; k < l.nombre; ++k)
        n += perft(jouerCoup(p, l.coups[k].origine, l.coups[k].destination), profondeur - 1,
                   generer);
    return n;
}

// A midgame position: 20 plies from the start, each the move at a fixed place in the list. It has
// 20 empty cells, stacks of heights 1 to 4, and 82 legal moves.
Position milieuDePartie() {
    Position p = plateau::POSITION_DEPART;
    for (int coup = 0; coup < 20; ++coup) {
        const ListeCoups l = getCoupsLegaux(p);
        const Coup c = l.coups[(7 * coup + 3) % l.nombre];
        p = jouerCoup(p, c.origine, c.destination);
    }
    return p;
}

// DoNotOptimize is only ever given const results: its read-write form, on a modifiable scalar,
// was seen to lose the value in the sanitizer build.
void mesurerGeneration(benchmark::State &etat, Position position, Generateur generer) {
    int32_t nombre = 0;
    for (auto _ : etat) {
        const ListeCoups l = generer(position);
        benchmark::DoNotOptimize(l);
        nombre = l.nombre;
    }
    etat.counters["coups"] = nombre;
    etat.counters["listes/s"] =
        benchmark::Counter(double(etat.iterations()), benchmark::Counter::kIsRate);
}

// Plays the position's legal moves one per iteration, in list order, round and round.
void mesurerJouerCoup(benchmark::State &etat, Position position) {
    const ListeCoups l = getCoupsLegaux(position);
    int k = 0;
    for (auto _ : etat) {
        const Position apres = jouerCoup(position, l.coups[k].origine, l.coups[k].destination);
        benchmark::DoNotOptimize(apres);
        if (++k == l.nombre) k = 0;
    }
    etat.counters["coups/s"] =
        benchmark::Counter(double(etat.iterations()), benchmark::Counter::kIsRate);
}

void mesurerPerft(benchmark::State &etat, Generateur generer) {
    uint64_t noeuds = 0;
    for (auto _ : etat) {
        const uint64_t n = perft(plateau::POSITION_DEPART, 3, generer);
        benchmark::DoNotOptimize(n);
        noeuds = n;
    }
    etat.counters["perft"] = double(noeuds); // the count doubles as a check of the moves
    etat.counters["noeuds/s"] =
        benchmark::Counter(double(noeuds) * double(etat.iterations()), benchmark::Counter::kIsRate);
}

// The console report, followed by the ratio of each "base/X" run's time to the "X" run's: the
// median when the runs are repeated (steadier on a shared machine), the mean time otherwise.
class RapportAvecRatios : public benchmark::ConsoleReporter {
  public:
    // Colours only on a terminal: a file or a pipe gets plain text.
    RapportAvecRatios() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular) {}

    void ReportRuns(const std::vector<Run> &runs) override {
        for (const Run &r : runs) {
            Temps &t = temps_[r.run_name.str()];
            if (r.run_type == Run::RT_Iteration) {
                t.somme += r.GetAdjustedCPUTime();
                t.n += 1;
            } else if (r.aggregate_name == "median") {
                t.mediane = r.GetAdjustedCPUTime();
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        std::ostream &sortie = GetOutputStream();
        sortie << "\nLibrary speed-up over the baseline (baseline time / library time):\n";
        for (const auto &[nom, base] : temps_) {
            if (nom.rfind("base/", 0) != 0) continue;
            const auto bib = temps_.find(nom.substr(5));
            if (bib == temps_.end()) continue;
            char ligne[96];
            std::snprintf(ligne, sizeof ligne, "  %-28s %6.2fx\n", bib->first.c_str(),
                          base.valeur() / bib->second.valeur());
            sortie << ligne;
        }
    }

  private:
    struct Temps {
        double somme = 0;
        int n = 0;
        double mediane = -1;
        double valeur() const { return mediane >= 0 ? mediane : somme / n; }
    };
    std::map<std::string, Temps> temps_;
};

} // namespace

int main(int argc, char **argv) {
    const Position depart = plateau::POSITION_DEPART;
    const Position milieu = milieuDePartie();

    // A baseline that disagreed with the library would measure nothing worth comparing.
    for (const Position &p : {depart, milieu}) {
        const ListeCoups a = getCoupsLegaux(p), b = getCoupsLegauxBase(p);
        if (std::memcmp(&a, &b, sizeof a) != 0) {
            std::fprintf(stderr, "baseline and library lists differ\n");
            return 1;
        }
    }

    for (const auto &[nom, p] : {std::pair{"depart", depart}, std::pair{"milieu", milieu}}) {
        const std::string n = nom;
        benchmark::RegisterBenchmark(("getCoupsLegaux/" + n).c_str(), mesurerGeneration, p,
                                     getCoupsLegaux);
        benchmark::RegisterBenchmark(("base/getCoupsLegaux/" + n).c_str(), mesurerGeneration, p,
                                     getCoupsLegauxBase);
        benchmark::RegisterBenchmark(("jouerCoup/" + n).c_str(), mesurerJouerCoup, p);
    }
    benchmark::RegisterBenchmark("perft3/depart", mesurerPerft, getCoupsLegaux)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("base/perft3/depart", mesurerPerft, getCoupsLegauxBase)
        ->Unit(benchmark::kMillisecond);

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RapportAvecRatios rapport;
    benchmark::RunSpecifiedBenchmarks(&rapport);
    benchmark::Shutdown();
    return 0;
}
