// Record files that can be trusted: a file belongs to one tournament and one referee, holds whole
// records only, and every reader refuses what is damaged, deep, huge or inconsistent, with a short
// message; options that would lift a limit are refused.
#include "arbitre_essai.h"

#include <nlohmann/json.hpp>

namespace {

using namespace essais;
using nlohmann::json;

class Registres : public Arbitre {
  protected:
    std::vector<std::string> tournoi(std::vector<std::string> plus = {}) const {
        std::vector<std::string> a = {"tournoi",  "--parties", "1",          "--jobs",    "1",
                                      "--sortie", record(),    "ia_glouton", "ia_discret"};
        a.insert(a.end(), plus.begin(), plus.end());
        return a;
    }
};

TEST_F(Registres, UnAutreTournoiSurLeMemeFichierEstRefuse) {
    ASSERT_EQ(arbitre(tournoi()).statut, 0);
    const std::string avant = lire(record());
    struct Cas {
        std::vector<std::string> plus;
        std::string difference;
    } cas[] = {
        {{"--graine", "2"}, "graine : 2 ici, 1 dans le fichier"},
        {{"ia_paliers"},
         "joueurs : « ia_glouton ia_discret ia_paliers » ici, « ia_glouton ia_discret » dans le "
         "fichier"},
        {{"--gauntlet", "ia_glouton"}, "gauntlet : « ia_glouton » ici, aucun dans le fichier"},
        {{"--tranche", "1/2"}, "tranche : 1/2 ici, 1/1 dans le fichier"},
        {{"--evenement", "Coupe"}, "evenement : « Coupe » ici, aucun dans le fichier"},
        {{"--cadence", "2+0.1"},
         "temps : 0 ici, 30 dans le fichier, cadence : « 2+0.1 » ici, aucun dans le fichier"},
    };
    for (const Cas &c : cas) {
        const Execution e = arbitre(tournoi(c.plus));
        EXPECT_EQ(e.statut, 1);
        EXPECT_EQ(e.err, "arbitre : " + record() + " est le fichier d'un autre tournoi (" +
                             c.difference +
                             ") : relancez avec ses réglages, ou choisissez un autre --sortie\n");
        EXPECT_EQ(lire(record()), avant);
    }
    // The same settings resume it: nothing left to play.
    const Execution e = arbitre(tournoi());
    EXPECT_EQ(e.statut, 0);
    EXPECT_NE(e.out.find("2 parties, dont 2 déjà jouées"), std::string::npos) << e.out;
    EXPECT_EQ(lire(record()), avant);

    // A file of single games is no tournament's.
    const std::string seules = dossier + "/seules.jsonl";
    ASSERT_EQ(arbitre({"--partie", seules, faute("premier"), faute("premier")}).statut, 0);
    const Execution s = arbitre({"tournoi", "--sortie", seules, "ia_glouton", "ia_discret"});
    EXPECT_EQ(s.statut, 1);
    EXPECT_EQ(s.err, "arbitre : " + seules +
                         " ne dit pas de quel tournoi il est (pas de ligne de réglages) : "
                         "choisissez un autre --sortie\n");
}

TEST_F(Registres, DeuxArbitresSurUnFichier) {
    // The first one plays slowly (a silent player and a per-move limit); the second is refused.
    const pid_t premier = demarrer({"tournoi", "--parties", "3", "--jobs", "1", "--temps", "1",
                                    "--sortie", record(), faute("muet"), faute("premier")});
    for (int i = 0; i < 2000 && lire(fichierSortie()).find("Tournoi :") == std::string::npos; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    const std::string sortie = dossier + "/second.out";
    const int statut = std::system((std::string(ARBITRE) + " tournoi --parties 3 --jobs 1 " +
                                    "--temps 1 --sortie " + record() + " " + faute("muet") + " " +
                                    faute("premier") + " >/dev/null 2>" + sortie)
                                       .c_str());
    EXPECT_EQ(WEXITSTATUS(statut), 1);
    EXPECT_EQ(lire(sortie), "arbitre : " + record() + " est déjà utilisé par un autre arbitre\n");
    kill(premier, SIGINT);
    EXPECT_EQ(attendre(premier).statut, 128 + SIGINT);
    for (const Partie &p : parties()) EXPECT_EQ(p.forfait.genre, "temps");
}

TEST_F(Registres, DisquePleinPuisReprise) {
    // A small file system of its own, in a mount namespace of its own: where that cannot be made
    // (not root, no namespaces), the test says so and is skipped.
    if (std::system("unshare -m true 2>/dev/null") != 0)
        GTEST_SKIP() << "no mount namespace here: the full disk cannot be made";
    const std::string script =
        "set -u; d=" + dossier +
        "/petit; mkdir -p $d; mount -t tmpfs -o size=12k tmpfs $d || exit 77; " + ARBITRE +
        " tournoi --parties 4 --jobs 1 --sortie $d/t.jsonl ia_glouton ia_discret " + ">" + dossier +
        "/plein.out 2>" + dossier + "/plein.err; echo $? >" + dossier +
        "/plein.code; cp $d/t.jsonl " + dossier + "/plein.jsonl; mount -o remount,size=1m $d; " +
        ARBITRE + " tournoi --parties 4 --jobs 1 --sortie $d/t.jsonl ia_glouton ia_discret " + ">" +
        dossier + "/repris.out 2>&1; echo $? >" + dossier + "/repris.code; cp $d/t.jsonl " +
        dossier + "/repris.jsonl";
    const int statut = std::system(("unshare -m sh -c '" + script + "'").c_str());
    if (WEXITSTATUS(statut) == 77) GTEST_SKIP() << "tmpfs cannot be mounted here";
    EXPECT_EQ(lire(dossier + "/plein.code"), "1\n");
    const std::string err = lire(dossier + "/plein.err");
    EXPECT_NE(err.find(": No space left on device ; l'enregistrement incomplet a été retiré\n"),
              std::string::npos)
        << err;
    // Only whole records were left, and the next run played the rest.
    const std::string plein = lire(dossier + "/plein.jsonl");
    ASSERT_FALSE(plein.empty());
    EXPECT_EQ(plein.back(), '\n');
    std::vector<Partie> ps;
    EXPECT_FALSE(lireParties(dossier + "/plein.jsonl", ps));
    EXPECT_LT(ps.size(), 8u);
    EXPECT_EQ(lire(dossier + "/repris.code"), "0\n") << lire(dossier + "/repris.out");
    std::vector<Partie> toutes;
    EXPECT_FALSE(lireParties(dossier + "/repris.jsonl", toutes));
    EXPECT_EQ(toutes.size(), 8u);
}

TEST_F(Registres, LignesProfondesEnormesOuIncoherentesRefusees) {
    ASSERT_EQ(arbitre({"--partie", record(), faute("premier"), faute("premier")}).statut, 0);
    const json bon = json::parse(lire(record()));
    json contredit = bon;
    contredit["resultat"] = bon["resultat"] == "jaune" ? "rouge" : "jaune";
    json tricheur = bon;
    tricheur["score"]["jaunes"] = int(bon["score"]["jaunes"]) + 1;
    const std::string profond =
        "{\"version\":1,\"jaune\":" + std::string(70000, '[') + std::string(70000, ']') + "}";
    const std::string grandeValeur =
        bon.dump().replace(bon.dump().find("\"resultat\":\"") + 12, 0, std::string(3 << 20, 'x'));
    json longueValeur = bon;
    longueValeur["resultat"] = std::string(100000, 'y');
    json dateFausse = bon; // a day that no calendar has
    dateFausse["date"] = "2027-02-29T10:00:00Z";
    struct Cas {
        std::string ligne, raison;
    } cas[] = {
        {contredit.dump(), "partie incohérente : le résultat contredit la position finale"},
        {tricheur.dump(), "partie incohérente : le score ne correspond pas à la position finale"},
        {profond, "enregistrement invalide : valeurs trop imbriquées"},
        {grandeValeur, "ligne de plus de 1048576 octets"},
        {longueValeur.dump(),
         "enregistrement invalide : couleur inconnue : " + std::string(60, 'y') + "…"},
        {dateFausse.dump(), "enregistrement invalide : date invalide : 2027-02-29T10:00:00Z"},
    };
    for (const Cas &c : cas) {
        std::ofstream(record()) << c.ligne << "\n";
        for (std::vector<std::string> commande :
             {std::vector<std::string>{"classement", record()},
              {"rejouer", record()},
              {"rejouer", "--html", dossier + "/p.html", record()}}) {
            const Execution e = arbitre(commande);
            EXPECT_EQ(e.statut, 1) << commande[0];
            EXPECT_EQ(e.out, "");
            EXPECT_EQ(e.err, "arbitre : " + record() + ", ligne 1 : " + c.raison + "\n");
        }
    }
}

TEST_F(Registres, NomsGardesExactementEtMontresSansDanger) {
    // A player whose path is not UTF-8: its games are found again on resume.
    const std::string bizarre = dossier + "/jou\xff"
                                          "eur";
    ASSERT_EQ(symlink(faute("premier").c_str(), bizarre.c_str()), 0);
    const std::vector<std::string> args = {"tournoi", "--parties", "1",
                                           "--jobs",  "1",         "--sortie",
                                           record(),  bizarre,     faute("refus_puis_coup")};
    ASSERT_EQ(arbitre(args).statut, 0);
    const Execution e = arbitre(args);
    EXPECT_EQ(e.statut, 0);
    EXPECT_NE(e.out.find("2 parties, dont 2 déjà jouées"), std::string::npos) << e.out;
    EXPECT_EQ(parties().at(0).jaune == bizarre || parties().at(0).rouge == bizarre, true);
    // Names with terminal codes are shown escaped.
    json j = json::parse(lire(record()).substr(
        lire(record()).find('\n') + 1,
        lire(record()).find('\n', lire(record()).find('\n') + 1) - lire(record()).find('\n') - 1));
    j["jaune"] = "\x1b[2J\x1b[31mrouge";
    j["rouge"] = "autre";
    std::ofstream(record()) << j.dump() << "\n";
    for (const char *commande : {"classement", "rejouer"}) {
        const Execution c = arbitre({commande, record()});
        EXPECT_EQ(c.statut, 0) << c.err;
        EXPECT_EQ(c.out.find('\x1b'), std::string::npos) << commande;
        EXPECT_NE(c.out.find("\\x1b[2J\\x1b[31mrouge"), std::string::npos) << commande;
    }
}

TEST_F(Registres, LaPageNePrendPasLaPlaceDuFichier) {
    ASSERT_EQ(arbitre({"--partie", record(), faute("premier"), faute("premier")}).statut, 0);
    const std::string avant = lire(record());
    const Execution e = arbitre({"rejouer", "--html", record(), record()});
    EXPECT_EQ(e.statut, 1);
    EXPECT_EQ(e.err, "arbitre : " + record() +
                         " est le fichier de parties lu : la page irait à sa place\n");
    EXPECT_EQ(lire(record()), avant);
}

TEST_F(Registres, OptionsNonFiniesOuHorsLimitesRefusees) {
    const std::string premier = faute("premier");
    struct Cas {
        std::vector<std::string> args;
        std::string err;
    } cas[] = {
        {{"--temps", "nan", premier, premier}, "--temps: nombre fini attendu\n"},
        {{"--accueil", "nan", premier, premier}, "--accueil: nombre fini attendu\n"},
        {{"--graine", "-1", premier, premier},
         "--graine: entier de 0 à 18446744073709551615 attendu\n"},
        {{"tournoi", "--temps", "nan", "a", "b"}, "--temps: nombre fini attendu\n"},
        {{"tournoi", "--graine", "18446744073709551616", "a", "b"},
         "--graine: entier de 0 à 18446744073709551615 attendu\n"},
        {{"rejouer", "--pause", "nan", "f"}, "--pause: nombre fini attendu\n"},
    };
    for (const Cas &c : cas) {
        const Execution e = arbitre(c.args);
        EXPECT_NE(e.statut, 0);
        EXPECT_EQ(e.out, "");
        EXPECT_EQ(e.err.rfind(c.err, 0), 0u) << e.err;
    }
}

} // namespace
