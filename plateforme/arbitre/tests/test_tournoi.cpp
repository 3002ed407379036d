// Tournaments through the real referee: the record file, resuming after the referee is killed,
// shares merged, and every computer player in one round robin.
#include "arbitre_essai.h"
#include "commun/texte.h"
#include "langue.h"
#include "rapports/classement.h"
#include "series/calendrier.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>

namespace {

using namespace essais;

class Tournoi : public Arbitre {
  protected:
    // The games of a record file by players and opening, with how often each was played.
    std::map<std::string, int> cles(const std::string &fichier) {
        std::vector<Partie> ps;
        std::map<std::string, int> r;
        const Erreur e = lireParties(fichier, ps);
        EXPECT_FALSE(e) << e.raison;
        for (const Partie &p : ps) {
            std::string k = p.jaune + "/" + p.rouge + "/";
            for (const Coup &c : p.ouverture)
                k += std::to_string(c.origine) + "-" + std::to_string(c.destination) + " ";
            ++r[k];
        }
        return r;
    }

    std::string classementDe(const std::vector<std::string> &fichiers) {
        std::vector<std::string> args = {"classement"};
        args.insert(args.end(), fichiers.begin(), fichiers.end());
        const Execution e = arbitre(args);
        EXPECT_EQ(e.statut, 0) << e.err;
        return e.out;
    }
};

const std::vector<std::string> QUATRE = {"ia_glouton", "ia_discret", "ia_paliers", "ia_empileur"};

TEST_F(Tournoi, ToutLeMondeEnDeuxTravaux) {
    const std::string sortie = dossier + "/tous.jsonl";
    const Execution e = arbitre({"tournoi", "--parties", "1", "--jobs", "2", "--temps", "10",
                                 "--sortie", sortie, "--journaux", dossier + "/journaux"});
    ASSERT_EQ(e.statut, 0) << e.err;
    // Twelve computer players: 66 pairs, one opening each, both colours.
    const auto parties = cles(sortie);
    EXPECT_EQ(parties.size(), 132u);
    for (const auto &[cle, n] : parties) EXPECT_EQ(n, 1) << cle;
    // Without players named, it says where it took them from; none of the project is missing.
    EXPECT_EQ(e.out.rfind("Joueurs : les 12 programmes ia_* de " + std::string(BIN) +
                              "\nTournoi : 12 joueurs, 132 parties ; 2 à la fois.\n",
                          0),
              0u)
        << e.out.substr(0, 200);
    EXPECT_NE(e.out.find("\nClassement (132 parties)\n"), std::string::npos);
    // Every game was refereed to its end or to a forfeit, its moves legal.
    std::vector<Partie> ps;
    ASSERT_FALSE(lireParties(sortie, ps));
    for (const Partie &p : ps) {
        EXPECT_EQ(p.ouverture.size(), 4u);
        const Position fin = rejouerEnregistrement(p);
        if (p.forfait.couleur == VIDE) {
            EXPECT_EQ(getCoupsLegaux(fin).nombre, 0);
        }
    }
    // The players' commentary went to one log per game, not to the terminal.
    EXPECT_EQ(e.err, "");
}

// The schedule's rounds: each pair meets once, nobody twice in a round, and fields of even size
// leave nobody resting.
TEST(Calendrier, RondesOuChaquePaireSeRencontreUneFois) {
    for (size_t n = 2; n <= 7; ++n) {
        const auto rondes = rondesDuTournoi(n);
        std::set<std::pair<size_t, size_t>> paires;
        for (const auto &ronde : rondes) {
            std::set<size_t> presents;
            for (const auto &[a, b] : ronde) {
                EXPECT_LT(a, b);
                EXPECT_LT(b, n);
                EXPECT_TRUE(presents.insert(a).second && presents.insert(b).second) << n;
                EXPECT_TRUE(paires.insert({a, b}).second) << n;
            }
            EXPECT_EQ(presents.size(), n - n % 2) << n;
        }
        EXPECT_EQ(paires.size(), n * (n - 1) / 2) << n;
    }
}

// Standings taken after as many games as there are pairs already hold every player.
TEST_F(Tournoi, ClassementPartielAvecTousLesJoueurs) {
    // Two openings: played pair by pair, the first ten games would leave "e" out.
    std::vector<std::string> args = {"tournoi",   "--parties", "2",        "--jobs", "1",
                                     "--rapport", "10",        "--sortie", record()};
    std::vector<std::string> noms;
    for (const char *nom : {"a", "b", "c", "d", "e"}) {
        noms.push_back(dossier + "/" + nom);
        ASSERT_EQ(symlink(faute("premier").c_str(), noms.back().c_str()), 0);
        args.push_back(noms.back());
    }
    const Execution e = arbitre(args);
    ASSERT_EQ(e.statut, 0) << e.err;
    const size_t debut = e.out.find("\nClassement (10 parties)\n");
    ASSERT_NE(debut, std::string::npos) << e.out;
    const std::string partiel =
        e.out.substr(debut, e.out.find("\nPoints de chaque", debut) - debut);
    for (const std::string &nom : noms) EXPECT_NE(partiel.find(nom), std::string::npos) << partiel;
}

TEST_F(Tournoi, RepriseApresArretBrutal) {
    std::vector<std::string> args = {"tournoi", "--parties", "3",     "--jobs",
                                     "2",       "--sortie",  record()};
    args.insert(args.end(), QUATRE.begin(), QUATRE.end());
    // Killed outright once a few games are recorded: only whole lines remain.
    const pid_t pid = demarrer(args);
    auto lignes = [&] {
        const std::string texte = lire(record());
        return std::count(texte.begin(), texte.end(), '\n');
    };
    for (int i = 0; i < 2000 && lignes() < 5; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    kill(pid, SIGKILL);
    attendre(pid);
    const std::string avant = lire(record());
    ASSERT_FALSE(avant.empty());
    ASSERT_EQ(avant.back(), '\n');
    const auto partielles = cles(record());
    EXPECT_LT(partielles.size(), 36u);

    const Execution e = arbitre(args);
    ASSERT_EQ(e.statut, 0) << e.err;
    // The control groups of the killed referee's sandboxes went with the next start.
    const std::string sesGroupes = "vaskor-" + std::to_string(pid) + "-";
    std::error_code erreur;
    for (auto g = std::filesystem::recursive_directory_iterator(
             "/sys/fs/cgroup", std::filesystem::directory_options::skip_permission_denied, erreur);
         !erreur && g != std::filesystem::recursive_directory_iterator(); g.increment(erreur))
        EXPECT_NE(g->path().filename().string().rfind(sesGroupes, 0), 0u) << g->path();
    const std::string apres = lire(record());
    EXPECT_EQ(apres.substr(0, avant.size()), avant); // nothing recorded is lost or rewritten
    const auto toutes = cles(record());
    EXPECT_EQ(toutes.size(), 36u);                              // 6 pairs, 3 openings, both colours
    for (const auto &[cle, n] : toutes) EXPECT_EQ(n, 1) << cle; // nothing played twice
    // Every line but the first, which holds the tournament's settings, is a game.
    const size_t deja = size_t(std::count(avant.begin(), avant.end(), '\n')) - 1;
    EXPECT_NE(e.out.find("parties, dont " + std::to_string(deja) + " déjà jouées"),
              std::string::npos)
        << e.out;
}

// Killed at any moment while its workers start their players' sandboxes, the referee leaves no
// process behind: the fixture's end checks that none outlives it.
TEST_F(Tournoi, ArretBrutalPendantLesDemarrages) {
    std::vector<std::string> args = {"tournoi", "--parties", "1",     "--jobs",
                                     "2",       "--sortie",  record()};
    args.insert(args.end(), QUATRE.begin(), QUATRE.end());
    for (int instant = 0; instant < 200; instant += 5) {
        const pid_t pid = demarrer(args);
        std::this_thread::sleep_for(std::chrono::milliseconds(instant));
        kill(pid, SIGKILL);
        attendre(pid);
    }
}

TEST_F(Tournoi, InterrompuParCtrlCPuisRepris) {
    std::vector<std::string> args = {"tournoi",    "--parties",  "2",         "--jobs",
                                     "2",          "--sortie",   record(),    "--gauntlet",
                                     "ia_glouton", "ia_discret", "ia_paliers"};
    const pid_t pid = demarrer(args);
    for (int i = 0; i < 2000 && lire(fichierSortie()).find("Tournoi :") == std::string::npos; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    kill(pid, SIGINT);
    const Execution e = attendre(pid);
    if (e.statut == 0) GTEST_SKIP() << "the tournament ended before the interruption";
    EXPECT_EQ(e.statut, 128 + SIGINT);
    EXPECT_NE(e.out.find("Relancez la même commande pour le reprendre.\n"), std::string::npos);
    ASSERT_EQ(arbitre(args).statut, 0);
    EXPECT_EQ(cles(record()).size(), 8u); // ia_glouton against the two others only
}

TEST_F(Tournoi, TranchesReuniesEgalesAuTout) {
    std::vector<std::string> args = {"tournoi", "--parties", "2", "--jobs", "2"};
    args.insert(args.end(), QUATRE.begin(), QUATRE.end());
    auto avec = [&](std::vector<std::string> plus) {
        std::vector<std::string> a = args;
        a.insert(a.end(), plus.begin(), plus.end());
        return a;
    };
    const std::string tout = dossier + "/tout.jsonl", t1 = dossier + "/t1.jsonl",
                      t2 = dossier + "/t2.jsonl", t3 = dossier + "/t3.jsonl";
    ASSERT_EQ(arbitre(avec({"--sortie", tout})).statut, 0);
    for (const auto &[fichier, part] : {std::pair{t1, "1/3"}, {t2, "2/3"}, {t3, "3/3"}})
        ASSERT_EQ(arbitre(avec({"--sortie", fichier, "--tranche", part})).statut, 0);
    // Disjoint shares that together make the whole, with the same standings.
    auto a = cles(t1), b = cles(t2), c = cles(t3);
    EXPECT_EQ(a.size() + b.size() + c.size(), 24u);
    std::map<std::string, int> reunion = a;
    for (const auto *m : {&b, &c})
        for (const auto &[k, n] : *m) reunion[k] += n;
    EXPECT_EQ(reunion, cles(tout));
    EXPECT_EQ(classementDe({t1, t2, t3}), classementDe({tout}));
}

TEST_F(Tournoi, ErreursDeLigneDeCommande) {
    Execution e = arbitre({"tournoi", "ia_glouton"});
    EXPECT_EQ(e.statut, 2);
    EXPECT_EQ(e.err, "arbitre : il faut au moins deux joueurs pour un tournoi\n");
    e = arbitre({"tournoi", "--tranche", "3/2", "ia_glouton", "ia_discret"});
    EXPECT_NE(e.statut, 0);
    EXPECT_EQ(e.out, "");
    std::ofstream(record()) << "pas un enregistrement\n";
    e = arbitre({"tournoi", "--sortie", record(), "ia_glouton", "ia_discret"});
    EXPECT_EQ(e.statut, 1);
    EXPECT_EQ(e.err, "arbitre : " + record() +
                         ", ligne 1 : ligne endommagée : elle commence par « p » au lieu de « { » "
                         "; rien n'est lisible de l'octet 0 à la fin du fichier : coupez le "
                         "fichier à cet octet avec « truncate -s 0 " +
                         record() + " », puis relancez\n");
    EXPECT_EQ(lire(record()), "pas un enregistrement\n"); // a damaged file is left as it was
    // A CSV file after a flag that takes no next argument: the "=" it needed is said.
    const struct {
        std::vector<std::string> args;
        std::string err;
    } csv[] = {
        {{"classement", "--csv", "classement.csv", record()},
         "arbitre : « classement.csv » est pris pour un fichier de parties ou un joueur : pour "
         "écrire le CSV dans ce fichier, collez-le à l'option : --csv=classement.csv\n"},
        {{"tournoi", "--csv-matrice", "m.csv", "ia_glouton", "ia_discret"},
         "arbitre : « m.csv » est pris pour un fichier de parties ou un joueur : pour écrire le "
         "CSV dans ce fichier, collez-le à l'option : --csv-matrice=m.csv\n"},
    };
    for (const auto &c : csv) {
        e = arbitre(c.args);
        EXPECT_EQ(e.statut, 2) << c.args[0];
        EXPECT_EQ(e.out, "");
        EXPECT_EQ(e.err, c.err);
    }
}

TEST_F(Tournoi, DitCombienDeJoueursIlTrouveEtLesquelsManquent) {
    // A referee whose folder holds only two of the project's players, as after `make partie`, its
    // messages' catalogues beside it.
    const std::string bin = dossier + "/bin";
    ASSERT_EQ(
        std::system(("mkdir -p " + bin + " && cp " ARBITRE " " + bin + " && ln -s " BIN "/../lib " +
                     dossier + "/lib && ln -s " BIN "/../share " + dossier +
                     "/share && ln -s " BIN "/ia_glouton " BIN "/ia_discret " + bin)
                        .c_str()),
        0);
    const std::string copie = bin + "/arbitre";
    std::string manquants;
    for (const char *j : {"ia_arbre", "ia_empileur", "ia_etoile", "ia_fort", "ia_gardien",
                          "ia_isoleur", "ia_motifs", "ia_ouverture", "ia_paliers", "ia_prudent"})
        manquants += std::string(manquants.empty() ? "" : ", ") + j;
    const std::string sortie = dossier + "/copie.out", erreurs = dossier + "/copie.err";
    const int statut = std::system((copie + " tournoi --parties 1 --jobs 1 --sortie " + record() +
                                    " >" + sortie + " 2>" + erreurs)
                                       .c_str());
    EXPECT_EQ(statut, 0);
    EXPECT_EQ(lire(sortie).rfind("Joueurs : les 2 programmes ia_* de " + bin +
                                     "\nTournoi : 2 joueurs, 2 parties ; 1 à la fois.\n",
                                 0),
              0u)
        << lire(sortie);
    EXPECT_EQ(lire(erreurs), "arbitre : 10 joueur(s) du projet absent(s) de " + bin + " : " +
                                 manquants +
                                 " (construisez-les : make test, ou cmake --build build)\n");
}

// A player that ends at its greeting, or between its games, costs its opponents nothing: the
// referee never tells a seat it did not greet that a game ended, and a kept program that ended
// between games is started again before its next one. Every game is recorded once, and only the
// player that left is ever charged.
TEST_F(Tournoi, UnJoueurQuiMeurtNeCouteRienAuxAutres) {
    struct Cas {
        std::string malade;
        int forfaits; // its own, each game it was in when it ended at the greeting
    };
    const Cas cas[] = {
        {pair("ferme"), 8},          // leaves before greeting, every game
        {faute("fin_de_partie"), 0}, // ends once each of its games is over
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.malade);
        std::remove(record().c_str());
        const Execution e =
            arbitre({"tournoi", "--parties", "2", "--jobs", "1", "--sans-coup", "hasard",
                     "--sortie", record(), c.malade, "ia_glouton", "ia_discret"});
        ASSERT_EQ(e.statut, 0) << e.err;
        const auto toutes = cles(record());
        EXPECT_EQ(toutes.size(), 12u); // 3 pairs, 2 openings, both colours
        for (const auto &[cle, n] : toutes) EXPECT_EQ(n, 1) << cle;
        int forfaits = 0;
        for (const Partie &p : parties()) {
            if (p.forfait.couleur == VIDE) continue;
            EXPECT_EQ(p.nom(p.forfait.couleur), c.malade)
                << p.jaune << " - " << p.rouge << " : " << p.forfait.mot() << " "
                << p.forfait.detail;
            ++forfaits;
        }
        EXPECT_EQ(forfaits, c.forfaits);
    }
}

// A clock that increments lift past the protocol's largest value is told as that value: the
// players' hosts accept every turn, and the game is played to its end.
TEST_F(Tournoi, PenduleAuDelaDuMaximumBornee) {
    const Execution e =
        arbitre({"tournoi", "--parties", "1", "--jobs", "1", "--cadence", "1000000+1000000",
                 "--sortie", record(), faute("premier"), "ia_glouton"});
    ASSERT_EQ(e.statut, 0) << e.err;
    const std::vector<Partie> ps = parties();
    ASSERT_EQ(ps.size(), 2u);
    for (const Partie &p : ps) {
        EXPECT_EQ(p.forfait.couleur, VIDE) << p.forfait.mot() << " " << p.forfait.detail;
        EXPECT_EQ(getCoupsLegaux(rejouerEnregistrement(p)).nombre, 0);
    }
}

TEST_F(Tournoi, JournalDitSaPartieEtQuiParle) {
    const Execution e = arbitre({"tournoi", "--jobs", "1", "--parties", "1", "--plis", "2",
                                 "--sans-coup", "hasard", "--sortie", record(), "--journaux",
                                 dossier + "/j", faute("premier"), "ia_glouton"});
    ASSERT_EQ(e.statut, 0) << e.err;
    const Partie p = parties().at(0);
    ASSERT_EQ(p.ouverture.size(), 2u);
    const std::string nom = faute("premier");
    std::string fichier = nom;
    std::replace(fichier.begin(), fichier.end(), '/', '_');
    const std::string journal = lire(dossier + "/j/1-" + fichier + "-ia_glouton.log");
    const std::string entete =
        "Partie 1 du tournoi : jaune = " + nom + ", rouge = ia_glouton\n" +
        "Ouverture tirée par l'arbitre : " + std::to_string(p.ouverture[0].origine) + "-" +
        std::to_string(p.ouverture[0].destination) + " " + std::to_string(p.ouverture[1].origine) +
        "-" + std::to_string(p.ouverture[1].destination) + "\n" +
        "Chaque ligne d'un joueur commence par sa couleur (« jaune | », « rouge | »).\n\n";
    ASSERT_EQ(journal.rfind(entete, 0), 0u) << journal.substr(0, 400);
    // Then the players' lines, each marked, and how the game ended.
    std::istringstream lignes(journal.substr(entete.size()));
    std::string l, derniere;
    int rouges = 0;
    while (std::getline(lignes, l) && !l.empty()) {
        EXPECT_TRUE(l.rfind("jaune | ", 0) == 0 || l.rfind("rouge | ", 0) == 0) << l;
        rouges += l.rfind("rouge | ", 0) == 0;
    }
    EXPECT_GT(rouges, 0);
    std::getline(lignes, derniere);
    EXPECT_EQ(derniere, "Fin de la partie après " + std::to_string(p.coups.size()) + " coups : " +
                            (p.resultat == VIDE
                                 ? std::string("partie nulle")
                                 : std::string("vainqueur ") + nomCouleur(uint8_t(p.resultat)) +
                                       " (" + p.nom(uint8_t(p.resultat)) + ")"));
}

TEST_F(Tournoi, JournalImpossibleSignaleEtRienNeFuit) {
    // A log that cannot be opened (its folder is a file) stops the tournament with a message;
    // the players' output never reaches the terminal instead, and no game is recorded without it.
    const std::string pasUnDossier = dossier + "/journaux";
    std::ofstream(pasUnDossier) << "";
    const Execution e = arbitre({"tournoi", "--jobs", "1", "--parties", "1", "--sortie", record(),
                                 "--journaux", pasUnDossier, "ia_glouton", "ia_discret"});
    EXPECT_EQ(e.statut, 1);
    // The system's words in the referee's language, as it says them once its messages are.
    langue::choisirLangue();
    EXPECT_EQ(e.err, "\narbitre : " + pasUnDossier +
                         "/1-ia_glouton-ia_discret.log : " + strerror(ENOTDIR) + "\n");
    EXPECT_EQ(e.out.rfind("Tournoi : 2 joueurs, 2 parties ; 1 à la fois.\n\n", 0), 0u) << e.out;
    EXPECT_EQ(e.out.find("Je suis"), std::string::npos);
    EXPECT_TRUE(cles(record()).empty());
}

} // namespace
