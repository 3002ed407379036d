// What a tournament across machines leans on: each machine checks its players before it plays a
// share (tournoi --verifier), and the merge of the shares says which are missing or cut short.
#include "arbitre_essai.h"

#include <climits>

namespace {

using namespace essais;

// The buffer is zeroed and one byte longer than the size given to gethostname, so the name ends in
// a null byte even if the system cuts it short.
std::string machine() {
    char nom[HOST_NAME_MAX + 1] = {};
    gethostname(nom, sizeof nom - 1);
    return nom;
}

class Grappe : public Arbitre {
  protected:
    // The record file without its settings line: classement then gives the standings alone.
    std::string sansReglages(const std::vector<std::string> &fichiers) {
        // Each call rewrites this same file, so a path returned earlier then shows the newest
        // contents.
        const std::string seules = dossier + "/seules.jsonl";
        std::string texte;
        for (const std::string &f : fichiers) {
            const std::string t = lire(f);
            // Drops everything up to and including the first newline. A text with no newline is
            // kept whole, since npos + 1 wraps to 0.
            texte += t.substr(t.find('\n') + 1);
        }
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // the path goes to another process.
        std::ofstream(seules) << texte;
        return seules;
    }
};

TEST_F(Grappe, VerifierDitChaqueJoueurEtNeJoueRien) {
    const Execution e = arbitre({"tournoi", "--verifier", "--sortie", record(), "ia_glouton",
                                 "ia_discret", "--parties", "3"});
    EXPECT_EQ(e.statut, 0) << e.err;
    EXPECT_EQ(e.out, "ia_glouton : prêt (" BIN "/ia_glouton)\n"
                     "ia_discret : prêt (" BIN "/ia_discret)\n"
                     "Tous les joueurs sont prêts sur " +
                         machine() + ".\n");
    EXPECT_EQ(e.err, "");
    EXPECT_NE(access(record().c_str(), F_OK), 0); // no record written
}

TEST_F(Grappe, VerifierNommeCeQuiNeVaPas) {
    const std::string absent = dossier + "/absent";
    // One sound player comes first, then three that fail in different ways: the exact output below
    // shows that a failure does not stop the checks after it.
    const Execution e = arbitre({"tournoi", "--verifier", "--sortie", record(), "ia_glouton",
                                 absent, pair("ferme"), pair("mauvais_salut")});
    EXPECT_EQ(e.statut, 1);
    EXPECT_EQ(e.out,
              "ia_glouton : prêt (" BIN "/ia_glouton)\n" + absent + " : introuvable (" + absent +
                  " n'est pas un programme)\n" + pair("ferme") +
                  " : ne salue pas : connexion perdue (terminé avec le code 0) "
                  "(connexion)\n" +
                  pair("mauvais_salut") +
                  " : ne salue pas : type de trame inattendu à l'accueil (COUP) (protocole)\n");
    // The summary names only the players that failed, in command-line order, and goes to standard
    // error while the line for each player stays on standard output.
    EXPECT_EQ(e.err, "arbitre : joueurs pas prêts sur " + machine() + " : " + absent + ", " +
                         pair("ferme") + ", " + pair("mauvais_salut") + "\n");
    EXPECT_NE(access(record().c_str(), F_OK), 0);
}

TEST_F(Grappe, ClassementDitLesTranchesAbsentesOuIncompletes) {
    // The list ends with --tranche so that the lambda can append the share as its value. Each call
    // works on a copy, which leaves this list unchanged.
    const std::vector<std::string> args = {"tournoi", "--parties",  "4",          "--jobs",
                                           "2",       "ia_glouton", "ia_discret", "--tranche"};
    // A failed ASSERT here returns from the lambda only: the test itself would go on.
    auto tranche = [&](const std::string &part, const std::string &fichier) {
        std::vector<std::string> a = args;
        a.insert(a.end(), {part, "--sortie", fichier});
        ASSERT_EQ(arbitre(a).statut, 0);
    };
    // 8 games in three shares: 3, 3 and 2.
    const std::string t1 = dossier + "/t1.jsonl", t2 = dossier + "/t2.jsonl";
    tranche("1/3", t1);
    tranche("2/3", t2);
    // Share 2 cut short after its first game, as a killed job leaves it.
    const std::string texte = lire(t2);
    // The inner find gives the end of the settings line, the outer one the end of the first game;
    // the + 1 keeps that newline in the part written back.
    const size_t deux = texte.find('\n', texte.find('\n') + 1) + 1;
    std::ofstream(t2, std::ios::trunc) << texte.substr(0, deux);
    // The reference is taken after the cut, so it ranks the same games as the call below: three
    // from share 1 and one from share 2.
    const std::string attendu = arbitre({"classement", sansReglages({t1, t2})}).out;

    Execution e = arbitre({"classement", t1, t2});
    EXPECT_EQ(e.statut, 0);
    EXPECT_EQ(e.out, attendu); // the standings of what there is
    // Share 3 has no file, yet its size is known: 8 - 3 - 3 = 2 games. The total is 3 + 1 = 4 of
    // 8.
    EXPECT_EQ(e.err, "arbitre : tranche 2/3 : 1 partie sur 3\n"
                     "arbitre : tranche 3/3 absente (2 parties)\n"
                     "arbitre : classement partiel : 4 parties du tournoi sur 8\n");

    // A share given twice counts twice: said.
    e = arbitre({"classement", t1, t1});
    EXPECT_EQ(e.statut, 0);
    // The partial total counts the repeated share once, 3 games and not 6, although the standings
    // count its games twice.
    EXPECT_EQ(e.err, "arbitre : attention : tranche 1/3 dans plusieurs fichiers (" + t1 + ", " +
                         t1 +
                         ") : ses parties comptent autant de fois\n"
                         "arbitre : tranche 2/3 absente (3 parties)\n"
                         "arbitre : tranche 3/3 absente (2 parties)\n"
                         "arbitre : classement partiel : 3 parties du tournoi sur 8\n");

    // A whole tournament's file, stopped early.
    const std::string tout = dossier + "/tout.jsonl";
    std::vector<std::string> a = {"tournoi",    "--parties",  "4",        "--jobs", "2",
                                  "ia_glouton", "ia_discret", "--sortie", tout};
    ASSERT_EQ(arbitre(a).statut, 0);
    const std::string t = lire(tout);
    size_t fin = 0;
    // Each pass moves fin just past the next newline, so after six it is the length of the first
    // six lines. The file must hold at least that many: a failed find would wrap fin back to 0.
    for (int k = 0; k < 6; ++k) fin = t.find('\n', fin) + 1; // settings and five games
    std::ofstream(tout, std::ios::trunc) << t.substr(0, fin);
    e = arbitre({"classement", tout});
    EXPECT_EQ(e.statut, 0);
    // Played without --tranche, the file is reported as a tournament, with no share number.
    EXPECT_EQ(e.err, "arbitre : tournoi : 5 parties sur 8\n"
                     "arbitre : classement partiel : 5 parties du tournoi sur 8\n");
}

TEST_F(Grappe, ClassementDeDecoupagesDifferents) {
    const std::string a = dossier + "/a.jsonl", b = dossier + "/b.jsonl";
    // The first element spells out std::pair to give the list its type; the second can then be a
    // plain braced pair.
    for (const auto &[fichier, part] : {std::pair{a, "1/2"}, {b, "2/3"}})
        ASSERT_EQ(arbitre({"tournoi", "--parties", "1", "--jobs", "1", "--tranche", part,
                           "--sortie", fichier, "ia_glouton", "ia_discret"})
                      .statut,
                  0);
    const Execution e = arbitre({"classement", a, b});
    EXPECT_EQ(e.statut, 0);
    // With shares cut in 2 and in 3, the warning replaces the missing-share and partial-total
    // lines, and the status stays 0.
    EXPECT_EQ(e.err, "arbitre : attention : tranches de découpages différents (1/2 dans " + a +
                         ", 2/3 dans " + b + ") : ce qui manque n'est pas compté\n");
}

} // namespace
