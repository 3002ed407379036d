// The page in a real browser (headless Chromium): stepped through by keys, buttons, slider and the
// move list, each board drawn there read back from the page and checked against the position the
// rules library computes for that move; screenshots kept beside the test. Exits with 77 (skipped)
// when there is no Chromium.
#include "mesures.h"
#include "navigateur.h"
#include "parties.h"
#include "plateau.h"
#include "registres/enregistrement.h"
#include "registres/registre.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sys/stat.h>

namespace {

using namespace page_test;
using nlohmann::json;

constexpr const char *COULEURS[] = {"vide", "jaune", "rouge"};

// The board as drawn: for each cell, what it says it holds and what is on screen.
constexpr const char *LIRE_PLATEAU = R"js((() => {
  const n = document.getElementById('numero');
  return {
    coup: n.dataset.coup, texte: n.textContent,
    cases: [...document.querySelectorAll('#plateau [data-cell]')].map(g => {
      const s = g.querySelector('circle.sommet'), t = g.querySelector('text.hauteur');
      const b = g.querySelector('rect').getBoundingClientRect();
      return {cell: +g.dataset.cell, hauteur: +g.dataset.hauteur, sommet: g.dataset.sommet,
              disques: g.querySelectorAll('circle').length,
              fond: s ? getComputedStyle(s).fill : '', texte: t ? t.textContent : '',
              largeurSommet: s ? s.getBoundingClientRect().width : 0,
              x: b.left + b.width / 2, y: b.top + b.height / 2};
    })
  };
})())js";

constexpr const char *TEXTES = R"js((sel) => [...document.querySelectorAll(sel)].map(
  e => e.textContent.trim()))js";

// The colour word a drawn fill stands for: yellow and red as a person tells them apart.
std::string couleurVue(const std::string &fond) {
    int r, v, b;
    if (sscanf(fond.c_str(), "rgb(%d, %d, %d)", &r, &v, &b) != 3) return "illisible " + fond;
    if (r > 180 && v > 150 && b < 120) return "jaune";
    if (r > 150 && v < 100 && b < 100) return "rouge";
    return "ni jaune ni rouge " + fond;
}

std::string nomDe(const Partie &p, uint8_t couleur) {
    return std::string(COULEURS[couleur]) + " (" + p.nom(couleur) + ")";
}

class Navigation : public ::testing::Test {
  protected:
    static inline std::unique_ptr<Navigateur> navigateur;
    static inline std::string dossier, fichier, erreurLancement;

    static void SetUpTestSuite() {
        signal(SIGPIPE, SIG_IGN);
        try {
            // The records and pages of the last run stay beside the screenshots.
            dossier = std::string(ARTEFACTS) + "/navigateur";
            std::system(("rm -rf '" + dossier + "'").c_str());
            if (mkdir(dossier.c_str(), 0755) != 0) throw std::runtime_error("mkdir " + dossier);
            fichier = enregistrerParties(dossier);
            navigateur = std::make_unique<Navigateur>();
            navigateur->lancer(cheminNavigateur(), dossier + "/profil",
                               std::string(ARTEFACTS) + "/chromium.log");
        } catch (const std::exception &e) {
            erreurLancement = e.what();
        }
    }
    static void TearDownTestSuite() {
        navigateur.reset();
        std::system(("rm -rf '" + dossier + "/profil'").c_str());
    }

    std::unique_ptr<Onglet> onglet;
    size_t premierEvenement = 0;

    void SetUp() override {
        ASSERT_EQ(erreurLancement, "") << "see " << ARTEFACTS << "/chromium.log";
        premierEvenement = navigateur->evenements().size();
        onglet = std::make_unique<Onglet>(*navigateur);
    }
    // The page fetched nothing but itself and ran without an error.
    void TearDown() override {
        const std::vector<json> &ev = navigateur->evenements();
        for (size_t i = premierEvenement; i < ev.size(); ++i) {
            const std::string m = ev[i].value("method", "");
            const json &p = ev[i]["params"];
            if (m == "Network.requestWillBeSent") {
                const std::string url = p["request"]["url"];
                EXPECT_TRUE(url.rfind("file://", 0) == 0 || url.rfind("about:", 0) == 0) << url;
            }
            EXPECT_NE(m, "Runtime.exceptionThrown") << p.dump();
            if (m == "Log.entryAdded") {
                EXPECT_NE(p["entry"]["level"], "error") << p.dump();
            }
            if (m == "Runtime.consoleAPICalled") {
                EXPECT_NE(p["type"], "error") << p.dump();
            }
        }
    }

    std::string pageDe(const std::string &record, int n) {
        const std::string sortie = dossier + "/partie" + std::to_string(n) + ".html";
        const Execution e = ecrirePageCapturee(record, n, sortie, dossier);
        EXPECT_EQ(e.statut, 0) << e.err;
        return sortie;
    }
    void ouvrir(const std::string &page, int largeur = 1280, int hauteur = 900,
                bool mobile = false) {
        onglet->ouvrir("file://" + page, largeur, hauteur, mobile);
    }
    std::vector<std::string> textes(const std::string &selecteur) {
        return onglet->evaluer("(" + std::string(TEXTES) + ")(" + json(selecteur).dump() + ")");
    }
    void garderCapture(const std::string &nom) {
        std::ofstream(std::string(ARTEFACTS) + "/" + nom, std::ios::binary) << onglet->capture();
    }

    // The board shown is the library's position after move k, drawn at the standard geometry.
    void verifierPlateau(const Position &attendue, int k) {
        SCOPED_TRACE("coup " + std::to_string(k));
        const json lu = onglet->evaluer(LIRE_PLATEAU);
        EXPECT_EQ(lu["coup"], std::to_string(k));
        EXPECT_EQ(lu["texte"], std::to_string(k));
        const json &cases = lu["cases"];
        ASSERT_EQ(cases.size(), size_t(NB_COLONNES));
        // One grid step, from two cells far apart; every cell must sit on the grid.
        const auto &A = plateau::CASES[0], &B = plateau::CASES[NB_COLONNES - 1];
        const double pasX =
                         (cases[NB_COLONNES - 1]["x"].get<double>() - cases[0]["x"].get<double>()) /
                         (B.colonne - A.colonne),
                     pasY =
                         (cases[NB_COLONNES - 1]["y"].get<double>() - cases[0]["y"].get<double>()) /
                         (B.ligne - A.ligne);
        EXPECT_GT(pasX, 10);
        EXPECT_NEAR(pasX, pasY, 0.5);
        for (int i = 0; i < NB_COLONNES; ++i) {
            const json &c = cases[size_t(i)];
            const Colonne &col = attendue.colonnes[i];
            EXPECT_EQ(c["cell"], i);
            EXPECT_NEAR(
                c["x"].get<double>(),
                cases[0]["x"].get<double>() + (plateau::CASES[i].colonne - A.colonne) * pasX, 0.5)
                << "case " << i;
            EXPECT_NEAR(c["y"].get<double>(),
                        cases[0]["y"].get<double>() + (plateau::CASES[i].ligne - A.ligne) * pasY,
                        0.5)
                << "case " << i;
            EXPECT_EQ(c["hauteur"], col.hauteur) << "case " << i;
            EXPECT_EQ(c["sommet"], COULEURS[col.sommet]) << "case " << i;
            // What is drawn: one disc per piece, the top one in the stack's colour with the height.
            EXPECT_EQ(c["disques"], col.hauteur) << "case " << i;
            if (col.hauteur > 0) {
                EXPECT_EQ(couleurVue(c["fond"]), COULEURS[col.sommet]) << "case " << i;
                EXPECT_EQ(c["texte"], std::to_string(col.hauteur)) << "case " << i;
                EXPECT_GT(c["largeurSommet"].get<double>(), pasX / 3) << "case " << i;
            }
        }
    }

    // Beside the board: the move with its mover, its refused answers and the score.
    void verifierEtat(const Partie &p, const std::vector<Position> &positions, int k) {
        SCOPED_TRACE("coup " + std::to_string(k));
        const std::vector<std::string> etat = textes("#etat p");
        std::vector<std::string> attendu;
        if (k == 0) {
            attendu.push_back("Départ");
        } else {
            const CoupJoue &c = p.coups[size_t(k - 1)];
            for (const RefusNote &r : p.refus)
                if (r.coup == k)
                    attendu.push_back("Coup refusé à " + nomDe(p, r.couleur) + " : " + r.raison +
                                      " (essai " + std::to_string(r.essai) + ")");
            attendu.push_back("Coup " + std::to_string(k) + " : " + nomDe(p, c.couleur) + " joue " +
                              std::to_string(c.coup.origine) + " → " +
                              std::to_string(c.coup.destination));
            if (c.hasard) attendu.push_back("Coup tiré au hasard par l’arbitre.");
        }
        if (k < int(p.coups.size()))
            attendu.push_back("Trait : " + nomDe(p, positions[size_t(k)].tour));
        if (k == int(p.coups.size())) {
            for (const RefusNote &r : p.refus)
                if (r.coup > k)
                    attendu.push_back("Coup refusé à " + nomDe(p, r.couleur) + " : " + r.raison +
                                      " (essai " + std::to_string(r.essai) + ")");
            if (p.forfait.couleur != VIDE)
                attendu.push_back(nomDe(p, p.forfait.couleur) +
                                  " perd par forfait : " + p.forfait.detail);
            attendu.push_back("Fin de la partie après " + std::to_string(k) + " coups. " +
                              (p.resultat == VIDE
                                   ? std::string("Partie nulle.")
                                   : "Vainqueur : " + nomDe(p, uint8_t(p.resultat))));
        }
        EXPECT_EQ(etat, attendu);
        const Score s = evaluerScore(positions[size_t(k)]);
        EXPECT_EQ(
            textes("#score p"),
            std::vector<std::string>({"jaune : " + std::to_string(s.nbJaunes) + " pile(s), dont " +
                                          std::to_string(s.nbJaunes5) + " de 5",
                                      "rouge : " + std::to_string(s.nbRouges) + " pile(s), dont " +
                                          std::to_string(s.nbRouges5) + " de 5"}));
    }
};

// The whole game move by move with the arrow keys, then back and forth with the other keys.
TEST_F(Navigation, ToutLaPartieAuClavier) {
    const Partie p = lirePartie(fichier, PARTIE_REFUS);
    const std::vector<Position> positions = positionsDe(p);
    const int m = int(p.coups.size());
    ASSERT_GT(m, 12);
    ouvrir(pageDe(fichier, PARTIE_REFUS));
    EXPECT_EQ(onglet->evaluer("document.getElementById('total').textContent"), std::to_string(m));
    verifierPlateau(positions[0], 0);
    verifierEtat(p, positions, 0);
    for (int k = 1; k <= m; ++k) {
        onglet->touche("ArrowRight");
        verifierPlateau(positions[size_t(k)], k);
        verifierEtat(p, positions, k);
    }
    garderCapture("page_fin.png");
    onglet->touche("ArrowRight"); // nothing after the last move
    verifierPlateau(positions[size_t(m)], m);
    onglet->touche("Home");
    verifierPlateau(positions[0], 0);
    onglet->touche("ArrowLeft"); // nothing before the start
    verifierPlateau(positions[0], 0);
    onglet->touche("End");
    verifierPlateau(positions[size_t(m)], m);
    for (int i = 0; i < 3; ++i) onglet->touche("ArrowLeft");
    verifierPlateau(positions[size_t(m - 3)], m - 3);
    onglet->touche("ArrowUp");
    verifierPlateau(positions[size_t(m - 4)], m - 4);
    onglet->touche("ArrowDown");
    verifierPlateau(positions[size_t(m - 3)], m - 3);
    verifierEtat(p, positions, m - 3);
}

// Clicks on the move list, the buttons and the slider, as a person makes them.
TEST_F(Navigation, ListeBoutonsEtCurseur) {
    const Partie p = lirePartie(fichier, PARTIE_REFUS);
    const std::vector<Position> positions = positionsDe(p);
    const int m = int(p.coups.size());
    ASSERT_GT(m, 12);
    ouvrir(pageDe(fichier, PARTIE_REFUS));

    // Each entry names its mover; those with refused answers say so.
    const std::vector<std::string> qui = textes("#coups button[data-coup] .qui");
    ASSERT_EQ(qui.size(), size_t(m + 1));
    for (int k = 1; k <= m; ++k)
        EXPECT_EQ(qui[size_t(k)], std::string(COULEURS[p.coups[size_t(k - 1)].couleur]) + " · " +
                                      p.nom(p.coups[size_t(k - 1)].couleur));
    std::vector<std::string> marques, attendues;
    for (const std::string &s : textes("#coups button[data-coup] .details"))
        marques.push_back(s.find("refusée") != std::string::npos ? "refus" : "");
    for (int k = 0; k <= m; ++k) {
        bool refus = false;
        for (const RefusNote &r : p.refus) refus = refus || r.coup == k;
        attendues.push_back(refus ? "refus" : "");
    }
    EXPECT_EQ(marques, attendues);

    for (int k : {7, m / 2, 0, m, 1}) {
        onglet->cliquerSur("#coups button[data-coup=\"" + std::to_string(k) + "\"]");
        verifierPlateau(positions[size_t(k)], k);
        EXPECT_EQ(onglet->evaluer("document.querySelector('#coups [aria-current]').dataset.coup"),
                  std::to_string(k));
        if (k == m / 2) garderCapture("page_bureau.png");
    }
    verifierEtat(p, positions, 1);

    const std::pair<const char *, int> boutons[] = {
        {"#premier", 0}, {"#suivant", 1}, {"#suivant", 2}, {"#precedent", 1}, {"#dernier", m}};
    for (const auto &[bouton, k] : boutons) {
        onglet->cliquerSur(bouton);
        verifierPlateau(positions[size_t(k)], k);
    }
    EXPECT_EQ(onglet->evaluer("[document.getElementById('suivant').disabled, "
                              "document.getElementById('dernier').disabled]"),
              json::array({true, true}));

    // The slider: its two ends by mouse, then a key while it has the focus moves one move only.
    const json piste = onglet->evaluer("(() => { const b = document.getElementById('curseur')"
                                       ".getBoundingClientRect(); return [b.left, b.right, b.top"
                                       " + b.height / 2]; })()");
    onglet->cliquer(piste[0].get<double>() + 1, piste[2].get<double>());
    verifierPlateau(positions[0], 0);
    onglet->cliquer(piste[1].get<double>() - 1, piste[2].get<double>());
    verifierPlateau(positions[size_t(m)], m);
    EXPECT_EQ(onglet->evaluer("document.activeElement.id"), "curseur");
    onglet->touche("ArrowLeft");
    verifierPlateau(positions[size_t(m - 1)], m - 1);
    onglet->evaluer("(() => { const c = document.getElementById('curseur'); c.value = 5;"
                    " c.dispatchEvent(new Event('input')); })()");
    verifierPlateau(positions[5], 5);
}

// Moves drawn by the referee, refused answers after the last move and a forfeit.
TEST_F(Navigation, HasardEtForfait) {
    {
        const Partie p = lirePartie(fichier, PARTIE_HASARD);
        const std::vector<Position> positions = positionsDe(p);
        ouvrir(pageDe(fichier, PARTIE_HASARD));
        size_t auHasard = 0;
        for (const CoupJoue &c : p.coups) auHasard += c.hasard;
        EXPECT_GT(auHasard, 0u);
        EXPECT_EQ(textes("#coups .hasard").size(), auHasard);
        // The header counts them for the player they were drawn for (yellow never moves here).
        EXPECT_EQ(textes("#resultat .hasard"),
                  std::vector<std::string>(
                      {"— " + std::to_string(auHasard) + " coups tirés au hasard pour jaune"}));
        onglet->touche("ArrowRight");
        verifierPlateau(positions[1], 1);
        verifierEtat(p, positions, 1);
    }
    const Partie p = lirePartie(fichier, PARTIE_FORFAIT);
    const std::vector<Position> positions = positionsDe(p);
    const int m = int(p.coups.size());
    ouvrir(pageDe(fichier, PARTIE_FORFAIT));
    EXPECT_EQ(textes("#resultat .forfait"),
              std::vector<std::string>({"— forfait de rouge (" + p.forfait.mot() + ")"}));
    EXPECT_EQ(textes("#coups button[data-fin] .qui"),
              std::vector<std::string>({"Forfait : " + nomDe(p, ROUGE)}));
    onglet->cliquerSur("#coups button[data-fin]");
    verifierPlateau(positions[size_t(m)], m);
    verifierEtat(p, positions, m);
    garderCapture("page_forfait.png");

    // No move at all: the start is also the end.
    const Partie vide = lirePartie(fichier, PARTIE_VIDE);
    ouvrir(pageDe(fichier, PARTIE_VIDE));
    verifierPlateau(vide.depart, 0);
    verifierEtat(vide, positionsDe(vide), 0);
    EXPECT_EQ(textes("#coups button[data-fin] .qui"),
              std::vector<std::string>({"Forfait : " + nomDe(vide, JAUNE)}));
}

// Texts from the record stay text: no script of theirs runs, no element of theirs appears.
TEST_F(Navigation, TextesHostiles) {
    Partie p = lirePartie(fichier, PARTIE_FORFAIT);
    p.jaune = "</script><script>window.pirate = 1</script><!--";
    p.rouge = "<img src=x onerror=\"window.pirate = 2\"> & '@DONNEES@'";
    p.refus[0].raison = "<b>gras</b>";
    p.forfait.detail = "<svg onload=window.pirate=3>";
    const std::string record = dossier + "/hostile.jsonl";
    ASSERT_FALSE(arbitre::ajouterLigne(record, arbitre::versJson(p))) << "record not written";
    ouvrir(pageDe(record, 1));
    EXPECT_EQ(onglet->evaluer("typeof window.pirate"), "undefined");
    EXPECT_EQ(onglet->evaluer("document.scripts.length"), 2);
    EXPECT_EQ(onglet->evaluer("document.querySelectorAll('img, b').length"), 0);
    EXPECT_EQ(onglet->evaluer("document.querySelectorAll('svg').length"), 5); // board, 4 buttons
    EXPECT_EQ(onglet->evaluer("document.title"),
              "Partie 1 : " + p.jaune + " (jaune) – " + p.rouge + " (rouge)");
    EXPECT_EQ(textes("#nom-jaune"), std::vector<std::string>({p.jaune}));
    EXPECT_EQ(textes("#nom-rouge"), std::vector<std::string>({p.rouge}));
    onglet->touche("End");
    verifierEtat(p, positionsDe(p), int(p.coups.size()));
    EXPECT_EQ(onglet->evaluer("typeof window.pirate"), "undefined");
}

// A phone's width: nothing wider than the screen, and the list still takes a tap.
TEST_F(Navigation, Telephone) {
    const Partie p = lirePartie(fichier, PARTIE_REFUS);
    const std::vector<Position> positions = positionsDe(p);
    ASSERT_GT(p.coups.size(), 12u);
    ouvrir(pageDe(fichier, PARTIE_REFUS), 390, 844, true);
    EXPECT_EQ(onglet->evaluer("window.innerWidth"), 390);
    const json largeurs = onglet->evaluer(
        "(() => { const b = (id) => document.getElementById(id).getBoundingClientRect();"
        " return {page: document.documentElement.scrollWidth, plateau: b('plateau').right,"
        " dernier: b('dernier').right, liste: b('coups').right, hauteurPlateau:"
        " b('plateau').height}; })()");
    EXPECT_LE(largeurs["page"].get<double>(), 390) << largeurs.dump();
    EXPECT_LE(largeurs["plateau"].get<double>(), 390) << largeurs.dump();
    EXPECT_LE(largeurs["dernier"].get<double>(), 390) << largeurs.dump();
    EXPECT_LE(largeurs["liste"].get<double>(), 390) << largeurs.dump();
    EXPECT_GT(largeurs["hauteurPlateau"].get<double>(), 300) << largeurs.dump();
    onglet->cliquerSur("#coups button[data-coup=\"12\"]");
    verifierPlateau(positions[12], 12);
    garderCapture("page_telephone.png");
}

// An analysed game: its graph has one point per position and a marker at the current one; the
// arrow on the board joins the cells of the current position's best move; the panel says the
// evaluation; the moves that lost most are marked; a click on the graph goes to that position.
constexpr const char *LIRE_ANALYSE = R"js((() => {
  const centre = (e) => { const b = e.getBoundingClientRect(); return [b.left + b.width / 2, b.top + b.height / 2]; };
  const f = document.getElementById('fleche'), l = f && f.querySelector('line');
  const ecran = (x, y) => { const p = new DOMPoint(x, y).matrixTransform(l.getScreenCTM()); return [p.x, p.y]; };
  const r = document.querySelector('#courbe .repere');
  return {
    points: [...document.querySelectorAll('#courbe circle.point')].map(c => ({coup: +c.dataset.coup, centre: centre(c)})),
    repere: r ? [+r.dataset.coup, centre(r)[0]] : null,
    origine: f && f.dataset.origine !== undefined ? +f.dataset.origine : null,
    destination: f && f.dataset.destination !== undefined ? +f.dataset.destination : null,
    debut: l ? ecran(+l.getAttribute('x1'), +l.getAttribute('y1')) : null,
    pointe: l ? ecran(f.querySelector('path').getPointAtLength(0).x, f.querySelector('path').getPointAtLength(0).y) : null,
    cases: [...document.querySelectorAll('#plateau [data-cell] rect')].map(centre),
    graphe: document.getElementById('courbe') !== null,
    evaluation: document.getElementById('evaluation') !== null
  };
})())js";

TEST_F(Navigation, GrapheEtFlecheDeLAnalyse) {
    const Partie p = partieAnalysee();
    const std::vector<Position> positions = positionsDe(p);
    const int m = int(p.coups.size());
    ASSERT_GE(m, 3);
    const std::string record = dossier + "/analyse.jsonl";
    std::remove(record.c_str());
    ASSERT_FALSE(arbitre::ajouterLigne(record, arbitre::versJson(p)));
    ouvrir(pageDe(record, 1));
    EXPECT_EQ(textes("#coups .marque"), std::vector<std::string>({"?!", "?!"}));
    for (int k = 0; k <= m; ++k) {
        SCOPED_TRACE("position " + std::to_string(k));
        if (k > 0) onglet->touche("ArrowRight");
        const json a = onglet->evaluer(LIRE_ANALYSE);
        ASSERT_EQ(a["points"].size(), size_t(m + 1));
        EXPECT_EQ(a["graphe"], true);
        EXPECT_EQ(a["evaluation"], true);
        EXPECT_EQ(a["repere"][0], k);
        EXPECT_NEAR(a["repere"][1].get<double>(), a["points"][size_t(k)]["centre"][0].get<double>(),
                    1);
        const arbitre::Evaluation &e = p.analyse[size_t(k)];
        const std::string valeur = k != 1                   ? "égalité"
                                   : p.depart.tour == JAUNE ? "rouge mène de 1,5 pile"
                                                            : "jaune mène de 1,5 pile";
        std::vector<std::string> panneau = {"Évaluation : " + valeur};
        if (k < m) {
            ASSERT_TRUE(e.aCoup);
            EXPECT_EQ(a["origine"], e.meilleur.origine);
            EXPECT_EQ(a["destination"], e.meilleur.destination);
            // The arrow starts at the origin's centre; its point is within a quarter of a cell of
            // the destination's.
            const json &o = a["cases"][e.meilleur.origine], &d = a["cases"][e.meilleur.destination];
            const double pas =
                std::hypot(a["cases"][1][0].get<double>() - a["cases"][0][0].get<double>(),
                           a["cases"][1][1].get<double>() - a["cases"][0][1].get<double>());
            EXPECT_NEAR(a["debut"][0].get<double>(), o[0].get<double>(), 1);
            EXPECT_NEAR(a["debut"][1].get<double>(), o[1].get<double>(), 1);
            EXPECT_LT(std::hypot(a["pointe"][0].get<double>() - d[0].get<double>(),
                                 a["pointe"][1].get<double>() - d[1].get<double>()),
                      pas / 4);
            panneau.push_back("Meilleur coup : " + std::to_string(e.meilleur.origine) + " → " +
                              std::to_string(e.meilleur.destination));
        } else {
            EXPECT_TRUE(a["origine"].is_null());
            EXPECT_TRUE(a["debut"].is_null());
            panneau.push_back(std::string("Prouvé : ") + (p.resultat == JAUNE   ? "jaune gagne"
                                                          : p.resultat == ROUGE ? "rouge gagne"
                                                                                : "nulle"));
        }
        panneau.push_back("Profondeur : 7 coup(s)");
        if (k == 1 || k == 2)
            panneau.push_back("Coup " + std::to_string(k) + " ?! : perd plus d'une pile");
        EXPECT_EQ(textes("#evaluation p"), panneau);
        if (k == 1) garderCapture("page_analyse.png");
    }
    // A click on the graph goes to the position under it, each one in turn from the last.
    for (int k = m; k >= 0; --k) {
        SCOPED_TRACE("clic sur " + std::to_string(k));
        const json a = onglet->evaluer(LIRE_ANALYSE);
        const json &c = a["points"][size_t(k)]["centre"];
        onglet->cliquer(c[0].get<double>(), c[1].get<double>() + 6);
        verifierPlateau(positions[size_t(k)], k);
        EXPECT_EQ(onglet->evaluer(LIRE_ANALYSE)["repere"][0], k);
    }

    // Without an analysis, no graph, no arrow, no evaluation.
    ouvrir(pageDe(fichier, PARTIE_REFUS));
    const json a = onglet->evaluer(LIRE_ANALYSE);
    EXPECT_EQ(a["graphe"], false);
    EXPECT_EQ(a["evaluation"], false);
    EXPECT_TRUE(a["repere"].is_null());
    EXPECT_TRUE(a["debut"].is_null());
}

// The game played to its end with a made-up analysis whose values go round the scale: on it, the
// lines of +-2 and +-4 stacks, beyond the graph's five stacks both ways, and between.
constexpr int32_t VALEURS_ANALYSE[] = {0, 200, -200, 400, -400, 150, -50, 800, -800, 500};

Partie partieAnalyseeLongue(Partie p) {
    const std::vector<Position> positions = positionsDe(p);
    p.analyse.clear();
    for (size_t k = 0; k < positions.size(); ++k) {
        const ListeCoups l = getCoupsLegaux(positions[k]);
        arbitre::Evaluation e;
        e.aCoup = l.nombre > 0;
        if (e.aCoup) e.meilleur = l.coups[0];
        e.prouve = !e.aCoup;
        if (e.prouve) e.resultat = p.resultat;
        e.valeur = e.prouve ? 0 : VALEURS_ANALYSE[k % std::size(VALEURS_ANALYSE)];
        e.profondeur = 3;
        p.analyse.push_back(e);
    }
    return p;
}

// Where the graph's texts and points are on screen: a text at its anchor (the place it is set
// at), a point at its centre; the smallest text size in CSS pixels; the legend; the current move.
constexpr const char *LIRE_GRAPHE = R"js((() => {
  const c = document.getElementById('courbe'), l = document.getElementById('legende-courbe');
  const ancre = (t) => { const p = new DOMPoint(+t.getAttribute('x'), +t.getAttribute('y')).matrixTransform(t.getScreenCTM()); return [p.x, p.y]; };
  const centre = (e) => { const b = e.getBoundingClientRect(); return [b.left + b.width / 2, b.top + b.height / 2]; };
  const ecran = (e) => parseFloat(getComputedStyle(e).fontSize) * e.getScreenCTM().a;
  const courant = [...c.querySelectorAll('.point.courant')];
  return {
    piles: [...c.querySelectorAll('text.graduation-piles')].map(t => ({texte: t.textContent, ancre: ancre(t)})),
    coups: [...c.querySelectorAll('text.graduation-coups')].map(t => ({texte: t.textContent, ancre: ancre(t)})),
    zones: [...c.querySelectorAll('text.nom-zone')].map(t => ({texte: t.textContent, ancre: ancre(t)})),
    points: [...c.querySelectorAll('circle.point')].map(centre),
    legende: [...l.querySelectorAll('li')].map(e => e.textContent.trim()),
    tailleTextes: Math.min(...[...c.querySelectorAll('text')].map(ecran)),
    tailleLegende: parseFloat(getComputedStyle(l).fontSize),
    courant: courant.map(p => +p.dataset.coup),
    repere: +c.querySelector('.repere').dataset.coup,
    droite: Math.max(c.getBoundingClientRect().right, l.getBoundingClientRect().right),
    largeurPage: document.documentElement.scrollWidth
  };
})())js";

// A phone's screen and a desktop's, as the pages are looked at.
struct Ecran {
    const char *nom;
    int largeur, hauteur;
    bool mobile;
};
constexpr Ecran ECRANS[] = {{"telephone", 390, 844, true}, {"bureau", 1280, 900, false}};

// The graph of a long analysed game, at both widths: a scale in stacks whose lines the points
// follow (yellow's lead above 0, red's below), move numbers under the points they name, the
// legend, the current move marked, all of it readable and within the screen.
TEST_F(Navigation, GrapheGradueEtLegende) {
    const Partie p = partieAnalyseeLongue(lirePartie(fichier, PARTIE_REFUS));
    const int m = int(p.coups.size());
    ASSERT_GT(m, 20);
    const std::string record = dossier + "/analyse_longue.jsonl";
    std::remove(record.c_str());
    ASSERT_FALSE(arbitre::ajouterLigne(record, arbitre::versJson(p)));
    const std::string page = pageDe(record, 1);
    // Move numbers every 1, 2, 5, 10 or 20 moves, at most nine of them.
    int pas = 50;
    for (const int essai : {20, 10, 5, 2, 1})
        if (double(m) / essai <= 8) pas = essai;
    std::vector<std::string> numeros;
    for (int k = 0; k <= m; k += pas) numeros.push_back(std::to_string(k));
    ASSERT_GE(numeros.size(), 3u);
    for (const Ecran &e : ECRANS) {
        SCOPED_TRACE(e.nom);
        ouvrir(page, e.largeur, e.hauteur, e.mobile);
        const json g = onglet->evaluer(LIRE_GRAPHE);
        std::vector<std::string> piles;
        for (const json &t : g["piles"]) piles.push_back(t["texte"]);
        EXPECT_EQ(piles, std::vector<std::string>({"+4", "+2", "0", "−2", "−4"}));
        ASSERT_EQ(g["piles"].size(), 5u);
        const double zero = g["piles"][2]["ancre"][1],
                     pile = (zero - g["piles"][1]["ancre"][1].get<double>()) / 2;
        EXPECT_GT(pile, 5);
        for (size_t i = 0; i < 5; ++i)
            EXPECT_NEAR(g["piles"][i]["ancre"][1].get<double>(), zero - (4 - 2 * double(i)) * pile,
                        0.5)
                << piles[i];
        // Every point at its value, in stacks, five at most either way; a win at the edge.
        ASSERT_EQ(g["points"].size(), size_t(m + 1));
        for (int i = 0; i <= m; ++i) {
            const arbitre::Evaluation &a = p.analyse[size_t(i)];
            const int32_t trace = !a.prouve             ? a.valeur
                                  : a.resultat == JAUNE ? 500
                                  : a.resultat == ROUGE ? -500
                                                        : 0;
            EXPECT_NEAR(g["points"][size_t(i)][1].get<double>(),
                        zero - std::clamp(trace, -500, 500) / 100.0 * pile, 1)
                << "point " << i;
        }
        EXPECT_LT(g["zones"][0]["ancre"][1].get<double>(), zero);
        EXPECT_GT(g["zones"][1]["ancre"][1].get<double>(), zero);
        EXPECT_EQ(g["zones"][0]["texte"], "jaune");
        EXPECT_EQ(g["zones"][1]["texte"], "rouge");

        // The move numbers under their points, below the lowest a point can be.
        std::vector<std::string> coups;
        for (const json &t : g["coups"]) coups.push_back(t["texte"]);
        EXPECT_EQ(coups, numeros);
        for (size_t i = 0; i < coups.size(); ++i) {
            const json &x = g["coups"][i]["ancre"];
            EXPECT_NEAR(x[0].get<double>(),
                        g["points"][size_t(std::stoi(coups[i]))][0].get<double>(), 0.5)
                << coups[i];
            EXPECT_GT(x[1].get<double>(), zero + 5 * pile + 5) << coups[i];
        }
        EXPECT_EQ(
            g["legende"],
            json::array({"valeur de la position, en piles, après chaque coup (numéros en bas)",
                         "au-dessus de 0 : jaune mène (+2 : de 2 piles)",
                         "au-dessous de 0 : rouge mène (−2 : de 2 piles)", "coup affiché",
                         "coup qui perd plus d’une pile (?!, ?, ?\?)",
                         "Tout en haut ou tout en bas : gain prouvé, ou avance de 5 "
                         "piles et plus."}));
        EXPECT_GE(g["tailleTextes"].get<double>(), 11);
        EXPECT_GE(g["tailleLegende"].get<double>(), 11);
        EXPECT_LE(g["droite"].get<double>(), e.largeur);
        EXPECT_LE(g["largeurPage"].get<double>(), e.largeur);

        // The current move: its point and the marker, wherever the page goes.
        for (int k : {7, m, 0}) {
            SCOPED_TRACE("coup " + std::to_string(k));
            onglet->cliquerSur("#coups button[data-coup=\"" + std::to_string(k) + "\"]");
            const json c = onglet->evaluer(LIRE_GRAPHE);
            EXPECT_EQ(c["courant"], json::array({k}));
            EXPECT_EQ(c["repere"], k);
        }
        onglet->touche("Home");
        onglet->touche("ArrowRight");
        EXPECT_EQ(onglet->evaluer(LIRE_GRAPHE)["courant"], json::array({1}));
    }
}

// At both widths, the cell numbers read at 11 CSS pixels or more, at the start and with the
// stacks of the end; the rules panel opens; screenshots of the page with the graph and the rules.
TEST_F(Navigation, NumerosLisiblesEtRegles) {
    const Partie p = partieAnalyseeLongue(lirePartie(fichier, PARTIE_REFUS));
    const std::string record = dossier + "/regles.jsonl";
    std::remove(record.c_str());
    ASSERT_FALSE(arbitre::ajouterLigne(record, arbitre::versJson(p)));
    const std::string page = pageDe(record, 1);
    for (const Ecran &e : ECRANS) {
        SCOPED_TRACE(e.nom);
        ouvrir(page, e.largeur, e.hauteur, e.mobile);
        verifierNumeros(onglet->evaluer(LIRE_NUMEROS), 11);
        onglet->touche("End");
        verifierNumeros(onglet->evaluer(LIRE_NUMEROS), 11);
        verifierPlateau(positionsDe(p).back(), int(p.coups.size()));
        EXPECT_EQ(ouvrirRegles(*onglet).size(), 7u);
        onglet->touche("Home");
        for (int i = 0; i < 10; ++i) onglet->touche("ArrowRight");
        EXPECT_LE(onglet->evaluer("document.documentElement.scrollWidth").get<int>(), e.largeur);
        garderCapture(std::string("page_regles_graphe_") + e.nom + ".png");
    }
}

// The page as an English referee writes it: the language the browser is told, the script's texts
// and the rules in English, over the same game.
TEST_F(Navigation, EnAnglais) {
    const Partie p = lirePartie(fichier, PARTIE_FORFAIT);
    const std::vector<Position> positions = positionsDe(p);
    const std::string page = dossier + "/anglais.html";
    setenv("LANGUAGE", "en", 1);
    const Execution e = lancerArbitre(
        {"rejouer", "--html", page, fichier, std::to_string(PARTIE_FORFAIT)}, dossier);
    setenv("LANGUAGE", "fr", 1);
    ASSERT_EQ(e.statut, 0) << e.err;
    ouvrir(page);
    EXPECT_EQ(onglet->evaluer("document.documentElement.lang").get<std::string>(), "en");
    const std::vector<std::string> forfait = textes("#resultat .forfait");
    ASSERT_EQ(forfait.size(), 1u);
    EXPECT_EQ(forfait[0].rfind("— forfeit by red (", 0), 0u) << forfait[0];
    EXPECT_EQ(textes("#coups button[data-fin] .qui"),
              std::vector<std::string>({"Forfeit: red (" + p.nom(ROUGE) + ")"}));
    onglet->cliquerSur("#coups button[data-fin]");
    verifierPlateau(positions.back(), int(p.coups.size()));
    EXPECT_EQ(textes(".regles summary"), std::vector<std::string>({"Rules of the game"}));
    const std::vector<std::string> regles = textes(".regles li");
    garderCapture("page_anglais.png");
    ouvrir(pageDe(fichier, PARTIE_FORFAIT));
    const std::vector<std::string> reglesFrancaises = textes(".regles li");
    ASSERT_EQ(regles.size(), 7u);
    ASSERT_EQ(reglesFrancaises.size(), 7u);
    for (size_t i = 0; i < regles.size(); ++i) EXPECT_NE(regles[i], reglesFrancaises[i]);
}

} // namespace

int main(int argc, char **argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (cheminNavigateur().empty()) {
        printf("Chromium introuvable (%s) : le test de la page dans le navigateur est ignoré. "
               "Installez le paquet chromium.\n",
               getenv("CHROMIUM") != nullptr ? getenv("CHROMIUM") : "/usr/bin/chromium");
        return 77;
    }
    return RUN_ALL_TESTS();
}
