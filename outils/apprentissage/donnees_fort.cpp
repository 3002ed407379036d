// donnees_fort: the positions the strong player learns its evaluation from, with their results.
//
// It plays the player's engine against itself from openings (drawn from a seed, or the lines of
// an opening suite), and replays recorded games (a tournament's records, against the other
// players). In a game of its own, both sides search to a depth drawn for that game, and a share
// of their moves is drawn at random instead, so that the positions vary. From the first position
// where at most --seuil moves can remain (9 by default; each more move out makes the games about
// twice as long to gather), the engine proves the result, and both sides play the proof on: every
// position from there is labelled with its proven result, every earlier one with the game's
// result. Every search is bounded by positions visited, never by time, so a seed
// gives the same files on any machine and with any number of jobs.
//
// The positions are written once each (the first game that met one labels it), a tenth of them,
// chosen by their hash, into the validation file, the others into the training file.
#include "echantillon.h"
#include "partie/ouvertures.h"
#include "recherche_fort.h"

#include <CLI/CLI.hpp>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <thread>
#include <unistd.h>
#include <unordered_set>

namespace {

using apprentissage::Echantillon;
using arbitre::Erreur;
using fort::CoupFort;
using fort::Plateau;

// Positions a search may visit: a move of the games (bounded well above what a depth of 4 needs)
// and a proof (the proofs 11 moves from the end take some tens of thousands on average).
constexpr int64_t NOEUDS_COUP = 2000000;
constexpr int64_t NOEUDS_PREUVE = 20000000;

uint64_t melanger(uint64_t x) {
    x += 0x9E3779B97F4A7C15ULL;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
    return x ^ (x >> 31);
}

struct Alea {
    uint64_t etat;
    uint64_t suivant() { return melanger(etat++); }
    uint32_t tirer(uint32_t n) { return uint32_t(suivant() % n); }
    double uniforme() { return double(suivant() >> 11) * 0x1.0p-53; }
};

// A game to play: where it starts, the moves it must play first (an opening, or a recorded game),
// and for a game of the engine's own, the depth of its searches.
struct Partie {
    Position depart;
    std::vector<Coup> imposes;
    int profondeur = 0;   // 0: a recorded game, which the proof alone finishes
    bool manuelle = true; // the engine's hand-written evaluation, else its learned one
    uint64_t graine = 0;
    std::string origine; // a recorded game's file and line, for its errors
};

struct Reglages {
    uint64_t graine = 1;
    int parties = 1000;
    int plis = 4;
    std::string ouvertures;
    int profondeurMin = 2, profondeurMax = 3;
    double hasard = 0.1;
    std::string evaluation = "manuelle";
    int seuil = 9;
    std::vector<std::string> enregistrements;
    int jobs = 2;
    std::string sortie;
};

int8_t resultatPour(uint8_t gagnant, uint8_t tour) {
    return gagnant == VIDE ? 0 : gagnant == tour ? 1 : -1;
}

bool legal(const fort::ListeFort &l, CoupFort m) {
    for (int i = 0; i < l.nombre; ++i)
        if (l.coups[i].origine == m.origine && l.coups[i].destination == m.destination) return true;
    return false;
}

// The move of a game of the engine's own: at random now and then, else its search's.
CoupFort coupDuMoteur(const Plateau &p, const fort::ListeFort &l, const Partie &partie,
                      double hasard, Alea &alea, fort::Table &table) {
    if (alea.uniforme() < hasard) return l.coups[alea.tirer(uint32_t(l.nombre))];
    fort::Limites limites{partie.profondeur, 0, 0};
    limites.noeudsMax = NOEUDS_COUP;
    limites.manuelle = partie.manuelle;
    return fort::chercher(p, limites, table).coup;
}

// Plays one game and answers its positions with their labels; a recorded move that is not legal
// there is an error (false). A recorded game that stops before the proof (a forfeit) gives nothing.
bool derouler(const Partie &partie, double hasard, int seuil, fort::Table &table,
              std::vector<Echantillon> &echantillons) {
    Plateau p = fort::depuisPosition(partie.depart);
    Alea alea{partie.graine};
    std::vector<Plateau> avant; // positions labelled by the game's result
    for (size_t suivant = 0; fort::aDesCoups(p);) {
        if (fort::bornePlis(p) <= seuil) {
            fort::Limites limites{0, 0, 0};
            limites.issueSeule = true;
            limites.noeudsMax = NOEUDS_PREUVE;
            limites.manuelle = partie.manuelle;
            const fort::Resultat r = fort::chercher(p, limites, table);
            if (r.prouve)
                echantillons.push_back(apprentissage::versEchantillon(p, r.resultat, true));
            else
                avant.push_back(p);
            fort::jouer(p, r.coup);
            continue;
        }
        avant.push_back(p);
        fort::ListeFort l;
        fort::generer(p, l);
        CoupFort m;
        if (suivant < partie.imposes.size()) {
            m = CoupFort{partie.imposes[suivant].origine, partie.imposes[suivant].destination};
            ++suivant;
            if (!legal(l, m)) return false;
        } else if (partie.profondeur == 0) {
            echantillons.clear();
            return true;
        } else {
            m = coupDuMoteur(p, l, partie, hasard, alea, table);
        }
        fort::jouer(p, m);
    }
    const uint8_t g = fort::gagnant(p);
    for (const Plateau &q : avant)
        echantillons.push_back(apprentissage::versEchantillon(q, resultatPour(g, q.tour), false));
    return true;
}

// The recorded games of a file of records (one JSON object a line; the lines without moves, such
// as a tournament's header, are passed over). A line that is not a game names its file and line.
bool lireEnregistrements(const std::string &fichier, std::vector<Partie> &parties,
                         std::string &erreur) {
    std::ifstream entree(fichier);
    if (!entree) {
        erreur = fichier + ": cannot be read";
        return false;
    }
    std::string ligne;
    for (int numero = 1; std::getline(entree, ligne); ++numero) {
        const auto faute = [&](const std::string &quoi) {
            erreur = fichier + ":" + std::to_string(numero) + ": " + quoi;
            return false;
        };
        const nlohmann::json j = nlohmann::json::parse(ligne, nullptr, false);
        if (j.is_discarded() || !j.is_object()) return faute("not a JSON object");
        if (!j.contains("coups")) continue;
        try {
            Partie partie;
            partie.origine = fichier + ":" + std::to_string(numero);
            const auto &depart = j.at("depart");
            const auto &colonnes = depart.at("colonnes");
            if (colonnes.size() != NB_COLONNES) return faute("a start without 48 cells");
            for (int c = 0; c < NB_COLONNES; ++c) {
                const int h = colonnes[size_t(c)].at(0).get<int>();
                const int s = colonnes[size_t(c)].at(1).get<int>();
                if (h < 0 || h > HAUTEUR_MAX || (h > 0 && s != JAUNE && s != ROUGE))
                    return faute("a start cell that no position has");
                partie.depart.colonnes[c] = Colonne{uint8_t(h), uint8_t(h ? s : VIDE)};
            }
            partie.depart.tour = depart.at("tour").get<std::string>() == "rouge" ? ROUGE : JAUNE;
            bool cellules = true;
            auto ajouter = [&](const nlohmann::json &coup) {
                const int o = coup.at(0).get<int>(), d = coup.at(1).get<int>();
                cellules = cellules && o >= 0 && o < NB_COLONNES && d >= 0 && d < NB_COLONNES;
                partie.imposes.push_back(Coup{uint8_t(o), uint8_t(d)});
            };
            if (j.contains("ouverture"))
                for (const auto &coup : j.at("ouverture")) ajouter(coup);
            for (const auto &coup : j.at("coups")) ajouter(coup.at("coup"));
            if (!cellules) return faute("a move from or to a cell the board does not have");
            if (const Erreur e = arbitre::verifierPosition(partie.depart)) return faute(e.raison);
            parties.push_back(std::move(partie));
        } catch (const nlohmann::json::exception &) {
            return faute("not a game record");
        }
    }
    return true;
}

} // namespace

int main(int argc, char **argv) {
    Reglages r;
    CLI::App app{"Plays the strong player's engine against itself, replays recorded games, and "
                 "writes the positions met with their results (entrainement.bin, validation.bin)"};
    app.add_option("--graine", r.graine, "seed of the openings, depths and random moves");
    app.add_option("--parties", r.parties, "games of the engine's own")
        ->check(CLI::Range(0, 10000000));
    app.add_option("--plis", r.plis, "moves drawn at random for each opening")
        ->check(CLI::Range(0, 40));
    app.add_option("--ouvertures", r.ouvertures, "openings read from this suite file instead");
    app.add_option("--profondeur-min", r.profondeurMin, "least depth of a game's searches")
        ->check(CLI::Range(1, 8));
    app.add_option("--profondeur-max", r.profondeurMax, "greatest depth of a game's searches")
        ->check(CLI::Range(1, 8));
    app.add_option("--hasard", r.hasard, "share of moves drawn at random before the proof")
        ->check(CLI::Range(0.0, 1.0));
    app.add_option("--seuil", r.seuil, "moves left at most from which the result is proven")
        ->check(CLI::Range(1, fort::SEUIL_ISSUE));
    app.add_option("--evaluation", r.evaluation,
                   "the engine's evaluation: manuelle (the hand-written one, by default: the data "
                   "do not change when the learned weights do) or apprise")
        ->check(CLI::IsMember({"manuelle", "apprise"}));
    app.add_option("--enregistrements", r.enregistrements, "files of game records to replay too");
    app.add_option("--jobs", r.jobs, "games at a time")->check(CLI::Range(1, 256));
    app.add_option("--sortie", r.sortie, "folder the two files are written to")->required();
    CLI11_PARSE(app, argc, argv);
    if (r.profondeurMin > r.profondeurMax) {
        fprintf(stderr, "donnees_fort: --profondeur-min is above --profondeur-max\n");
        return 2;
    }
    // The games may take an hour: a folder they could not be written to is said before.
    if (!std::filesystem::is_directory(r.sortie) || access(r.sortie.c_str(), W_OK) != 0) {
        fprintf(stderr, "donnees_fort: %s: not a folder that can be written to\n",
                r.sortie.c_str());
        return 1;
    }
    const auto debut = std::chrono::steady_clock::now();

    std::vector<Partie> parties;
    std::string erreur;
    for (const std::string &f : r.enregistrements)
        if (!lireEnregistrements(f, parties, erreur)) {
            fprintf(stderr, "donnees_fort: %s\n", erreur.c_str());
            return 1;
        }
    const size_t enregistrees = parties.size();
    arbitre::Suite suite;
    if (!r.ouvertures.empty())
        if (const Erreur e = arbitre::lireSuite(r.ouvertures, suite)) {
            fprintf(stderr, "donnees_fort: %s\n", e.raison.c_str());
            return 1;
        }
    for (int g = 0; g < r.parties; ++g) {
        Alea alea{melanger(r.graine ^ melanger(uint64_t(g)))};
        Partie partie;
        if (suite.ouvertures.empty()) {
            partie.depart = plateau::POSITION_DEPART;
            partie.imposes = arbitre::tirerOuverture(r.graine, g, r.plis);
        } else {
            const arbitre::Ouverture &o = suite.ouvertures[size_t(g) % suite.ouvertures.size()];
            partie.depart = o.depart;
            partie.imposes = o.coups;
        }
        partie.profondeur =
            r.profondeurMin + int(alea.tirer(uint32_t(r.profondeurMax - r.profondeurMin + 1)));
        partie.graine = alea.suivant();
        partie.manuelle = r.evaluation == "manuelle";
        parties.push_back(std::move(partie));
    }

    // Each game on its own, in any order; the results are gathered in the games' order.
    std::vector<std::vector<Echantillon>> resultats(parties.size());
    std::vector<char> fautes(parties.size(), 0);
    std::atomic<size_t> prochaine{0};
    auto travailler = [&] {
        auto table = std::make_unique<fort::Table>();
        for (size_t g; (g = prochaine++) < parties.size();)
            fautes[g] = !derouler(parties[g], r.hasard, r.seuil, *table, resultats[g]);
    };
    std::vector<std::thread> travailleurs;
    for (int k = 0; k < r.jobs; ++k) travailleurs.emplace_back(travailler);
    for (std::thread &t : travailleurs) t.join();
    for (size_t g = 0; g < enregistrees; ++g)
        if (fautes[g]) {
            fprintf(stderr, "donnees_fort: %s: a move that is not legal there\n",
                    parties[g].origine.c_str());
            return 1;
        }

    std::vector<Echantillon> entrainement, validation;
    std::unordered_set<uint64_t> vues;
    size_t total = 0, prouvees = 0;
    for (const auto &partie : resultats)
        for (const Echantillon &e : partie) {
            ++total;
            const uint64_t cle = apprentissage::versPlateau(e).cle;
            if (!vues.insert(cle).second) continue;
            prouvees += e.prouve;
            (melanger(cle) % 10 == 0 ? validation : entrainement).push_back(e);
        }
    if (!apprentissage::ecrireEnsemble(
            {{r.sortie + "/entrainement.bin", apprentissage::enOctets(entrainement)},
             {r.sortie + "/validation.bin", apprentissage::enOctets(validation)}},
            erreur)) {
        fprintf(stderr, "donnees_fort: %s\n", erreur.c_str());
        return 1;
    }
    const double secondes =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - debut).count();
    printf("%zu games (%zu recorded), %zu positions met, %zu kept once each (%.1f%% proven): "
           "%zu for training, %zu for validation\n",
           parties.size(), enregistrees, total, vues.size(),
           vues.empty() ? 0.0 : 100.0 * double(prouvees) / double(vues.size()), entrainement.size(),
           validation.size());
    printf("in %.0f s\n", secondes);
    return 0;
}
