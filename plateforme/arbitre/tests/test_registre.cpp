// Record files that can be trusted: a file belongs to one tournament and one referee, holds whole
// records only, and every reader refuses what is damaged, deep, huge or inconsistent, with a short
// message; options that would lift a limit are refused.
#include "arbitre_essai.h"

#include "commun/fichiers.h"
#include "commun/processus.h"
#include "partie/affichage.h"
#include "partie/ouvertures.h"
#include "sieges/mot_couleur.h"

#include <nlohmann/json.hpp>
#include <sys/stat.h>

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
    for (const Partie &p : parties()) EXPECT_EQ(p.forfait.mot(), "temps");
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

// A record's details and reasons are shown in French as the game wrote them, through the
// catalogue; a text the game does not write (a program's words, a number written otherwise, a
// fault without its frame) is shown as it is.
TEST(MotsDuRegistre, MontresCommeEcrits) {
    for (const std::string &mot :
         {stocke::reponsesRefusees(1), stocke::reponsesRefusees(3), stocke::indiceHorsListe(7, 6),
          stocke::indiceHorsListe(-5, 41), std::string(stocke::PENDULE_EPUISEE),
          std::string(stocke::AUCUN_COUP_CHOISI), std::string("type de trame inattendu (FIN)"),
          std::string("taille de trame invalide (COUP)"), std::string("03 réponses refusées"),
          std::string(" 3 réponses refusées"),
          std::string("indice 99999999999 hors de la liste (0 à 5)"),
          std::string("indice 7 hors de la liste (0 à 5) "), std::string("type de trame inattendu"),
          std::string("connexion perdue (terminé avec le code 0)"), std::string()})
        EXPECT_EQ(motifAffiche(mot), mot);
    EXPECT_STREQ(motCouleur(JAUNE), "jaune");
    EXPECT_STREQ(motCouleur(ROUGE), "rouge");
}

extern "C" int _nl_msg_cat_cntr; // glibc: bumped, it makes gettext read LANGUAGE again

// How a program ended, as the seats write it into a record, read in English: its parts
// translated, the program's own last line kept; anything else shown as it is.
TEST(MotsDuRegistre, FinsDeProgrammeLuesEnAnglais) {
    setenv("LANGUAGE", "en", 1);
    ++_nl_msg_cat_cntr;
    const std::pair<std::string, std::string> cas[] = {
        {"connexion perdue (tué par le signal 11 (Segmentation fault))",
         "connection lost (killed by signal 11 (Segmentation fault))"},
        {"connexion perdue à l'accueil (terminé avec le code 3) : Error: x (y)",
         "connection lost at the greeting (exited with code 3): Error: x (y)"},
        {"connexion perdue (le joueur a fermé sa connexion)",
         "connection lost (the player closed its connection)"},
        {"temps de processeur dépassé (tué par le signal 24)",
         "processor time exceeded (killed by signal 24)"},
        {"mémoire dépassée (limite de 256 Mio)", "memory exceeded (limit of 256 MiB)"},
        {"pas de salut dans le temps permis", "no greeting in the time allowed"},
        {"connexion perdue (tué par le signal 11 (Segmentation fault)",
         "connexion perdue (tué par le signal 11 (Segmentation fault)"},
        {"connexion perdue (autre chose)", "connexion perdue (autre chose)"},
        {"connexion perdue (terminé avec le code 1)x",
         "connexion perdue (terminé avec le code 1)x"},
        {"mémoire dépassée (limite de 256 Mio) !", "mémoire dépassée (limite de 256 Mio) !"},
    };
    for (const auto &[stocke, lu] : cas) EXPECT_EQ(motifAffiche(stocke), lu) << stocke;
    setenv("LANGUAGE", "fr", 1);
    ++_nl_msg_cat_cntr;
    for (const auto &[stocke, lu] : cas) EXPECT_EQ(motifAffiche(stocke), stocke);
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

// A whole file written takes the place of a regular file, keeping its mode; a device is written
// through and stays a device (the referee often runs as root: /dev/null must never become a file).
TEST_F(Registres, UnFichierEntierRemplaceUnFichierPasUnPeripherique) {
    const std::string f = fichierSortie();
    ASSERT_FALSE(remplacerFichier(f, "un\n"));
    ASSERT_EQ(chmod(f.c_str(), 0600), 0);
    ASSERT_FALSE(remplacerFichier(f, "deux\n"));
    struct stat s;
    ASSERT_EQ(stat(f.c_str(), &s), 0);
    EXPECT_EQ(s.st_mode & 07777, 0600u);
    EXPECT_EQ(lire(f), "deux\n");
    EXPECT_FALSE(remplacerFichier("/dev/null", "rien\n"));
    ASSERT_EQ(stat("/dev/null", &s), 0);
    EXPECT_TRUE(S_ISCHR(s.st_mode));
    EXPECT_EQ(remplacerFichier("/dev/full", "rien").raison,
              "/dev/full : " + std::string(strerror(ENOSPC)));
    EXPECT_EQ(remplacerFichier(dossier + "/absent/f", "x").raison,
              dossier + "/absent/f : " + std::string(strerror(ENOENT)));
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

TEST_F(Registres, LignesEndommageesRefuseesEtRepriseSansAjout) {
    ASSERT_EQ(arbitre(tournoi()).statut, 0);
    const std::string bon = lire(record());
    const size_t apres = bon.find('\n') + 1;
    const std::string partie = bon.substr(apres, bon.find('\n', apres) - apres);
    const std::string x = std::to_string(bon.size()), f = record();
    const std::string couper = "rien n'est lisible de l'octet " + x + " à la fin du fichier";
    const std::string nuls = " (des octets nuls, comme en laisse un arrêt brutal de la machine)";
    const std::string truncate =
        " : coupez le fichier à cet octet avec « truncate -s " + x + " " + f + " », puis relancez";
    const std::string tr = "un enregistrement ne contient jamais d'octet nul : retirez-les avec « "
                           "tr -d '\\000' < " +
                           f + " > " + f + ".repare », vérifiez " + f +
                           ".repare, mettez-le à la place de " + f + ", puis relancez";
    const std::string nul = "ligne endommagée : elle commence par un octet nul au lieu de « { » ; ";
    struct Cas {
        std::string contenu, reprise, lecture; // the resume's message, and the readers'
    } cas[] = {
        // What a crash of the machine leaves: NUL bytes at the end.
        {bon + std::string(4096, '\0'),
         "ligne 4 : la dernière ligne n'a pas de fin de ligne : rien n'est ajouté après elle ; " +
             couper + nuls + truncate,
         "ligne 4 : " + nul + couper + nuls + truncate},
        // ... and a game appended after them by an older referee.
        {bon + std::string(100, '\0') + partie + "\n", "ligne 4 : " + nul + tr,
         "ligne 4 : " + nul + tr},
        {std::string(1, '\0') + bon, "ligne 1 : " + nul + tr, "ligne 1 : " + nul + tr},
        {bon + "  x\n" + partie + "\n",
         "ligne 4 : ligne endommagée : elle commence par « x » au lieu de « { » ; corrigez ou "
         "retirez cette ligne, puis relancez",
         "ligne 4 : ligne endommagée : elle commence par « x » au lieu de « { » ; corrigez ou "
         "retirez cette ligne, puis relancez"},
        // A record cut short.
        {bon + partie.substr(0, 100),
         "ligne 4 : la dernière ligne n'a pas de fin de ligne : rien n'est ajouté après elle ; " +
             couper + truncate,
         "ligne 4 : enregistrement inachevé à la fin du fichier (JSON inachevé (la ligne "
         "s'arrête au milieu)) ; " +
             couper + truncate},
    };
    for (const Cas &c : cas) {
        std::ofstream(record(), std::ios::binary) << c.contenu;
        const Execution e = arbitre(tournoi());
        EXPECT_EQ(e.statut, 1);
        EXPECT_EQ(e.err, "arbitre : " + f + ", " + c.reprise + "\n");
        EXPECT_EQ(lire(record()), c.contenu);
        const Execution l = arbitre({"classement", record()});
        EXPECT_EQ(l.statut, 1);
        EXPECT_EQ(l.err, "arbitre : " + f + ", " + c.lecture + "\n");
    }
    // The repair said works: the file is cut where it was whole, and the resume finds its games.
    std::ofstream(record(), std::ios::binary) << bon + std::string(4096, '\0');
    ASSERT_EQ(std::system(("truncate -s " + x + " " + f).c_str()), 0);
    const Execution e = arbitre(tournoi());
    EXPECT_EQ(e.statut, 0) << e.err;
    EXPECT_NE(e.out.find("2 parties, dont 2 déjà jouées"), std::string::npos) << e.out;
    EXPECT_EQ(lire(record()), bon);
}

TEST_F(Registres, UnePartieAttendLeFichierEtSuitSaReecriture) {
    const std::vector<std::string> jouer = {"--partie", record(), faute("premier"),
                                            faute("premier")};
    ASSERT_EQ(arbitre(jouer).statut, 0);
    const std::string avant = lire(record());
    // Another referee holds the file (as arbitre analyser does while it rewrites it) and puts a
    // new file in its place: the game that ends meanwhile waits, then goes to the new file.
    Ecriture verrou;
    ASSERT_FALSE(ouvrirEcriture(record(), verrou));
    const pid_t p = demarrer(jouer);
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    EXPECT_EQ(waitpid(p, nullptr, WNOHANG), 0) << "the game did not wait for the file";
    std::ofstream(record() + ".neuf") << avant;
    ASSERT_EQ(rename((record() + ".neuf").c_str(), record().c_str()), 0);
    fermerEcriture(verrou);
    Execution e = attendre(p);
    EXPECT_EQ(e.statut, 0) << e.err;
    EXPECT_EQ(parties().size(), 2u);
    EXPECT_EQ(lire(record()).rfind(avant, 0), 0u);

    // Held for longer than the wait: a clear error, and the record is still given whole.
    ASSERT_FALSE(ouvrirEcriture(record(), verrou));
    e = arbitre(jouer);
    fermerEcriture(verrou);
    EXPECT_EQ(e.statut, 1);
    const std::string tete = "arbitre : la partie n'a pas pu être enregistrée : " + record() +
                             " est déjà utilisé par un autre arbitre\nLa voici, à ajouter à " +
                             record() + " en une ligne :\n";
    ASSERT_EQ(e.err.rfind(tete, 0), 0u) << e.err;
    Partie donnee;
    EXPECT_FALSE(depuisJson(e.err.substr(tete.size(), e.err.size() - tete.size() - 1), donnee));
    EXPECT_EQ(parties().size(), 2u);
}

// The record file's lock belongs to its Ecriture: it goes with a move, and is let go when the
// Ecriture ends or another is moved into it; another referee is refused while it is held.
TEST_F(Registres, LeVerrouSuitSonEcriture) {
    const std::string pris = record() + " est déjà utilisé par un autre arbitre";
    const auto ouvrable = [&] {
        Ecriture autre;
        const Erreur e = ouvrirEcriture(record(), autre, 0);
        EXPECT_TRUE(!e || e.raison == pris) << e.raison;
        return !e;
    };
    Ecriture gardee;
    {
        Ecriture premiere;
        ASSERT_FALSE(ouvrirEcriture(record(), premiere));
        gardee = std::move(premiere);
        EXPECT_EQ(premiere.fd, -1);
    }
    EXPECT_FALSE(ouvrable()) << "the lock was let go with the Ecriture moved from";
    ASSERT_FALSE(ecrireLigne(gardee, reglagesVersJson(Reglages{})));
    gardee = Ecriture{};
    EXPECT_TRUE(ouvrable());
    {
        Ecriture portee;
        ASSERT_FALSE(ouvrirEcriture(record(), portee));
        EXPECT_FALSE(ouvrable());
    }
    EXPECT_TRUE(ouvrable());
}

TEST_F(Registres, FichiersQuiNeSontPasDesFichiersRefusesAussitot) {
    const std::string tube = dossier + "/tube";
    ASSERT_EQ(mkfifo(tube.c_str(), 0644), 0);
    const std::string premier = faute("premier");
    struct Cas {
        std::vector<std::string> args;
        std::string fichier, quoi, avant;
    } cas[] = {
        {{"classement", "/dev/zero"}, "/dev/zero", "un périphérique", ""},
        {{"classement", tube}, tube, "un tube", ""},
        {{"rejouer", "/dev/zero"}, "/dev/zero", "un périphérique", ""},
        {{"rejouer", dossier}, dossier, "un dossier", ""},
        {{"tournoi", "--sortie", tube, "ia_glouton", "ia_discret"}, tube, "un tube", ""},
        {{"tournoi", "--ouvertures", "/dev/zero", "ia_glouton", "ia_discret"},
         "/dev/zero",
         "un périphérique",
         ""},
        {{"--partie", "/dev/zero", premier, premier},
         "/dev/zero",
         "un périphérique",
         "--partie : "},
        {{"ouvertures", "2", "1", "--sortie", tube}, tube, "un tube", ""},
    };
    for (const Cas &c : cas) {
        // Refused at once: a referee still reading after a few seconds gets SIGTERM, which
        // must end it.
        const pid_t p = demarrer(c.args);
        int statut = 0;
        pid_t fini = 0;
        for (int i = 0; i < 300 && (fini = waitpid(p, &statut, WNOHANG)) == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (fini != p) {
            ADD_FAILURE() << c.args[0] << ": still running";
            kill(p, SIGTERM);
            waitpid(p, &statut, 0);
        }
        EXPECT_TRUE(WIFEXITED(statut) && (WEXITSTATUS(statut) == 1 || WEXITSTATUS(statut) == 2))
            << c.args[0];
        EXPECT_EQ(lire(dossier + "/err"), "arbitre : " + c.avant + c.fichier +
                                              " n'est pas un fichier ordinaire (c'est " + c.quoi +
                                              ") : un fichier ordinaire est attendu\n")
            << c.args[0];
    }
}

TEST_F(Registres, NumerosDePartieHorsLimitesRefuses) {
    ASSERT_EQ(arbitre({"--partie", record(), faute("premier"), faute("premier")}).statut, 0);
    for (const char *commande : {"rejouer", "analyser"})
        for (const char *n : {"0", "00", "abc", "1e3", "99999999999999", "18446744073709551617"}) {
            const Execution e = arbitre({commande, record(), n});
            EXPECT_NE(e.statut, 0);
            EXPECT_EQ(e.out, "");
            EXPECT_EQ(e.err.rfind("N: le numéro de partie est un entier de 1 à 999999999, 1 pour "
                                  "la première partie du fichier (sans numéro : la dernière)\n",
                                  0),
                      0u)
                << commande << " " << n << ": " << e.err;
        }
    const Execution e = arbitre({"rejouer", record(), "2"});
    EXPECT_EQ(e.statut, 1);
    EXPECT_EQ(e.err, "arbitre : " + record() + " contient 1 partie(s), pas de partie 2\n");
}

// Each kind of forfeit is read from its word and written back with it; the empty word and words
// this referee does not know (a later referee's, a different case) are read as they always were
// and written back as they came.
TEST(Forfaits, MotsLusEtRecritsTelsQuels) {
    using G = GenreForfait;
    const struct {
        const char *mot;
        G genre;
    } cas[] = {
        {"refus", G::REFUS},         {"temps", G::TEMPS},           {"bloqué", G::BLOQUE},
        {"protocole", G::PROTOCOLE}, {"connexion", G::CONNEXION},   {"plantage", G::PLANTAGE},
        {"mémoire", G::MEMOIRE},     {"processeur", G::PROCESSEUR}, {"fichier", G::FICHIER},
        {"abandon", G::ABANDON},     {"lancement", G::LANCEMENT},   {"", G::AUCUN},
        {"processus", G::AUTRE},     {"Temps", G::AUTRE},           {"memoire", G::AUTRE},
    };
    Partie p;
    p.forfait = {ROUGE, G::TEMPS, "pendule épuisée", {}};
    json j = json::parse(versJson(p));
    for (const auto &c : cas) {
        if (c.genre != G::AUTRE) {
            EXPECT_EQ(motDuForfait(c.genre), c.mot);
        }
        j["forfait"]["genre"] = c.mot;
        Partie relue;
        ASSERT_FALSE(depuisJson(j.dump(), relue)) << c.mot;
        EXPECT_EQ(relue.forfait.genre, c.genre) << c.mot;
        EXPECT_EQ(relue.forfait.mot(), c.mot);
        EXPECT_EQ(json::parse(versJson(relue))["forfait"]["genre"], c.mot);
    }
}

// The readers stop on Ctrl-C or SIGTERM, whatever the file holds.
TEST(Lecture, UnSignalArreteLaLecture) {
    char modele[] = "/tmp/test_lecture.XXXXXX";
    const int fd = mkstemp(modele);
    ASSERT_GE(fd, 0);
    const std::string f = modele;
    const std::string blancs(1 << 20, '\n');
    ASSERT_EQ(write(fd, blancs.data(), blancs.size()), ssize_t(blancs.size()));
    close(fd);
    descripteurInterruption();
    raise(SIGTERM);
    Registre r;
    EXPECT_EQ(lireRegistre(f, r).raison, f + " : lecture interrompue");
    Suite s;
    EXPECT_EQ(lireSuite(f, s).raison, f + " : lecture interrompue");
    reprendreInterruption();
    EXPECT_FALSE(lireRegistre(f, r));
    unlink(f.c_str());
}

} // namespace
