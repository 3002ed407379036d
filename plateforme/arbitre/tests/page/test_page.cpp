// The page written for a recorded game, read as a file: the positions it embeds against the rules
// library, the record's texts escaped, nothing fetched from outside, and the replay's error
// messages. test_navigateur.cpp checks what a browser draws from it.
#include "langue.h"
#include "parties.h"
#include "plateau.h"
#include "rapports/page_commun.h"
#include "registres/enregistrement.h"
#include "registres/registre.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fstream>

#include <sys/stat.h>

namespace {

using namespace page_test;
using nlohmann::json;

bool existe(const std::string &chemin) {
    struct stat s;
    return stat(chemin.c_str(), &s) == 0;
}

size_t compter(const std::string &texte, const std::string &motif) {
    size_t n = 0;
    for (size_t p = texte.find(motif); p != std::string::npos; p = texte.find(motif, p + 1)) ++n;
    return n;
}

std::string ecrireEnregistrement(const std::string &dossier, const std::vector<Partie> &parties,
                                 const std::string &nom = "fait_main") {
    const std::string fichier = dossier + "/" + nom + ".jsonl";
    for (const Partie &p : parties) {
        EXPECT_FALSE(arbitre::ajouterLigne(fichier, arbitre::versJson(p))) << "record not written";
    }
    return fichier;
}

class Page : public ::testing::Test {
  protected:
    std::string dossier, fichier;
    void SetUp() override {
        dossier = dossierTemporaire("page");
        fichier = enregistrerParties(dossier);
    }
    void TearDown() override {
        if (!HasFailure()) std::system(("rm -rf '" + dossier + "'").c_str());
    }

    // Writes the page of game n and returns it; it must succeed.
    std::string page(const std::string &record, int n) {
        const std::string sortie = dossier + "/partie" + std::to_string(n) + ".html";
        const Execution e = ecrirePageCapturee(record, n, sortie, dossier);
        EXPECT_EQ(e.statut, 0) << e.err;
        EXPECT_EQ(e.err, "");
        EXPECT_EQ(e.out, "Partie " + std::to_string(n == 0 ? int(PARTIES) : n) + " de " + record +
                             " : page écrite dans " + sortie + "\n");
        return lire(sortie);
    }
};

// Every position, score, move, refusal and the end of each recorded game, as the library and the
// record give them.
TEST_F(Page, DonneesDeChaquePartieSuiventLaBibliotheque) {
    for (int n : {PARTIE_REFUS, PARTIE_HASARD, PARTIE_FORFAIT, PARTIE_VIDE}) {
        SCOPED_TRACE("partie " + std::to_string(n));
        const Partie p = lirePartie(fichier, n);
        const std::vector<Position> positions = positionsDe(p);
        const json d = donneesDeLaPage(page(fichier, n));
        EXPECT_EQ(d["numero"], n);
        EXPECT_EQ(d["fichier"], fichier);
        EXPECT_EQ(d["jaune"], p.jaune);
        EXPECT_EQ(d["rouge"], p.rouge);
        EXPECT_EQ(d["resultat"], p.resultat);
        EXPECT_EQ(d["cote"], plateau::COTE);
        ASSERT_EQ(d["cases"].size(), size_t(NB_COLONNES));
        for (int i = 0; i < NB_COLONNES; ++i)
            EXPECT_EQ(d["cases"][size_t(i)],
                      json::array({plateau::CASES[i].ligne, plateau::CASES[i].colonne}));

        ASSERT_EQ(d["positions"].size(), positions.size());
        for (size_t k = 0; k < positions.size(); ++k) {
            const json &dp = d["positions"][k];
            const Position &attendue = positions[k];
            EXPECT_EQ(dp["tour"], attendue.tour) << "coup " << k;
            for (size_t i = 0; i < NB_COLONNES; ++i) {
                EXPECT_EQ(dp["hauteurs"][i], attendue.colonnes[i].hauteur) << "coup " << k;
                EXPECT_EQ(dp["sommets"][i], attendue.colonnes[i].sommet) << "coup " << k;
            }
            const Score s = evaluerScore(attendue);
            EXPECT_EQ(dp["score"], json::array({s.nbJaunes, s.nbJaunes5, s.nbRouges, s.nbRouges5}));
        }

        ASSERT_EQ(d["coups"].size(), p.coups.size());
        json refusAttendus = json::array(), finaux = json::array();
        for (size_t k = 0; k < p.coups.size(); ++k) {
            const json &c = d["coups"][k];
            EXPECT_EQ(c["joueur"], p.coups[k].couleur);
            EXPECT_EQ(c["origine"], p.coups[k].coup.origine);
            EXPECT_EQ(c["destination"], p.coups[k].coup.destination);
            EXPECT_EQ(c["indice"], p.coups[k].indice);
            EXPECT_EQ(c["hasard"], p.coups[k].hasard);
            json refus = json::array();
            for (const RefusNote &r : p.refus)
                if (r.coup == int(k) + 1)
                    refus.push_back({{"joueur", r.couleur},
                                     {"essai", r.essai},
                                     {"indice", r.indice},
                                     {"raison", r.raison}});
            EXPECT_EQ(c["refus"], refus) << "coup " << k + 1;
        }
        for (const RefusNote &r : p.refus)
            if (r.coup > int(p.coups.size()) || p.coups.empty())
                finaux.push_back({{"joueur", r.couleur},
                                  {"essai", r.essai},
                                  {"indice", r.indice},
                                  {"raison", r.raison}});
        EXPECT_EQ(d["refusFinaux"], finaux);
        if (p.forfait.couleur == VIDE)
            EXPECT_TRUE(d["forfait"].is_null());
        else
            EXPECT_EQ(d["forfait"], json({{"joueur", p.forfait.couleur},
                                          {"genre", p.forfait.mot()},
                                          {"detail", p.forfait.detail}}));
    }
    // The games do show what they were made for.
    const Partie refus = lirePartie(fichier, PARTIE_REFUS),
                 hasard = lirePartie(fichier, PARTIE_HASARD),
                 forfait = lirePartie(fichier, PARTIE_FORFAIT);
    EXPECT_GT(refus.refus.size(), 10u);
    EXPECT_EQ(getCoupsLegaux(positionsDe(refus).back()).nombre, 0);
    ASSERT_FALSE(hasard.coups.empty());
    EXPECT_TRUE(hasard.coups[0].hasard);
    EXPECT_EQ(forfait.forfait.couleur, ROUGE);
    EXPECT_EQ(forfait.coups.size(), 1u);
    EXPECT_EQ(forfait.refus.size(), 3u);
    const Partie vide = lirePartie(fichier, PARTIE_VIDE);
    EXPECT_EQ(vide.forfait.couleur, JAUNE);
    EXPECT_TRUE(vide.coups.empty());
}

TEST_F(Page, SansNumeroLaDernierePartie) {
    EXPECT_EQ(page(fichier, 0), page(fichier, PARTIES));
}

// Names come from the referee's command line and messages from the players: none of them may
// become markup or script, and none may be taken for one of the page's own marks.
TEST_F(Page, TextesDuRecordEchappes) {
    Partie p = lirePartie(fichier, PARTIE_FORFAIT);
    p.jaune = "</script><script>window.pirate = 1</script><!--";
    p.rouge = "<img src=x onerror=\"window.pirate = 2\"> & '@DONNEES@' @TITRE@";
    p.refus[0].raison = "</SCRIPT><b>gras</b>\u2028";
    p.forfait.detail = "<svg onload=window.pirate=3>";
    const std::string record = ecrireEnregistrement(dossier, {p});
    const std::string html = page(record, 1);

    EXPECT_NE(html.find("<title>Partie 1 : &lt;/script&gt;&lt;script&gt;window.pirate = "
                        "1&lt;/script&gt;&lt;!-- (jaune) – &lt;img src=x onerror=&quot;window."
                        "pirate = 2&quot;&gt; &amp; &#39;@DONNEES@&#39; @TITRE@ (rouge)</title>"),
              std::string::npos);
    // Only the page's own two scripts, and no element brought in by a text.
    EXPECT_EQ(compter(html, "<script"), 2u);
    EXPECT_EQ(compter(html, "</script"), 2u);
    EXPECT_EQ(compter(html, "</SCRIPT"), 0u);
    EXPECT_EQ(compter(html, "<img"), 0u);
    EXPECT_EQ(compter(html, "<!--"), 0u);
    EXPECT_EQ(compter(html, "<b>"), 0u);
    const json d = donneesDeLaPage(html);
    EXPECT_EQ(d["jaune"], p.jaune);
    EXPECT_EQ(d["rouge"], p.rouge);
    EXPECT_EQ(d["refusFinaux"][0]["raison"], p.refus[0].raison);
    EXPECT_EQ(d["forfait"]["detail"], p.forfait.detail);
}

// One file that needs nothing else: no link, no source, no import, no address but the SVG
// namespace's name.
TEST_F(Page, Autonome) {
    const std::string html = page(fichier, PARTIE_REFUS);
    for (const char *motif : {"src=", "href=", "url(", "@import", "<link", "<iframe", "fetch(",
                              "XMLHttpRequest", "WebSocket", "<base"})
        EXPECT_EQ(compter(html, motif), 0u) << motif;
    EXPECT_EQ(compter(html, "://"), compter(html, "http://www.w3.org/2000/svg"));
}

// The rules in short, the browser game's own, once in a panel of the page; no mark left unfilled.
TEST_F(Page, ReglesDuJeu) {
    const std::string html = page(fichier, PARTIE_REFUS);
    EXPECT_EQ(compter(html, arbitre::REGLES_DU_JEU), 1u);
    EXPECT_EQ(compter(html, "<details class=\"carte regles\" id=\"regles\">\n<summary>Règles du "
                            "jeu</summary>\n" +
                                std::string(arbitre::REGLES_DU_JEU) + "</details>"),
              1u);
    for (const char *marque :
         {"@TITRE@", "@DONNEES@", "@STYLE_PLATEAU@", "@DESSIN_PLATEAU@", "@REGLES@"})
        EXPECT_EQ(compter(html, marque), 0u) << marque;
}

// A record that cannot be shown stops with the terminal replay's own message and status, and
// leaves no page.
TEST_F(Page, ErreursCommeLeRejeu) {
    const Partie bonne = lirePartie(fichier, PARTIE_REFUS);
    ASSERT_GT(bonne.coups.size(), 3u);
    Partie horsVoisins = bonne, mauvaisJoueur = bonne, ouverture = bonne;
    horsVoisins.coups[2].coup = Coup{0, 47};
    mauvaisJoueur.coups[3].couleur = mauvaisJoueur.coups[3].couleur == JAUNE ? ROUGE : JAUNE;
    ouverture.ouverture = {Coup{0, 1}, Coup{0, 2}}; // 0 is empty after its first move
    // Each in a file of its own after a good game: a file with a damaged game is refused whole.
    const std::string record = ecrireEnregistrement(dossier, {bonne, horsVoisins}, "hors"),
                      joueur = ecrireEnregistrement(dossier, {bonne, mauvaisJoueur}, "joueur"),
                      debut = ecrireEnregistrement(dossier, {bonne, ouverture}, "ouverture");
    const std::string invalide = dossier + "/invalide.jsonl", vide = dossier + "/vide.jsonl",
                      absent = dossier + "/absent.jsonl";
    std::ofstream(invalide) << "{\"version\": 2}\n";
    std::ofstream(vide) << "\n";

    struct Cas {
        std::string fichier;
        int n;
        std::string err;
    };
    const Cas cas[] = {
        {absent, 1, "arbitre : " + absent + " : No such file or directory\n"},
        {vide, 1, "arbitre : " + vide + " contient 0 partie(s), pas de partie 1\n"},
        {fichier, 5, "arbitre : " + fichier + " contient 4 partie(s), pas de partie 5\n"},
        {invalide, 1,
         "arbitre : " + invalide + ", ligne 1 : enregistrement invalide : version inconnue\n"},
        {record, 1,
         "arbitre : " + record + ", ligne 2 : partie incohérente : coup 3 (0 -> 47) illégal\n"},
        {joueur, 2,
         "arbitre : " + joueur + ", ligne 2 : partie incohérente : coup 4 (" +
             std::to_string(bonne.coups[3].coup.origine) + " -> " +
             std::to_string(bonne.coups[3].coup.destination) + ") illégal\n"},
        {debut, 2,
         "arbitre : " + debut +
             ", ligne 2 : partie incohérente : coup d'ouverture 0 -> 2 "
             "illégal\n"},
    };
    for (const Cas &k : cas) {
        SCOPED_TRACE(k.err);
        const std::string sortie = dossier + "/erreur.html";
        const Execution e = ecrirePageCapturee(k.fichier, k.n, sortie, dossier);
        EXPECT_EQ(e.statut, 1);
        EXPECT_EQ(e.out, "");
        EXPECT_EQ(e.err, k.err);
        EXPECT_FALSE(existe(sortie));
        const Execution r = lancerArbitre(
            {"rejouer", "--couleurs", "non", k.fichier, std::to_string(k.n)}, dossier);
        EXPECT_EQ(r.statut, 1);
        EXPECT_EQ(r.err, k.err);
    }
}

TEST_F(Page, SortieImpossible) {
    const std::string sortie = dossier + "/absent/partie.html";
    const Execution e = ecrirePageCapturee(fichier, 1, sortie, dossier);
    EXPECT_EQ(e.statut, 1);
    EXPECT_EQ(e.out, "");
    // The system's words in the referee's language, as it says them once its messages are.
    langue::choisirLangue();
    EXPECT_EQ(e.err, "arbitre : " + sortie + " : " + strerror(ENOENT) + "\n");
}

// The command a person types writes the same page.
TEST_F(Page, LigneDeCommande) {
    const std::string sortie = dossier + "/commande.html";
    const Execution e = lancerArbitre({"rejouer", "--html", sortie, fichier, "2"}, dossier);
    EXPECT_EQ(e.statut, 0) << e.err;
    EXPECT_EQ(e.err, "");
    EXPECT_EQ(e.out, "Partie 2 de " + fichier + " : page écrite dans " + sortie + "\n");
    EXPECT_TRUE(lire(sortie) == page(fichier, PARTIE_HASARD)) << "not the page of game 2";
}

// The page is written in the referee's language: an English referee writes the same game with
// English texts, rules and lang="en" (this process, like every test here, is French).
TEST_F(Page, EnAnglais) {
    const std::string sortie = dossier + "/anglais.html";
    const Execution e = executer(
        {"/usr/bin/env", "LANGUAGE=en", ARBITRE, "rejouer", "--html", sortie, fichier, "3"},
        dossier);
    EXPECT_EQ(e.statut, 0) << e.err;
    EXPECT_EQ(e.err, "");
    EXPECT_EQ(e.out, "Game 3 of " + fichier + ": page written to " + sortie + "\n");
    const std::string anglais = lire(sortie), francais = page(fichier, PARTIE_FORFAIT);
    EXPECT_EQ(donneesDeLaPage(anglais), donneesDeLaPage(francais));
    EXPECT_EQ(compter(francais, "<html lang=\"fr\">"), 1u);
    const Partie p = lirePartie(fichier, PARTIE_FORFAIT);
    for (const std::string &attendu :
         {std::string("<html lang=\"en\">"),
          "<title>Game 3: " + p.jaune + " (yellow) – " + p.rouge + " (red)</title>",
          std::string("<summary>Rules of the game</summary>\n<ul>\n<li>The board has 48 cells."),
          std::string("<li>A game can also end by a forfeit (resignation, time exceeded…): the "
                      "other player wins.</li>\n</ul>\n</details>"),
          std::string("title=\"Previous move (←)\" aria-label=\"Previous move\""),
          std::string("<span class=\"etiquette\">yellow:</span>"),
          std::string("\"perdParForfait\":\"%s loses by forfeit: %s\""),
          std::string("\"forfaits\":{\"abandon\":\"resignation\""),
          std::string("\"couleurs\":[\"empty\",\"yellow\",\"red\"]")})
        EXPECT_EQ(compter(anglais, attendu), 1u) << attendu;
    // Nothing left of the French texts outside the data, which holds the record's own (its
    // forfeit's detail, its refusals' reasons).
    const std::string debut = "<script type=\"application/json\" id=\"donnees\">";
    const size_t a = anglais.find(debut), b = anglais.find("</script>", a);
    ASSERT_NE(b, std::string::npos);
    const std::string horsDonnees = anglais.substr(0, a) + anglais.substr(b);
    for (const char *francais : {"Règles", "Coup", "Départ", "jaune :", "Partie", "pile(s)",
                                 "pièce", "dessus", "Évaluation", "mène", "refusée"})
        EXPECT_EQ(compter(horsDonnees, francais), 0u) << francais;
}

// An analysed game's page carries its analysis, position by position, with the texts and marks
// the terminal gives; a game without one carries none.
TEST_F(Page, DonneesDeLAnalyse) {
    const Partie p = partieAnalysee();
    const size_t m = p.coups.size();
    ASSERT_GE(m, 3u);
    const std::string record =
        ecrireEnregistrement(dossier, {lirePartie(fichier, 1), p}, "analyse");
    const std::string sortie = dossier + "/analyse.html";
    ASSERT_EQ(ecrirePageCapturee(record, 2, sortie, dossier).statut, 0);
    const json a = donneesDeLaPage(lire(sortie))["analyse"];
    ASSERT_EQ(a.size(), m + 1);
    const std::string fin = p.resultat == JAUNE   ? "jaune gagne"
                            : p.resultat == ROUGE ? "rouge gagne"
                                                  : "nulle";
    const int trace = p.resultat == JAUNE ? 30000 : p.resultat == ROUGE ? -30000 : 0;
    const std::vector<Position> positions = positionsDe(p);
    const int v1 = p.depart.tour == JAUNE ? -150 : 150;
    for (size_t k = 0; k <= m; ++k) {
        SCOPED_TRACE("position " + std::to_string(k));
        const ListeCoups l = getCoupsLegaux(positions[k]);
        const json meilleur =
            k < m ? json::array({l.coups[l.nombre - 1].origine, l.coups[l.nombre - 1].destination})
                  : json(nullptr);
        const bool douteux = k == 1 || k == 2;
        EXPECT_EQ(a[k], json({{"valeur", k == 1 ? v1 : 0},
                              {"trace", k == 1   ? v1
                                        : k == m ? trace
                                                 : 0},
                              {"texte", k != 1   ? "égalité"
                                        : v1 < 0 ? "rouge mène de 1,5 pile"
                                                 : "jaune mène de 1,5 pile"},
                              {"meilleur", meilleur},
                              {"prouve", k == m ? json(fin) : json(nullptr)},
                              {"profondeur", 7},
                              {"marque", douteux ? "?!" : ""},
                              {"sens", douteux ? "perd plus d'une pile" : ""}}));
    }
    ASSERT_EQ(ecrirePageCapturee(record, 1, sortie, dossier).statut, 0);
    EXPECT_TRUE(donneesDeLaPage(lire(sortie))["analyse"].is_null());
}

} // namespace
