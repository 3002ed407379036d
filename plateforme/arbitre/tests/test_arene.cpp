// The arena's loop: games imported exactly once whatever kills it, ratings equal to a fit from the
// records, players added and withdrawn from the command line; and the worker pool that runs
// without end.
#include "arbitre_essai.h"
#include "arene/base.h"
#include "arene/importation.h"
#include "arene/inscriptions.h"
#include "arene/notes.h"
#include "commun/programmes.h"
#include "langue.h"
#include "series/travailleurs.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <map>
#include <random>
#include <set>
#include <sys/mount.h>

using namespace essais;

namespace {

class Arene : public Arbitre {
  protected:
    std::string arene() const { return dossier + "/arene"; }
    std::string fichier() const { return arene() + "/parties.jsonl"; }

    long lignes() const {
        const std::string texte = lire(fichier());
        return std::count(texte.begin(), texte.end(), '\n');
    }

    void ajouter(const std::vector<std::string> &joueur) {
        std::vector<std::string> args = {"arene", arene(), "ajouter"};
        args.insert(args.end(), joueur.begin(), joueur.end());
        const Execution e = arbitre(args);
        ASSERT_EQ(e.statut, 0) << e.err;
    }

    int64_t compter(Base &base, const char *sql) {
        Requete r(base, sql);
        EXPECT_TRUE(r.ligne()) << r.erreur().raison;
        return r.entier(0);
    }
};

// A word of the referee's output: what follows `avant` up to the end of its line.
std::string apres(const std::string &texte, const std::string &avant) {
    const size_t debut = texte.find(avant);
    if (debut == std::string::npos) return "";
    const size_t fin = texte.find('\n', debut);
    return texte.substr(debut + avant.size(), fin - debut - avant.size());
}

TEST_F(Arene, TueeEnPleinJeuPuisRelanceeNePerdNiNeCompteAucunePartieDeuxFois) {
    for (const char *nom : {"glouton", "discret", "paliers", "empileur"})
        ajouter({nom, std::string("ia_") + nom});
    std::string python;
    const bool avecPython = !trouverProgramme("python3", python);
    const std::vector<std::string> args = {"arene", arene(), "--jobs", "2", "--plis", "2"};
    // Killed outright three times, each time a few games after the last: whole lines only, and
    // the database in step with them after every start. The first time, the organiser uploads a
    // Python player through the page.
    std::mt19937 alea(7);
    for (int fois = 0; fois < 3; ++fois) {
        const long avant = lignes();
        const pid_t pid = demarrer(args);
        if (fois == 0 && avecPython) {
            std::string url;
            for (int i = 0; i < 2000 && url.empty(); ++i) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                url = apres(lire(fichierSortie()), "Page de l'arène : ");
            }
            ASSERT_FALSE(url.empty()) << lire(fichierSortie());
            const std::string jeton = apres(lire(fichierSortie()), "en fait un autre) : ");
            httplib::Client client(url.substr(0, url.size() - 1));
            const auto r = client.Post("/api/depot?joueur=serpent&fichier=mon_joueur.py",
                                       httplib::Headers{{"Authorization", "Bearer " + jeton}},
                                       lire(std::string(EXEMPLES) + "/python/mon_joueur.py"),
                                       "application/octet-stream");
            ASSERT_TRUE(r);
            EXPECT_EQ(r->status, 201) << r->body;
        }
        for (int i = 0; i < 4000 && lignes() < avant + 3; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        std::this_thread::sleep_for(std::chrono::milliseconds(alea() % 200));
        kill(pid, SIGKILL);
        attendre(pid);
        ASSERT_GT(lignes(), avant);
        // Its workers die with it, and are reaped here as a system reaps them: a sandbox caught
        // starting may outlive them, which the next start ends (its group's process is gone).
        for (int i = 0; i < 250 && !enfants().empty(); ++i) {
            bool seulsDesBacs = true;
            for (pid_t p : enfants())
                seulsDesBacs =
                    seulsDesBacs &&
                    lire("/proc/" + std::to_string(p) + "/cmdline").rfind("/usr/bin/bwrap", 0) == 0;
            if (seulsDesBacs) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    std::vector<std::string> fin = args;
    fin.insert(fin.end(), {"--arret-apres", "4"});
    const Execution e = arbitre(fin);
    ASSERT_EQ(e.statut, 0) << e.err;

    Base base;
    ASSERT_FALSE(ouvrirBase(arene(), base));
    std::vector<Partie> jouees;
    ASSERT_FALSE(lireParties(fichier(), jouees));
    EXPECT_EQ(size_t(compter(base, "SELECT COUNT(*) FROM parties")), jouees.size());
    EXPECT_EQ(compter(base, "SELECT COUNT(DISTINCT numero) FROM parties"), int64_t(jouees.size()));
    EXPECT_EQ(compter(base, "SELECT COUNT(*) FROM en_cours"), 0);
    if (avecPython) {
        EXPECT_GT(compter(base, "SELECT COUNT(*) FROM parties p JOIN versions v ON v.id IN "
                                "(p.jaune, p.rouge) WHERE v.nom = 'serpent@1'"),
                  0);
    }

    // The ratings kept are those a fit on the records gives.
    std::vector<Version> versions;
    ASSERT_FALSE(lireVersions(base, versions));
    std::map<std::string, int> indice;
    for (const Version &v : versions) indice[v.nom] = int(indice.size());
    std::vector<ResultatPaire> paires;
    for (const Partie &p : jouees)
        ajouterResultat(paires, indice.at(p.jaune), indice.at(p.rouge),
                        p.resultat == JAUNE   ? 1.0
                        : p.resultat == ROUGE ? 0.0
                                              : 0.5);
    const std::vector<Note> attendues = ajusterNotes(versions.size(), paires);
    std::map<int64_t, Note> gardees;
    ASSERT_FALSE(lireNotes(base, gardees));
    for (const Version &v : versions) {
        const Note &a = attendues[size_t(indice.at(v.nom))], &g = gardees.at(v.id);
        EXPECT_NEAR(g.elo, a.elo, 1e-6) << v.nom;
        EXPECT_NEAR(g.ecart, a.ecart, 1e-6) << v.nom;
        EXPECT_EQ(g.parties, a.parties) << v.nom;
    }
    // The games under way when the fourth came back are played to their end, and recorded.
    const size_t arret = e.out.find("Arène arrêtée : ");
    ASSERT_NE(arret, std::string::npos) << e.out;
    EXPECT_GE(atoi(e.out.c_str() + arret + strlen("Arène arrêtée : ")), 4) << e.out;
}

// A full disk stops the arena with whole records only, says what is not yet in its database, and
// the same command, once there is room, imports it all. Needs the right to mount a tmpfs.
TEST_F(Arene, DisquePleinPuisReprise) {
    const std::string plein = dossier + "/plein";
    mkdir(plein.c_str(), 0755);
    if (mount("tmpfs", plein.c_str(), "tmpfs", 0, "size=400k") != 0)
        GTEST_SKIP() << "tmpfs : " << strerror(errno);
    struct Demonter {
        std::string point;
        ~Demonter() { umount2(point.c_str(), MNT_DETACH); }
    } demonter{plein};
    const std::string ici = plein + "/a";
    for (const char *nom : {"glouton", "paliers"}) {
        const Execution e = arbitre({"arene", ici, "ajouter", nom, std::string("ia_") + nom});
        ASSERT_EQ(e.statut, 0) << e.err;
    }
    Execution e = arbitre({"arene", ici, "--jobs", "2", "--sans-page", "--plis", "2"});
    EXPECT_EQ(e.statut, 1);
    // The system's reason, as the referee says it in its language.
    langue::choisirLangue();
    EXPECT_NE(
        e.err.find(std::string(strerror(ENOSPC)) + " ; l'enregistrement incomplet a été retiré"),
        std::string::npos)
        << e.err;
    const std::string lignes = lire(ici + "/parties.jsonl");
    ASSERT_FALSE(lignes.empty());
    EXPECT_EQ(lignes.back(), '\n');
    // Games the database could not take are said to be missing from it (when the base filled
    // up before the record file, which is the usual order).
    const std::string fin = "arbitre : des parties de " + ici +
                            "/parties.jsonl ne sont pas encore dans la base de l'arène, ni dans "
                            "le classement ci-dessous : la même commande les importera, la cause "
                            "levée\n";
    const bool ditManque = e.err.size() >= fin.size() &&
                           e.err.compare(e.err.size() - fin.size(), fin.size(), fin) == 0;
    {
        Base base;
        ASSERT_FALSE(ouvrirBase(ici, base));
        const long enBase = long(compter(base, "SELECT COUNT(*) FROM parties"));
        const long enregistrees = long(std::count(lignes.begin(), lignes.end(), '\n'));
        EXPECT_EQ(ditManque, enBase < enregistrees) << e.err;
    }
    ASSERT_EQ(mount("tmpfs", plein.c_str(), "tmpfs", MS_REMOUNT, "size=8m"), 0);
    e = arbitre({"arene", ici, "--jobs", "2", "--sans-page", "--plis", "2", "--arret-apres", "1"});
    EXPECT_EQ(e.statut, 0) << e.err;
    std::vector<Partie> jouees;
    ASSERT_FALSE(lireParties(ici + "/parties.jsonl", jouees));
    {
        Base base;
        ASSERT_FALSE(ouvrirBase(ici, base));
        EXPECT_EQ(size_t(compter(base, "SELECT COUNT(*) FROM parties")), jouees.size());
    }
}

// A record line cut by a kill is cut back; what was imported is never imported again; a file
// shorter than its mark is refused.
TEST_F(Arene, ImportParMarque) {
    const Execution jeu =
        arbitre({"a@1=ia_glouton", "b@1=ia_discret", "--partie", dossier + "/une.jsonl"});
    ASSERT_EQ(jeu.statut, 0) << jeu.err;
    const std::string ligne = lire(dossier + "/une.jsonl");
    Base base;
    ASSERT_FALSE(ouvrirBase(arene(), base));
    Version v;
    for (const char *nom : {"a", "b"}) {
        Joueur j;
        j.programme = "ia_glouton";
        ASSERT_FALSE(ajouterVersion(base, nom, 0, j, PRETE, v));
    }
    std::ofstream(fichier()) << ligne << ligne << ligne.substr(0, ligne.size() / 2);
    int n = -1;
    ASSERT_FALSE(importerParties(base, arene(), "parties.jsonl", n));
    EXPECT_EQ(n, 2);
    ASSERT_FALSE(importerParties(base, arene(), "parties.jsonl", n));
    EXPECT_EQ(n, 0);
    long coupes = 0;
    ASSERT_FALSE(reparerFin(fichier(), coupes));
    EXPECT_EQ(coupes, long(ligne.size() / 2));
    EXPECT_EQ(lire(fichier()), ligne + ligne);
    std::ofstream(fichier(), std::ios::app) << ligne;
    ASSERT_FALSE(importerParties(base, arene(), "parties.jsonl", n));
    EXPECT_EQ(n, 1);
    EXPECT_EQ(compter(base, "SELECT COUNT(*) FROM parties"), 3);
    EXPECT_EQ(compter(base, "SELECT SUM(numero) FROM parties"), 1 + 2 + 3);
    std::ofstream(fichier()) << ligne;
    const Erreur e = importerParties(base, arene(), "parties.jsonl", n);
    EXPECT_NE(e.raison.find("plus court que la part déjà importée"), std::string::npos) << e.raison;
    EXPECT_EQ(compter(base, "SELECT COUNT(*) FROM parties"), 3);
}

TEST_F(Arene, JoueursEtAuteursEnLigneDeCommande) {
    ajouter({"glouton", "ia_glouton"});
    ajouter({"glouton", "ia_glouton", "--rien"});
    Execution e = arbitre({"arene", arene(), "ajouter", "glouton"});
    EXPECT_EQ(e.statut, 2);
    EXPECT_EQ(e.err, "arbitre : il faut un nom et un programme, par exemple : arbitre arene " +
                         arene() + " ajouter glouton ia_glouton\n");
    e = arbitre({"arene", arene(), "ajouter", "../x", "ia_glouton"});
    EXPECT_EQ(e.statut, 2);
    EXPECT_EQ(e.err, "arbitre : nom de joueur invalide : « ../x » (1 à 32 lettres, chiffres, "
                     "« _ », « - » ou « . »)\n");
    e = arbitre({"arene", arene(), "retirer", "personne"});
    EXPECT_EQ(e.err, "arbitre : l'arène n'a pas de joueur personne\n");
    e = arbitre({"arene", arene(), "retirer", "glouton"});
    EXPECT_EQ(e.out, "glouton retiré : il ne jouera plus, ses parties restent.\n");
    e = arbitre({"arene", arene(), "auteur", "alice"});
    ASSERT_EQ(e.statut, 0) << e.err;
    const std::string jeton = e.out.substr(e.out.rfind(' ') + 1, 32);
    e = arbitre({"arene", arene(), "auteur", "alice"});
    EXPECT_EQ(e.err, "arbitre : l'auteur alice existe déjà\n");

    Base base;
    ASSERT_FALSE(ouvrirBase(arene(), base));
    std::vector<Version> versions;
    ASSERT_FALSE(lireVersions(base, versions));
    ASSERT_EQ(versions.size(), 2u);
    EXPECT_EQ(versions[1].nom, "glouton@2");
    EXPECT_EQ(versions[1].config.arguments, std::vector<std::string>{"--rien"});
    EXPECT_TRUE(versions[1].retire);
    // The token is kept as its hash alone, and finds its author.
    EXPECT_EQ(compter(base, "SELECT COUNT(*) FROM auteurs WHERE length(jeton) = 64"), 1);
    const int64_t alice = auteurDuJeton(base, jeton);
    EXPECT_NE(alice, 0);
    EXPECT_EQ(auteurDuJeton(base, jeton.substr(1)), 0);
    // An author adds to their own players, never to the organiser's or another author's.
    Joueur j;
    j.programme = "ia_glouton";
    Version v;
    EXPECT_FALSE(ajouterVersion(base, "sien", alice, j, PRETE, v));
    EXPECT_EQ(ajouterVersion(base, "glouton", alice, j, PRETE, v).raison,
              "le joueur glouton est celui d'un autre auteur");
}

// A gauntlet: while it runs, the arena plays its candidate's games only, against the set, both
// colours of each opening; its verdict is said and kept, and the league goes on.
TEST_F(Arene, UnGauntletJoueSesPartiesJusquAuVerdict) {
    for (const char *nom : {"glouton", "paliers", "discret"})
        ajouter({nom, std::string("ia_") + nom});
    // This one says a word on its error output each time it starts: its log keeps it.
    std::string python;
    const bool avecPython = !trouverProgramme("python3", python);
    if (avecPython) {
        std::ofstream(dossier + "/crieur.py")
            << "import sys, vaskor\nprint('bonjour', file=sys.stderr, flush=True)\n"
               "vaskor.jouer(lambda position, coups, pendule: 0)\n";
        ajouter({"crieur", "python3", dossier + "/crieur.py"});
    }
    Execution e = arbitre({"arene", arene(), "gauntlet", "paliers", "glouton", "discret@1",
                           "--elo0", "-150", "--elo1", "150", "--alpha", "0.2", "--beta", "0.2"});
    ASSERT_EQ(e.statut, 0) << e.err;
    EXPECT_EQ(e.out, "Gauntlet 1 : paliers contre 2 versions (elo0 -150, elo1 150, alpha 0.2, "
                     "beta 0.2) ; l'arène ne joue que ses parties jusqu'au verdict.\n");
    e = arbitre({"arene", arene(), "gauntlet", "paliers", "paliers"});
    EXPECT_EQ(e.err, "arbitre : paliers est le candidat lui-même\n");
    // The test concludes within a few tens of games (it may take more): 300 leave it room, and
    // the league some games after it.
    e = arbitre(
        {"arene", arene(), "--jobs", "2", "--sans-page", "--plis", "2", "--arret-apres", "300"});
    ASSERT_EQ(e.statut, 0) << e.err;
    const std::string verdict = apres(e.out, "Gauntlet 1 de paliers@1 : ");
    ASSERT_FALSE(verdict.empty()) << e.out;
    Base base;
    ASSERT_FALSE(ouvrirBase(arene(), base));
    Requete r(base, "SELECT verdict FROM gauntlets WHERE id = 1");
    ASSERT_TRUE(r.ligne());
    EXPECT_EQ(verdict.substr(0, 2), r.texte(0));
    // Its first games are its own (no test concludes on one pairing of two games).
    Requete premieres(base, "SELECT COUNT(*) FROM (SELECT * FROM parties ORDER BY id LIMIT 4) p "
                            "JOIN versions v ON v.id IN (p.jaune, p.rouge) WHERE v.nom = "
                            "'paliers@1'");
    ASSERT_TRUE(premieres.ligne());
    EXPECT_EQ(premieres.entier(0), 4);
    // Each version's error output is in its own log, each line after its colour.
    if (!avecPython) return;
    const std::string journal = lire(arene() + "/journaux/crieur@1.log");
    EXPECT_TRUE(journal.find("jaune | bonjour\n") != std::string::npos ||
                journal.find("rouge | bonjour\n") != std::string::npos)
        << journal.substr(0, 400);
}

// The pool without end: games as the counter hands them out, a pause when it has none, a worker
// lost and replaced, and the end when it says so.
struct Echo : Ouvrage {
    std::string jouer(size_t i, const std::string &ordre, int) override {
        if (ordre == "meurs") _exit(1);
        return "{\"partie\":" + std::to_string(i) + ",\"ordre\":\"" + ordre + "\"}";
    }
};

struct Compteur : Guichet {
    std::vector<std::string> ordres = {"a", "b", "meurs", "c", "d", "e", "f"};
    size_t suivante = 0;
    int pauses = 0, veilles = 0;
    std::set<std::string> recues;
    std::vector<size_t> perdues;
    Reponse prochaine(size_t &i, std::string &ordre) override {
        if (suivante == 4 && pauses < 3) {
            ++pauses;
            return PAS_ENCORE;
        }
        if (suivante >= ordres.size()) return FINI;
        i = suivante;
        ordre = ordres[suivante++];
        return PARTIE;
    }
    void veiller() override { ++veilles; }
    bool recu(size_t, const std::string &ligne) override { return recues.insert(ligne).second; }
    void refusee(size_t, const std::string &) override {}
    void perdue(size_t i) override { perdues.push_back(i); }
};

TEST(Travailleurs, SansFinRemplaceUnTravailleurPerdu) {
    Echo echo;
    Compteur compteur;
    const Distribution d = faireJouerSansFin(2, echo, compteur);
    EXPECT_EQ(d.distribuees, 7u);
    EXPECT_EQ(d.echecs, 1);
    EXPECT_EQ(compteur.perdues, std::vector<size_t>{2});
    EXPECT_EQ(compteur.recues.size(), 6u);
    EXPECT_TRUE(compteur.recues.count("{\"partie\":6,\"ordre\":\"f\"}"));
    EXPECT_EQ(compteur.pauses, 3);
    EXPECT_GT(compteur.veilles, 0);
}

} // namespace
