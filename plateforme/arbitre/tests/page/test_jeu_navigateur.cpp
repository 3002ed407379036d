// A person's game in a real browser (headless Chromium): the referee serves the page
// (arbitre partie --navigateur --personne jaune ia_glouton) and the test plays the whole game by
// clicks, a stack then one of its highlighted destinations, as a person would; against ia_fort,
// the page shows its level and the rematch may be asked at another. Every board the page
// draws is read back and checked against the position the rules library computes from the moves,
// and the game recorded with --partie against them all; wrong clicks change nothing and send
// nothing; a browser without the token gets nothing. Screenshots at a phone's and a desktop's width
// go to CAPTURES. Exits with 77 (skipped) when there is no Chromium.
#include "mesures.h"
#include "navigateur.h"
#include "parties.h"
#include "plateau.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <memory>
#include <set>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char **environ;

namespace {

using namespace page_test;
using nlohmann::json;

constexpr const char *COULEURS[] = {"vide", "jaune", "rouge"};
constexpr const char *NOM = "camille"; // the login name the referee finds: the person's name

// What the page offers and says, its clocks as shown.
constexpr const char *LIRE_ETAT = R"js((() => {
  const vu = (id) => !document.getElementById(id).hidden;
  const pendule = (c) => { const p = document.getElementById('pendule-' + c);
    return p ? {texte: p.textContent, enCours: p.classList.contains('en-cours')} : null; };
  return {titre: document.getElementById('titre').textContent,
          message: document.getElementById('message').textContent,
          abandon: vu('abandon'), rejeu: vu('rejeu'), revanche: vu('revanche'),
          terminer: vu('terminer'), vitesse: vu('vitesse'), pendules: vu('pendules'),
          jaune: pendule('jaune'), rouge: pendule('rouge'),
          coups: document.querySelectorAll('#coups li').length};
})())js";

// What the page shows: each cell as drawn and marked, the move list, whether the game is over.
constexpr const char *LIRE_PAGE = R"js((() => {
  const cases = [...document.querySelectorAll('#plateau [data-cell]')].map(g => {
    const s = g.querySelector('circle.sommet'), t = g.querySelector('text.hauteur');
    return {cell: +g.dataset.cell, hauteur: +g.dataset.hauteur, sommet: g.dataset.sommet,
            disques: g.querySelectorAll('circle').length,
            fond: s ? getComputedStyle(s).fill : '', texte: t ? t.textContent : '',
            jouable: g.classList.contains('jouable'), choisie: g.classList.contains('choisie'),
            cible: g.classList.contains('cible')};
  });
  return {cases, coups: [...document.querySelectorAll('#coups li')].map(l => l.textContent),
          fini: !document.getElementById('terminer').hidden,
          message: document.getElementById('message').textContent};
})())js";

// The colour word a drawn fill stands for: yellow and red as a person tells them apart.
std::string couleurVue(const std::string &fond) {
    int r, v, b;
    if (sscanf(fond.c_str(), "rgb(%d, %d, %d)", &r, &v, &b) != 3) return "illisible " + fond;
    if (r > 180 && v > 150 && b < 120) return "jaune";
    if (r > 150 && v < 100 && b < 100) return "rouge";
    return "ni jaune ni rouge " + fond;
}

// A move of the list, "jaune (vous) : 12 → 13", as origin and destination.
Coup coupDeLaListe(const std::string &texte) {
    const size_t deuxPoints = texte.rfind(" : ");
    int o = -1, d = -1;
    if (deuxPoints == std::string::npos ||
        sscanf(texte.c_str() + deuxPoints + 3, "%d → %d", &o, &d) != 2)
        throw std::runtime_error("coup illisible : " + texte);
    return Coup{uint8_t(o), uint8_t(d)};
}

std::set<int> cellules(const json &page, const char *marque) {
    std::set<int> r;
    for (const json &c : page["cases"])
        if (c[marque].get<bool>()) r.insert(c["cell"].get<int>());
    return r;
}

// The two widths the page is looked at: a phone's and a desktop's.
struct Ecran {
    const char *nom;
    int largeur, hauteur;
    bool mobile;
};
constexpr Ecran ECRANS[] = {{"telephone", 390, 844, true}, {"bureau", 1280, 900, false}};

class JeuDansLeNavigateur : public ::testing::Test {
  protected:
    std::string dossier, record, url;
    int port = 0;
    pid_t arbitre = -1;
    std::unique_ptr<Navigateur> navigateur;
    std::unique_ptr<Onglet> onglet;

    void SetUp() override {
        signal(SIGPIPE, SIG_IGN);
        dossier = dossierTemporaire("jeu");
        record = dossier + "/partie.jsonl";
        navigateur = std::make_unique<Navigateur>();
        navigateur->lancer(cheminNavigateur(), dossier + "/profil",
                           std::string(ARTEFACTS) + "/chromium-jeu.log");
        onglet = std::make_unique<Onglet>(*navigateur);
    }

    // The referee with the person in the browser (or, without --personne, watching two programs);
    // no desktop, so it only prints the address.
    void lancerArbitre(std::vector<std::string> options) {
        const std::string out = dossier + "/arbitre.out";
        std::vector<std::string> args = {ARBITRE, "partie",   "--navigateur", "--couleurs",
                                         "non",   "--partie", record};
        args.insert(args.end(), options.begin(), options.end());
        std::vector<char *> argv;
        for (std::string &a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&fa, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&fa, 2, (dossier + "/arbitre.err").c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int r = posix_spawn(&arbitre, argv[0], &fa, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&fa);
        ASSERT_EQ(r, 0) << ARBITRE;
        const std::string annonce = "Partie dans le navigateur : http://127.0.0.1:";
        for (int i = 0; i < 3000 && url.empty(); ++i) {
            const std::string texte = lire(out);
            const size_t fin = texte.find('\n');
            if (texte.rfind(annonce, 0) == 0 && fin != std::string::npos) {
                url = texte.substr(annonce.size() - 17, fin - annonce.size() + 17);
                port = std::stoi(texte.substr(annonce.size()));
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ASSERT_FALSE(url.empty()) << lire(out) << lire(dossier + "/arbitre.err");
    }

    // Waits until the page's script says yes (bounded); the last answer.
    json quand(const std::string &expression) {
        json r;
        for (int i = 0; i < 6000; ++i) {
            r = onglet->evaluer(expression);
            if (r.is_boolean() ? r.get<bool>() : !r.is_null()) return r;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        ADD_FAILURE() << "never: " << expression;
        return r;
    }

    // Waits for the referee to end; its exit status.
    int fin() {
        int statut = -1;
        for (int i = 0; i < 3000 && waitpid(arbitre, &statut, WNOHANG) != arbitre; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        arbitre = -1;
        return WIFEXITED(statut) ? WEXITSTATUS(statut) : -1;
    }

    void TearDown() override {
        onglet.reset();
        navigateur.reset();
        std::system(("rm -rf '" + dossier + "/profil'").c_str());
        if (arbitre > 0 && waitpid(arbitre, nullptr, WNOHANG) == 0) {
            kill(arbitre, SIGKILL);
            waitpid(arbitre, nullptr, 0);
        }
    }

    // The page's moves sent to the referee, among the events from the depuis-th on.
    int coupsEnvoyes(size_t depuis) {
        int n = 0;
        const std::vector<json> &ev = navigateur->evenements();
        for (size_t i = depuis; i < ev.size(); ++i)
            if (ev[i].value("method", "") == "Network.requestWillBeSent" &&
                ev[i].value("sessionId", "") == onglet->session()) {
                const json &req = ev[i]["params"]["request"];
                const std::string u = req["url"];
                if (req["method"] == "POST" && u.size() >= 5 && u.substr(u.size() - 5) == "/coup")
                    ++n;
            }
        return n;
    }

    // Waits until the page lets the person play with at least that many moves listed (no earlier
    // state, as the answer to a move may come before the move's event), or shows the end.
    json attendreLaMain(size_t auMoins) {
        json page;
        for (int i = 0; i < 6000; ++i) {
            page = onglet->evaluer(LIRE_PAGE);
            if (page["fini"].get<bool>() ||
                (page["coups"].size() >= auMoins && !cellules(page, "jouable").empty()))
                return page;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        ADD_FAILURE() << "the page never gave the hand back: " << page.dump();
        return page;
    }

    // The board drawn is the position, cell by cell, as numbers and as colours on screen.
    void verifierPlateau(const json &page, const Position &attendue, const std::string &quand) {
        SCOPED_TRACE(quand);
        const json &cases = page["cases"];
        ASSERT_EQ(cases.size(), size_t(NB_COLONNES));
        for (int i = 0; i < NB_COLONNES; ++i) {
            const json &c = cases[size_t(i)];
            const Colonne &col = attendue.colonnes[i];
            EXPECT_EQ(c["cell"], i);
            EXPECT_EQ(c["hauteur"], col.hauteur) << "case " << i;
            EXPECT_EQ(c["sommet"], COULEURS[col.sommet]) << "case " << i;
            EXPECT_EQ(c["disques"], col.hauteur) << "case " << i;
            if (col.hauteur > 0) {
                EXPECT_EQ(couleurVue(c["fond"]), COULEURS[col.sommet]) << "case " << i;
                EXPECT_EQ(c["texte"], std::to_string(col.hauteur)) << "case " << i;
            }
        }
    }

    void cliquerCase(int i) {
        onglet->cliquerSur("#plateau [data-cell=\"" + std::to_string(i) + "\"]");
    }

    // The page as it is now, in dossier CAPTURES under nom.
    void garderCapture(const std::string &nom) {
        const std::string dossierCaptures = CAPTURES;
        mkdir(dossierCaptures.c_str(), 0755);
        const std::string png = onglet->capture();
        EXPECT_EQ(png.rfind("\x89PNG", 0), 0u) << nom;
        std::ofstream(dossierCaptures + "/" + nom, std::ios::binary) << png;
    }

    // Both widths, with the person's chosen stack and its destinations on screen (or what the
    // test shows), in files named after prefixe.
    void captures(const std::string &prefixe = "jeu") {
        for (const Ecran &e : ECRANS) {
            navigateur->appeler("Emulation.setDeviceMetricsOverride",
                                {{"width", e.largeur},
                                 {"height", e.hauteur},
                                 {"deviceScaleFactor", 1},
                                 {"mobile", e.mobile}},
                                onglet->session());
            EXPECT_EQ(onglet->evaluer("window.innerWidth"), e.largeur);
            EXPECT_LE(onglet->evaluer("document.documentElement.scrollWidth").get<int>(), e.largeur)
                << e.nom;
            garderCapture(prefixe + "-" + e.nom + ".png");
        }
    }
};

TEST_F(JeuDansLeNavigateur, UnePartieEntiereAuxClics) {
    lancerArbitre({"--personne", "jaune", GLOUTON});
    ASSERT_FALSE(HasFatalFailure());
    const size_t premierEvenement = navigateur->evenements().size();
    onglet->ouvrir(url, 1280, 900, false);

    Position position = plateau::POSITION_DEPART;
    std::vector<Coup> listeVue; // the moves the page listed, in order
    size_t vus = 0, attendus = 0;
    int tour = 0, joues = 0;
    bool caseVideEssayee = false;
    json page;
    for (;;) {
        page = attendreLaMain(attendus);
        // The new moves in the list, played by the library on its own position.
        ASSERT_GE(page["coups"].size(), vus);
        for (; vus < page["coups"].size(); ++vus) {
            const Coup c = coupDeLaListe(page["coups"][vus]);
            listeVue.push_back(c);
            const ListeCoups l = getCoupsLegaux(position);
            bool legal = false;
            for (int k = 0; k < l.nombre; ++k)
                legal = legal || (l.coups[k].origine == c.origine &&
                                  l.coups[k].destination == c.destination);
            ASSERT_TRUE(legal) << page["coups"][vus];
            position = jouerCoup(position, c.origine, c.destination);
        }
        const std::string quand = "after move " + std::to_string(vus);
        verifierPlateau(page, position, quand);
        if (page["fini"].get<bool>()) break;
        ASSERT_EQ(position.tour, JAUNE) << quand;
        ++tour;

        // The stacks offered are those with a legal move; nothing chosen yet.
        const ListeCoups l = getCoupsLegaux(position);
        ASSERT_GT(l.nombre, 0) << quand;
        std::set<int> origines;
        for (int k = 0; k < l.nombre; ++k) origines.insert(l.coups[k].origine);
        EXPECT_EQ(cellules(page, "jouable"), origines) << quand;
        EXPECT_TRUE(cellules(page, "choisie").empty()) << quand;
        EXPECT_TRUE(cellules(page, "cible").empty()) << quand;
        const Coup coup = l.coups[0];
        std::set<int> cibles;
        for (int k = 0; k < l.nombre; ++k)
            if (l.coups[k].origine == coup.origine) cibles.insert(l.coups[k].destination);
        // A cell that is no destination of the chosen stack: an empty one when there is one.
        int horsCible = -1;
        for (int i = 0; i < NB_COLONNES; ++i)
            if (position.colonnes[i].hauteur == 0 && !cibles.count(i) && !caseVideEssayee)
                horsCible = i;
        const bool caseVide = horsCible >= 0;
        for (int i = 0; i < NB_COLONNES && horsCible < 0; ++i)
            if (i != coup.origine && !cibles.count(i) && !origines.count(i)) horsCible = i;

        // Wrong clicks, on the first turns and on the first empty cell: nothing moves, nothing
        // is sent, and the person still has the hand.
        const size_t avant = navigateur->evenements().size();
        if (horsCible >= 0 && (tour <= 3 || (caseVide && !caseVideEssayee))) {
            caseVideEssayee = caseVideEssayee || caseVide;
            cliquerCase(horsCible); // nothing chosen: not a stack of the person's
            json apres = onglet->evaluer(LIRE_PAGE);
            verifierPlateau(apres, position, quand + ", click on " + std::to_string(horsCible));
            EXPECT_TRUE(cellules(apres, "choisie").empty()) << horsCible;
            EXPECT_EQ(cellules(apres, "jouable"), origines);
            cliquerCase(coup.origine);
            cliquerCase(horsCible); // a stack chosen, then a cell that is not highlighted
            apres = onglet->evaluer(LIRE_PAGE);
            verifierPlateau(apres, position, quand + ", then " + std::to_string(horsCible));
            EXPECT_TRUE(cellules(apres, "choisie").empty());
            EXPECT_TRUE(cellules(apres, "cible").empty());
            EXPECT_EQ(cellules(apres, "jouable"), origines);
            EXPECT_EQ(apres["coups"], page["coups"]);
        }

        // The move: its stack, whose destinations light up, then the first of them.
        cliquerCase(coup.origine);
        const json choix = onglet->evaluer(LIRE_PAGE);
        EXPECT_EQ(cellules(choix, "choisie"), std::set<int>{coup.origine}) << quand;
        EXPECT_EQ(cellules(choix, "cible"), cibles) << quand;
        if (tour == 3) captures();
        EXPECT_EQ(coupsEnvoyes(avant), 0) << quand;
        cliquerCase(coup.destination);
        ++joues;
        attendus = vus + 1;
        // What the person played is the next move of the list.
        for (int i = 0; i < 3000 && onglet->evaluer(LIRE_PAGE)["coups"].size() <= vus; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_EQ(coupsEnvoyes(avant), 1) << quand;
    }
    EXPECT_EQ(coupsEnvoyes(premierEvenement), joues);
    EXPECT_GE(tour, 3);
    EXPECT_EQ(getCoupsLegaux(position).nombre, 0);
    // The end: no stack to play any more, and the game ends when the person says so.
    EXPECT_TRUE(cellules(page, "jouable").empty());
    onglet->cliquerSur("#terminer");
    int statut = -1;
    for (int i = 0; i < 3000 && waitpid(arbitre, &statut, WNOHANG) != arbitre; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(WIFEXITED(statut) && WEXITSTATUS(statut) == 0)
        << statut << " " << lire(dossier + "/arbitre.err");
    arbitre = -1;

    // The record: the game the page showed, move for move, to the same last position.
    const Partie p = lirePartie(record, 1);
    EXPECT_EQ(p.jaune, NOM);
    EXPECT_EQ(p.forfait.couleur, VIDE);
    ASSERT_EQ(p.coups.size(), listeVue.size());
    for (size_t k = 0; k < listeVue.size(); ++k) {
        EXPECT_EQ(p.coups[k].coup.origine, listeVue[k].origine) << k;
        EXPECT_EQ(p.coups[k].coup.destination, listeVue[k].destination) << k;
    }
    verifierPlateau(page, positionsDe(p).back(), "the recorded game's end");

    // The page ran without an error, and asked nothing of anyone but the referee.
    const std::vector<json> &ev = navigateur->evenements();
    for (size_t i = premierEvenement; i < ev.size(); ++i) {
        const std::string m = ev[i].value("method", "");
        const json &pa = ev[i]["params"];
        if (m == "Network.requestWillBeSent") {
            const std::string u = pa["request"]["url"];
            EXPECT_EQ(u.rfind("http://127.0.0.1:" + std::to_string(port) + "/", 0), 0u) << u;
        }
        EXPECT_NE(m, "Runtime.exceptionThrown") << pa.dump();
    }
}

// Another browser, with its own cookies and cache, that does not know the token: every address
// it tries, the page's own included once one hex digit is wrong, is refused, and no game shows.
TEST_F(JeuDansLeNavigateur, SansLeJetonRien) {
    lancerArbitre({"--personne", "jaune", GLOUTON});
    ASSERT_FALSE(HasFatalFailure());
    onglet->ouvrir(url, 1280, 900, false); // the person's page, open meanwhile
    const std::string contexte =
        navigateur->appeler("Target.createBrowserContext", json::object())["browserContextId"];
    Onglet autre(*navigateur, contexte);
    const std::string racine = "http://127.0.0.1:" + std::to_string(port) + "/";
    std::string faux = url;
    const size_t chiffre = racine.size();
    faux[chiffre] = faux[chiffre] == '0' ? '1' : '0';
    for (const std::string &adresse : {racine, faux, faux + "etat", racine + "etat"}) {
        SCOPED_TRACE(adresse);
        const size_t depuis = navigateur->evenements().size();
        autre.ouvrir(adresse, 1280, 900, false);
        int statut = 0;
        const std::vector<json> &ev = navigateur->evenements();
        for (size_t i = depuis; i < ev.size(); ++i)
            if (ev[i].value("method", "") == "Network.responseReceived" &&
                ev[i].value("sessionId", "") == autre.session() &&
                ev[i]["params"]["response"]["url"] == adresse)
                statut = ev[i]["params"]["response"]["status"];
        EXPECT_EQ(statut, 403);
        EXPECT_EQ(autre.evaluer("document.getElementById('plateau') === null"), true);
        // A plain request from there fares no better.
        EXPECT_EQ(autre.evaluer("(() => { const x = new XMLHttpRequest(); x.open('GET', " +
                                json(faux + "evenements").dump() +
                                ", false); x.send(); return x.status; })()"),
                  403);
    }
    navigateur->appeler("Target.disposeBrowserContext", {{"browserContextId", contexte}});
    // The person's page is still there and still has the hand.
    EXPECT_FALSE(cellules(onglet->evaluer(LIRE_PAGE), "jouable").empty());
}

// A person's clock on the page: both clocks, the one of the side to move counting down; the
// person's runs out and the game is lost on time. Then a rematch, colours swapped, given up at
// once; then "Terminer": the page says the referee is gone and offers nothing that needs it.
TEST_F(JeuDansLeNavigateur, PenduleRevancheEtTerminer) {
    lancerArbitre({"--cadence", "5+0,60+0", "--personne", "jaune", GLOUTON});
    ASSERT_FALSE(HasFatalFailure());
    onglet->ouvrir(url, 1280, 900, false);
    json e = quand("document.getElementById('pendule-jaune') !== null && "
                   "!document.getElementById('pendules').hidden");
    e = onglet->evaluer(LIRE_ETAT);
    EXPECT_EQ(e["titre"], "Vous (jaune) contre " + std::string(GLOUTON));
    EXPECT_TRUE(e["jaune"]["enCours"].get<bool>()) << e.dump();
    EXPECT_FALSE(e["rouge"]["enCours"].get<bool>());
    EXPECT_EQ(e["jaune"]["texte"].get<std::string>().rfind("jaune (vous)0:0", 0), 0u) << e.dump();
    EXPECT_EQ(e["rouge"]["texte"], "rouge (" + std::string(GLOUTON) + ")1:00");
    captures("pendules");
    // The person's clock counts down on the page, to the end of its five seconds.
    quand("document.querySelector('#pendule-jaune .temps').textContent === '0:01'");
    e = quand("document.getElementById('revanche').hidden === false");
    e = onglet->evaluer(LIRE_ETAT);
    EXPECT_EQ(e["message"], "Vous avez perdu. Forfait de votre part : pendule épuisée.");
    EXPECT_EQ(e["jaune"]["texte"], "jaune (vous)0:00");
    EXPECT_FALSE(e["jaune"]["enCours"].get<bool>());
    EXPECT_TRUE(e["rejeu"].get<bool>());
    EXPECT_FALSE(e["abandon"].get<bool>());

    onglet->cliquerSur("#revanche");
    quand("document.getElementById('titre').textContent.startsWith('Vous (rouge)') && "
          "document.querySelectorAll('#plateau .case.jouable').length > 0");
    e = onglet->evaluer(LIRE_ETAT);
    EXPECT_EQ(e["coups"], 1); // the opponent, yellow now, moved first
    EXPECT_TRUE(e["rouge"]["enCours"].get<bool>()) << e.dump();
    EXPECT_FALSE(e["revanche"].get<bool>());
    onglet->evaluer("window.confirm = () => true");
    onglet->cliquerSur("#abandon");
    quand("document.getElementById('terminer').hidden === false");
    onglet->cliquerSur("#terminer");
    e = quand("document.getElementById('message').textContent.startsWith('L’arbitre est "
              "arrêté')");
    EXPECT_EQ(fin(), 0);
    e = onglet->evaluer(LIRE_ETAT);
    EXPECT_EQ(e["message"], "L’arbitre est arrêté : vous pouvez fermer cette page.");
    for (const char *bouton : {"abandon", "rejeu", "revanche", "terminer", "vitesse"})
        EXPECT_FALSE(e[bouton].get<bool>()) << bouton;
    // Still so a little later, once the event stream has noticed.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_EQ(onglet->evaluer(LIRE_ETAT), e);
    captures("termine");

    const Partie p1 = lirePartie(record, 1), p2 = lirePartie(record, 2);
    EXPECT_EQ(p1.jaune, NOM);
    EXPECT_EQ(p1.forfait.detail, "pendule épuisée");
    EXPECT_EQ(p2.rouge, NOM);
    EXPECT_EQ(p2.jaune, GLOUTON);
    EXPECT_EQ(p2.forfait.couleur, ROUGE);
}

// Against ia_fort the page shows its level beside its name, and offers the levels with the
// rematch, the one played selected; the rematch at another level restarts the program with that
// level, which it then plays at (its own line on the referee's terminal says so).
TEST_F(JeuDansLeNavigateur, NiveauDIaFortEtRevancheAUnAutre) {
    const std::string fort = FORT;
    lancerArbitre({"--personne", "rouge", fort + " --budget 0.05 --niveau 3"});
    ASSERT_FALSE(HasFatalFailure());
    onglet->ouvrir(url, 1280, 900, false);
    attendreLaMain(1); // ia_fort, yellow, moved first
    json e = onglet->evaluer(LIRE_ETAT);
    EXPECT_EQ(e["titre"], "Vous (rouge) contre " + fort + ", niveau 3 (apprenti)");
    EXPECT_EQ(onglet->evaluer("document.title"), e["titre"]);
    EXPECT_FALSE(e["revanche"].get<bool>());
    EXPECT_EQ(onglet->evaluer("document.getElementById('niveau-boite').hidden"), true);
    EXPECT_NE(lire(dossier + "/arbitre.out").find("ia_fort niveau 3 : profondeur "),
              std::string::npos);
    onglet->evaluer("window.confirm = () => true");
    onglet->cliquerSur("#abandon");
    quand("document.getElementById('revanche').hidden === false");
    const json choix = onglet->evaluer(R"js((() => {
      const s = document.getElementById('niveau');
      return {visible: !document.getElementById('niveau-boite').hidden, valeur: s.value,
              libelle: document.getElementById('niveau-boite').textContent.trim(),
              options: [...s.options].map(o => o.value + '=' + o.textContent)};
    })())js");
    EXPECT_TRUE(choix["visible"].get<bool>());
    EXPECT_EQ(choix["valeur"], "3");
    EXPECT_EQ(choix["libelle"].get<std::string>().rfind("Revanche au niveau :", 0), 0u) << choix;
    EXPECT_EQ(choix["options"],
              json({"1=1 (débutant)", "2=2 (novice)", "3=3 (apprenti)", "4=4 (amateur)",
                    "5=5 (confirmé)", "6=6 (fort)", "7=7 (expert)", "8=8 (maître)"}));
    captures("niveau");
    onglet->evaluer("document.getElementById('niveau').value = '5'");
    onglet->cliquerSur("#revanche");
    quand("document.getElementById('titre').textContent.startsWith('Vous (jaune)') && "
          "document.querySelectorAll('#plateau .case.jouable').length > 0");
    e = onglet->evaluer(LIRE_ETAT);
    EXPECT_EQ(e["titre"], "Vous (jaune) contre " + fort + ", niveau 5 (confirmé)");
    // One move of the person's, and ia_fort answers at its new level.
    const ListeCoups l = getCoupsLegaux(plateau::POSITION_DEPART);
    cliquerCase(l.coups[0].origine);
    cliquerCase(l.coups[0].destination);
    attendreLaMain(2);
    const std::string sortie = lire(dossier + "/arbitre.out");
    EXPECT_NE(sortie.find("\nRevanche : vous jouez jaune.\n"), std::string::npos) << sortie;
    EXPECT_NE(sortie.find("ia_fort niveau 5 : profondeur ", sortie.find("Revanche")),
              std::string::npos)
        << sortie;
    onglet->cliquerSur("#abandon");
    quand("document.getElementById('terminer').hidden === false");
    onglet->cliquerSur("#terminer");
    EXPECT_EQ(fin(), 0);
    const Partie p1 = lirePartie(record, 1), p2 = lirePartie(record, 2);
    EXPECT_EQ(p1.jaune, fort);
    EXPECT_EQ(p2.rouge, fort);
    EXPECT_EQ(p2.coups.size(), 2u);
}

// Two programs watched in the page: no button to play with, a speed control instead. Paused, the
// game waits; with no delay it runs to its end, which the page shows as recorded.
TEST_F(JeuDansLeNavigateur, RegarderDeuxProgrammes) {
    lancerArbitre({GLOUTON, GLOUTON});
    ASSERT_FALSE(HasFatalFailure());
    onglet->ouvrir(url, 1280, 900, false);
    quand("document.getElementById('vitesse').hidden === false");
    onglet->cliquerSur("#pause");
    json e = quand("document.getElementById('pause').textContent === 'Reprendre'");
    e = onglet->evaluer(LIRE_ETAT);
    const std::string titre =
        std::string(GLOUTON) + " (jaune) contre " + std::string(GLOUTON) + " (rouge)";
    EXPECT_EQ(e["titre"], titre);
    EXPECT_EQ(e["message"], "Partie en pause.");
    EXPECT_FALSE(e["abandon"].get<bool>());
    EXPECT_FALSE(e["revanche"].get<bool>());
    captures("regarder");
    const json pause = onglet->evaluer(LIRE_PAGE);
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    EXPECT_EQ(onglet->evaluer(LIRE_PAGE)["coups"], pause["coups"]); // nothing moves in a pause
    onglet->evaluer("(() => { const s = document.getElementById('delai'); s.value = '0'; "
                    "s.dispatchEvent(new Event('change')); })()");
    quand("document.getElementById('delai').value === '0'");
    onglet->cliquerSur("#pause");
    quand("document.getElementById('terminer').hidden === false");
    const json page = onglet->evaluer(LIRE_PAGE);
    onglet->cliquerSur("#terminer");
    EXPECT_EQ(fin(), 0);
    const Partie p = lirePartie(record, 1);
    EXPECT_EQ(page["coups"].size(), p.coups.size());
    verifierPlateau(page, positionsDe(p).back(), "the watched game's end");
}

// The page on a phone and on a desktop: the cell numbers read at 11 CSS pixels or more, and the
// rules panel opens to the rules and how to play them here; screenshots of both with it open.
TEST_F(JeuDansLeNavigateur, ReglesEtNumerosLisibles) {
    lancerArbitre({"--personne", "jaune", GLOUTON});
    ASSERT_FALSE(HasFatalFailure());
    for (const Ecran &e : ECRANS) {
        SCOPED_TRACE(e.nom);
        onglet->ouvrir(url, e.largeur, e.hauteur, e.mobile);
        attendreLaMain(0);
        verifierNumeros(onglet->evaluer(LIRE_NUMEROS), 11);
        EXPECT_EQ(ouvrirRegles(*onglet).size(), 7u);
        EXPECT_EQ(onglet->evaluer("document.querySelector('#regles > p').textContent"),
                  "Pour jouer : cliquez sur la pile à déplacer (de l’une ou l’autre couleur), puis "
                  "sur l’une des cases mises en valeur, où la poser.");
        EXPECT_LE(onglet->evaluer("document.documentElement.scrollWidth").get<int>(), e.largeur);
        garderCapture(std::string("jeu-regles-") + e.nom + ".png");
    }
}

} // namespace

int main(int argc, char **argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (cheminNavigateur().empty()) {
        printf("Chromium introuvable (%s) : le jeu dans le navigateur n'est pas essayé. "
               "Installez le paquet chromium.\n",
               getenv("CHROMIUM") != nullptr ? getenv("CHROMIUM") : "/usr/bin/chromium");
        return 77;
    }
    // No desktop: the referee prints the address and opens nothing.
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    // A person's games are saved by default in the user's data folder: a scratch one here.
    const std::string donnees = dossierTemporaire("donnees");
    setenv("XDG_DATA_HOME", donnees.c_str(), 1);
    setenv("LOGNAME", NOM, 1);
    const int r = RUN_ALL_TESTS();
    std::system(("rm -rf '" + donnees + "'").c_str());
    return r;
}
