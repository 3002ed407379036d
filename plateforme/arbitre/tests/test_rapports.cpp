// What the referee reports besides the games: the standings while a tournament runs, the CSV
// tables where they are asked for (and never over a record file), the programs' versions, and
// the date and event that every record carries.
#include "arbitre_essai.h"
#include "commun/horodatage.h"
#include "rapports/classement.h"
#include "rapports/incidents.h"

#include <nlohmann/json.hpp>

namespace {

using namespace essais;
using nlohmann::json;

// What one of the standings' writers writes for these games.
std::string ecrit(void (*ecrire)(FILE *, const std::vector<Partie> &),
                  const std::vector<Partie> &parties) {
    FILE *f = tmpfile();
    ecrire(f, parties);
    std::string s(size_t(ftell(f)), '\0');
    rewind(f);
    EXPECT_EQ(fread(s.data(), 1, s.size(), f), s.size());
    fclose(f);
    return s;
}

// The output without the time left that ends each game's line (" ; reste 1:23"), and how many
// lines had it.
std::string sansResteEstime(const std::string &sortie, int &restes) {
    const std::string marque = " ; reste ";
    std::string r;
    size_t i = 0;
    for (size_t k; (k = sortie.find(marque, i)) != std::string::npos;) {
        const size_t chiffres = k + marque.size();
        const size_t fin = sortie.find_first_not_of("0123456789:h", chiffres);
        if (fin != std::string::npos && fin > chiffres && sortie[fin] == '\n') {
            r += sortie.substr(i, k - i);
            i = fin;
            ++restes;
        } else {
            r += sortie.substr(i, chiffres - i);
            i = chiffres;
        }
    }
    return r + sortie.substr(i);
}

class Rapports : public Arbitre {
  protected:
    std::string a, b; // two players that play the first move of their list

    void SetUp() override {
        Arbitre::SetUp();
        a = faute("premier");
        b = dossier + "/premier_bis";
        ASSERT_EQ(symlink(a.c_str(), b.c_str()), 0);
    }

    // Two players, two openings each played in both colours: four games. Without opening moves
    // (--plis 0) every game starts from the start position: the two openings are one.
    std::vector<std::string> tournoi(std::vector<std::string> plus = {}) const {
        std::vector<std::string> args = {"tournoi", "--parties", "2",        "--plis", "0",
                                         "--jobs",  "1",         "--sortie", record()};
        args.insert(args.end(), plus.begin(), plus.end());
        args.insert(args.end(), {a, b});
        return args;
    }

    // The line a tournament prints for its k-th finished game, when not on a terminal.
    static std::string ligneDePartie(int k, int total, const Partie &p) {
        return "Partie " + std::to_string(k) + "/" + std::to_string(total) + " : " + p.jaune +
               " (jaune) - " + p.rouge + " (rouge) : " +
               (p.resultat == JAUNE   ? "1-0"
                : p.resultat == ROUGE ? "0-1"
                                      : "1/2-1/2") +
               "\n";
    }
};

TEST(Versions, ArbitreEtJoueur) {
    const struct {
        std::string programme, attendu;
    } cas[] = {
        {ARBITRE, "arbitre (vaskor) " VASKOR_VERSION "\n"},
        {std::string(BIN) + "/ia_glouton", "ia_glouton (vaskor) " VASKOR_VERSION "\n"},
        {std::string(BIN) + "/humain", "humain (vaskor) " VASKOR_VERSION "\n"},
    };
#if defined(__SANITIZE_ADDRESS__)
    // The players carry the host's positionInitiale, which takes the place of the library's by
    // design (see arbitre_essai.h).
    setenv("ASAN_OPTIONS", "detect_odr_violation=0:handle_segv=0", 0);
#endif
    char modele[] = "/tmp/test_version.XXXXXX";
    const std::string dossier = mkdtemp(modele);
    for (const auto &c : cas) {
        const int statut = std::system(
            (c.programme + " --version >" + dossier + "/out 2>" + dossier + "/err </dev/null")
                .c_str());
        EXPECT_EQ(WEXITSTATUS(statut), 0) << c.programme;
        EXPECT_EQ(lire(dossier + "/out"), c.attendu);
        EXPECT_EQ(lire(dossier + "/err"), "");
    }
    std::system(("rm -rf " + dossier).c_str());
}

// Every N finished games the standings so far, the same tables as at the end, between the games'
// lines; the end's standings take the place of a report after the last game.
TEST_F(Rapports, ClassementToutesLesNParties) {
    const Execution e = arbitre(tournoi({"--rapport", "2", "--evenement", "Essai d'hiver"}));
    ASSERT_EQ(e.statut, 0) << e.err;
    const std::vector<Partie> ps = parties();
    ASSERT_EQ(ps.size(), 4u);
    const std::vector<Partie> deux(ps.begin(), ps.begin() + 2);
    const std::string attendu = "Tournoi : 2 joueurs, 4 parties ; 1 à la fois.\n" +
                                ligneDePartie(1, 4, ps[0]) + ligneDePartie(2, 4, ps[1]) + "\n" +
                                ecrit(ecrireClassement, deux) + ligneDePartie(3, 4, ps[2]) +
                                ligneDePartie(4, 4, ps[3]) + "\n" + ecrit(ecrireClassement, ps);
    // Each game's line ends with the time the rest should take, which the test cannot know.
    int restes = 0;
    EXPECT_EQ(sansResteEstime(e.out, restes), attendu);
    EXPECT_EQ(restes, 4);
    EXPECT_EQ(e.err, "");
    // The four games are two pairs on the one (empty) opening; each player scores one point in
    // each pair, whatever the result, as both play the same moves in either colour.
    EXPECT_NE(e.out.find("       2  0    0  2    0  0\n"), std::string::npos) << e.out;

    // Every game carries the event, and so does the tournament's settings line.
    for (const Partie &p : ps) EXPECT_EQ(p.evenement, "Essai d'hiver");
    Registre r;
    ASSERT_FALSE(lireRegistre(record(), r));
    EXPECT_EQ(r.reglages.evenement, "Essai d'hiver");
}

// The moves the referee drew at random for a player whose answers were all refused, and the
// forfeits, are counted for each player: on each game's line, in the standings, on the SPRT lines.
TEST_F(Rapports, CoupsAuHasardEtForfaitsComptesParJoueur) {
    const std::string muet = faute("sans_coup");
    Execution e = arbitre(
        {"tournoi", "--parties", "1", "--plis", "0", "--jobs", "1", "--sortie", record(), muet, a});
    ASSERT_EQ(e.statut, 0) << e.err;
    std::vector<Partie> ps = parties();
    ASSERT_EQ(ps.size(), 2u);
    int total = 0;
    for (const Partie &p : ps) {
        const uint8_t c = p.jaune == muet ? JAUNE : ROUGE;
        const auto n = std::count_if(p.coups.begin(), p.coups.end(),
                                     [](const CoupJoue &k) { return k.hasard; });
        ASSERT_GT(n, 1);
        total += int(n);
        EXPECT_NE(e.out.find(std::string(p.jaune) + " (jaune) - " + p.rouge + " (rouge) : " +
                             (p.resultat == JAUNE   ? "1-0"
                              : p.resultat == ROUGE ? "0-1"
                                                    : "1/2-1/2") +
                             " (" + std::to_string(n) + " coups au hasard pour " +
                             (c == JAUNE ? "jaune" : "rouge") + ") ; reste "),
                  std::string::npos)
            << e.out;
    }
    const std::string csv = ecrit(ecrireClassementCsv, ps);
    EXPECT_NE(csv.find("," + muet + ","), std::string::npos);
    EXPECT_NE(csv.find(",0,0,0,0," + std::to_string(total) + ","), std::string::npos) << csv;

    // The SPRT's lines say it for each player that had any: here the one that never moves.
    std::remove(record().c_str());
    e = arbitre({"sprt", muet, a, "--elo0", "0", "--elo1", "50", "--parties", "1", "--jobs", "1",
                 "--sortie", record()});
    ASSERT_EQ(e.statut, 0) << e.err;
    ps = parties();
    total = 0;
    for (const Partie &p : ps)
        total += int(std::count_if(p.coups.begin(), p.coups.end(),
                                   [](const CoupJoue &k) { return k.hasard; }));
    EXPECT_NE(e.out.find(" ; " + muet + " : " + std::to_string(total) + " coups au hasard\n"),
              std::string::npos)
        << e.out;
    EXPECT_EQ(e.out.find(" ; " + a + " : "), std::string::npos) << e.out;
}

TEST(Incidents, EnMots) {
    const struct {
        Incidents incidents;
        const char *mots;
    } cas[] = {
        {{}, ""},
        {{{1, 0, 0, 0}, 0}, "1 forfait (temps)"},
        {{{1, 0, 1, 0}, 1}, "2 forfaits (temps 1, refus 1), 1 coup au hasard"},
        {{{0, 0, 0, 3}, 0}, "3 forfaits (autres 3)"},
        {{{0, 0, 0, 0}, 7}, "7 coups au hasard"},
    };
    for (const auto &c : cas) EXPECT_EQ(incidentsEnMots(c.incidents), c.mots);
}

// The CSV tables go to their files, byte for byte what the standings' writers give; alone, a
// table goes to standard output, which then carries nothing else. The CSV options are not part
// of the tournament's settings: the same tournament resumes with any of them.
TEST_F(Rapports, CsvDuTournoi) {
    const std::string csv = dossier + "/classement.csv", matrice = dossier + "/matrice.csv";
    Execution e = arbitre(tournoi({"--csv=" + csv, "--csv-matrice=" + matrice}));
    ASSERT_EQ(e.statut, 0) << e.err;
    const std::vector<Partie> ps = parties();
    ASSERT_EQ(ps.size(), 4u);
    EXPECT_EQ(lire(csv), ecrit(ecrireClassementCsv, ps));
    EXPECT_EQ(lire(matrice), ecrit(ecrireMatriceCsv, ps));
    const std::string texte = ecrit(ecrireClassement, ps);
    ASSERT_GE(e.out.size(), texte.size());
    EXPECT_EQ(e.out.substr(e.out.size() - texte.size()), texte);

    const std::string reprise = "Tournoi : 2 joueurs, 4 parties, dont 4 déjà jouées dans " +
                                record() + " ; 1 à la fois.\n\n";
    const struct {
        std::vector<std::string> options;
        std::string out;
    } cas[] = {
        {{"--csv"}, ecrit(ecrireClassementCsv, ps)},
        {{"--csv-matrice"}, ecrit(ecrireMatriceCsv, ps)},
        {{"--csv", "--csv-matrice"},
         ecrit(ecrireClassementCsv, ps) + "\n" + ecrit(ecrireMatriceCsv, ps)},
        {{"--csv=-", "--csv-matrice=" + matrice}, ecrit(ecrireClassementCsv, ps)},
    };
    for (const auto &c : cas) {
        e = arbitre(tournoi(c.options));
        EXPECT_EQ(e.statut, 0) << c.options[0];
        EXPECT_EQ(e.out, c.out) << c.options[0];
        EXPECT_EQ(e.err, reprise) << c.options[0];
    }
}

// A CSV output that would erase a record file, two tables in one file, or a folder that is not
// there: refused before anything is read, played or written, for a tournament as for the
// standings of files.
TEST_F(Rapports, SortiesCsvRefusees) {
    ASSERT_EQ(arbitre(tournoi()).statut, 0);
    const std::string avant = lire(record());
    const std::string csv = dossier + "/t.csv", absent = dossier + "/absent/t.csv";
    const struct {
        std::vector<std::string> options;
        std::string err;
    } cas[] = {
        {{"--csv=" + record()},
         record() + " (--csv) est un fichier de parties : le CSV "
                    "l'effacerait"},
        {{"--csv-matrice=" + dossier + "/../" + dossier.substr(5) + "/parties.jsonl"},
         dossier + "/../" + dossier.substr(5) +
             "/parties.jsonl (--csv-matrice) est un fichier de parties : le CSV l'effacerait"},
        {{"--csv=" + csv, "--csv-matrice=" + csv},
         "--csv et --csv-matrice nomment le même fichier (" + csv + ")"},
        {{"--csv=" + absent}, absent + " (--csv) : No such file or directory"},
        {{"--csv-matrice=" + dossier}, dossier + " (--csv-matrice) : Is a directory"},
    };
    for (const auto &c : cas)
        for (const std::vector<std::string> &commande :
             {tournoi(c.options), [&] {
                  std::vector<std::string> v = {"classement", record()};
                  v.insert(v.end(), c.options.begin(), c.options.end());
                  return v;
              }()}) {
            const Execution e = arbitre(commande);
            EXPECT_EQ(e.statut, 2) << commande[0];
            EXPECT_EQ(e.out, "") << commande[0];
            EXPECT_EQ(e.err, "arbitre : " + c.err + "\n") << commande[0];
            EXPECT_EQ(lire(record()), avant);
            EXPECT_NE(access(csv.c_str(), F_OK), 0);
        }
}

// A test inside a gauntlet gives no standings to report or write.
TEST_F(Rapports, PasDeClassementPourUnTest) {
    for (const char *option : {"--csv", "--csv-matrice=m.csv", "--rapport=2"}) {
        const Execution e =
            arbitre({"tournoi", "--gauntlet", a, b, "--elo0", "0", "--elo1", "5", option});
        EXPECT_EQ(e.statut, 2) << option;
        EXPECT_EQ(e.out, "");
        EXPECT_EQ(e.err, "arbitre : --csv, --csv-matrice et --rapport donnent un classement : un "
                         "test (--elo0, --elo1) n'en fait pas\n");
    }
}

// A game's record keeps the event it was played for and when it started; the replay shows both
// above the game, and a record written before they existed replays without them.
TEST_F(Rapports, EvenementEtDateDeLaPartieRejoues) {
    const std::string avant = horodatage();
    ASSERT_EQ(arbitre({"--partie", record(), "--evenement", "Coupe \x1b[31m", a, b}).statut, 0);
    const std::string apres = horodatage();
    const Partie p = parties().at(0);
    EXPECT_EQ(p.evenement, "Coupe \x1b[31m");
    EXPECT_TRUE(horodatageValide(p.date)) << p.date;
    EXPECT_LE(avant, p.date); // ISO 8601 in UTC sorts as time does
    EXPECT_LE(p.date, apres);

    const std::string partie = "Partie : jaune = " + a + ", rouge = " + b + "\n";
    Execution e = arbitre({"rejouer", record()});
    ASSERT_EQ(e.statut, 0) << e.err;
    EXPECT_EQ(e.out.substr(0, e.out.find(partie) + partie.size()),
              "Rejeu de la partie 1 de " + record() +
                  "\nÉvénement : Coupe \\x1b[31m\nDate : " + p.date + "\n" + partie);

    json ancien = json::parse(lire(record()));
    ancien.erase("date");
    ancien.erase("evenement");
    std::ofstream(record()) << ancien.dump() << "\n";
    EXPECT_EQ(parties().at(0).date, "");
    e = arbitre({"rejouer", record()});
    ASSERT_EQ(e.statut, 0) << e.err;
    EXPECT_EQ(e.out.rfind("Rejeu de la partie 1 de " + record() + "\n" + partie, 0), 0u)
        << e.out.substr(0, 300);
}

// Both read back as written, an event that is not UTF-8 as its bytes; a line without them reads
// as before.
TEST(Enregistrements, DateEtEvenementRelus) {
    Partie p;
    p.jaune = "a";
    p.rouge = "b";
    for (const auto &[date, evenement] : {std::pair<std::string, std::string>{"", ""},
                                          {"2026-12-16T22:40:05Z", "Coupe d'hiver"},
                                          {"2000-02-29T23:59:59Z", "o\xff"
                                                                   "ctets"}}) {
        p.date = date;
        p.evenement = evenement;
        const std::string ligne = versJson(p);
        EXPECT_EQ(ligne.find("\"date\"") != std::string::npos, !date.empty()) << ligne;
        EXPECT_EQ(ligne.find("\"evenement\"") != std::string::npos, !evenement.empty()) << ligne;
        Partie relue;
        ASSERT_FALSE(depuisJson(ligne, relue)) << ligne;
        EXPECT_EQ(relue.date, date);
        EXPECT_EQ(relue.evenement, evenement);
    }
}

TEST(Enregistrements, Horodatage) {
    EXPECT_EQ(horodatage(0), "1970-01-01T00:00:00Z");
    EXPECT_EQ(horodatage(1797460805), "2026-12-16T22:40:05Z");
    const struct {
        const char *texte;
        bool valide;
    } cas[] = {
        {"2026-12-16T22:40:05Z", true},
        {"2024-02-29T00:00:00Z", true},
        {"2000-02-29T23:59:59Z", true},
        {"1900-02-29T12:00:00Z", false},
        {"2023-02-29T12:00:00Z", false},
        {"2026-04-31T12:00:00Z", false},
        {"2026-13-01T12:00:00Z", false},
        {"2026-00-10T12:00:00Z", false},
        {"2026-12-00T12:00:00Z", false},
        {"2026-12-16T24:00:00Z", false},
        {"2026-12-16T22:60:00Z", false},
        {"2026-12-16T22:40:60Z", false},
        {"2026-12-16 22:40:05Z", false},
        {"2026-12-16T22:40:05", false},
        {"2026-12-16T22:40:05+01:00", false},
        {"2026-1a-16T22:40:05Z", false},
        {"", false},
    };
    for (const auto &c : cas) EXPECT_EQ(horodatageValide(c.texte), c.valide) << c.texte;
}

} // namespace
