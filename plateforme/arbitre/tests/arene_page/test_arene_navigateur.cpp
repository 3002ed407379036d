// The arena's page in headless Chromium: the leaderboard changes through server-sent events while
// games arrive, without a reload; a player's page and its author's part; the filters of the list;
// a replay opened from it; screenshots at 390 and 1280 px in CAPTURES. Exits with 77 (skipped)
// when there is no Chromium.
#include "arene/page.h"
#include "arene_essai.h"
#include "navigateur.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <sys/stat.h>
#include <thread>

using namespace arbitre;
using namespace arene_essai;
using namespace page_test;

namespace {

// Drives the arena's page in a real browser and judges it by what expressions read back from the
// document. SetUp prepares an arena, serves its page inside this process and starts a browser with
// one tab; a test then opens an address, waits with attendre for a state the page reaches in its
// own time, and checks details with lire. When an ASSERT fails in SetUp, GoogleTest skips the test
// body but still runs TearDown.
class AreneDansLeNavigateur : public ::testing::Test {
  protected:
    Arene arene;
    std::unique_ptr<PageArene> page;
    std::string url;
    std::unique_ptr<Navigateur> navigateur;
    std::unique_ptr<Onglet> onglet;

    void SetUp() override {
        // Writing to a socket or pipe whose other end has closed would otherwise kill the whole
        // test program; with the signal ignored, the write fails with an error instead.
        signal(SIGPIPE, SIG_IGN);
        preparer(std::string("nav_") +
                     ::testing::UnitTest::GetInstance()->current_test_info()->name(),
                 arene);
        const Erreur e = ouvrirPageArene(arene.dossier, "", {}, page, url);
        ASSERT_FALSE(e) << e.raison;
        navigateur = std::make_unique<Navigateur>();
        navigateur->lancer(cheminNavigateur(), arene.dossier + "/profil",
                           std::string(ARTEFACTS) + "/chromium-arene.log");
        onglet = std::make_unique<Onglet>(*navigateur);
    }
    void TearDown() override {
        // The tab is built on *navigateur, so it goes before it; the page is closed last, once
        // this test's browser is gone.
        onglet.reset();
        navigateur.reset();
        fermerPageArene(page);
    }

    // Waits until the expression is true (a page being loaded counts as not yet), 15 s at most.
    void attendre(const std::string &expression) {
        const auto fin = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        std::string dernier;
        while (std::chrono::steady_clock::now() < fin) {
            try {
                const json v = onglet->evaluer(expression);
                // Only the JSON boolean true ends the wait: 1, a string or an element does not, so
                // the expressions end in a comparison or use !!. The last value or error is kept
                // for the failure message.
                if (v == true) return;
                dernier = v.dump();
            } catch (const std::exception &e) {
                dernier = e.what();
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        FAIL() << "toujours faux : " << expression << " (" << dernier << ")";
    }
    json lire(const std::string &expression) { return onglet->evaluer(expression); }

    void garderCapture(const std::string &nom) {
        const std::string dossier = CAPTURES;
        mkdir(dossier.c_str(), 0755);
        const std::string png = onglet->capture();
        EXPECT_EQ(png.rfind("\x89PNG", 0), 0u) << nom;
        std::ofstream(dossier + "/" + nom, std::ios::binary) << png;
    }
    // Nothing wider than the screen but the tables, which scroll in their own box.
    void tientEnLargeur() {
        EXPECT_EQ(lire("document.documentElement.scrollWidth <= innerWidth"), true);
    }
};

// Gives the table's rows in their displayed order as version and number of games, such as "a@2 4",
// so one comparison checks both the order and the counts.
constexpr const char *LIGNES =
    "[...document.querySelectorAll('#vue tr[data-version]')].map(r => r.dataset.version + ' ' + "
    "r.querySelector('[data-champ=parties]').textContent)";

TEST_F(AreneDansLeNavigateur, LeClassementSuitLesPartiesSansRecharger) {
    onglet->ouvrir(url, 1280, 900, false);
    attendre("document.body.dataset.rendus >= 1 && document.body.dataset.parties === '6'");
    EXPECT_EQ(lire(LIGNES), json({"a@2 4", "c@1 2", "b@1 3"}));
    // A mark on window is lost when the document is loaded again, so finding it after the update
    // proves that the same document is still there.
    lire("window.pasRechargee = true");
    ajouterParties(arene, {partieJouee("a@2", "b@1", 11, "2026-05-08T10:00:00Z"),
                           partieJouee("b@1", "a@2", 12, "2026-05-08T11:00:00Z")});
    attendre("document.querySelector('#vue tr[data-version=\"a@2\"] [data-champ=parties]')"
             ".textContent === '6'");
    EXPECT_EQ(lire("window.pasRechargee === true"), true) << "changed through the stream";
    // Both added games oppose a@2 and b@1: 4 + 2 = 6 and 3 + 2 = 5. c@1 stays at 2 and keeps its
    // place above b@1 although it has fewer games.
    EXPECT_EQ(lire(LIGNES), json({"a@2 6", "c@1 2", "b@1 5"}));
    // The score against a player picked in the list.
    lire("(() => { const s = document.getElementById('contre'); s.value = 'b'; "
         "s.dispatchEvent(new Event('change')); })()");
    // a@2 has met b in games 2 and 6 and in the two just added, hence (4); game 1 was played by
    // a@1 and is left out.
    attendre("document.querySelector('#vue tr[data-version=\"a@2\"] [data-champ=contre]')"
             ".textContent.endsWith('(4)')");
    // Every version, the older ones too.
    lire("document.getElementById('tout').click()");
    attendre("document.querySelectorAll('#vue tr[data-version]').length === 6");
    garderCapture("arene-classement-1280.png");
    onglet->ouvrir(url, 390, 844, true);
    attendre("document.body.dataset.rendus >= 1");
    tientEnLargeur();
    garderCapture("arene-classement-390.png");
}

TEST_F(AreneDansLeNavigateur, PageDUnJoueurEtSonEspaceDAuteur) {
    onglet->ouvrir(url + "joueur/c", 390, 844, true);
    attendre("document.body.dataset.rendus >= 1");
    // The hostile detail shown as text, never as markup.
    EXPECT_EQ(lire("document.getElementById('forfaits').textContent.includes('<img src=x "
                   "onerror=alert(1)>')"),
              true);
    EXPECT_EQ(lire("document.querySelectorAll('#vue img, #vue script').length"), 0);
    EXPECT_EQ(lire("document.getElementById('prive').textContent"), "");
    // The organiser's token, typed into the page.
    lire("(() => { document.getElementById('auteur').open = true; const j = "
         "document.querySelector('#auteur input.jeton'); j.value = '" +
         arene.organisateur + "'; j.dispatchEvent(new Event('input')); })()");
    onglet->cliquerSur("#ouvrir-prive");
    attendre("document.querySelectorAll('#prive pre.message-version').length === 1");
    EXPECT_EQ(lire("document.querySelector('#prive pre.message-version').textContent"),
              "c.c:1: erreur : <script>alert(1)</script> \xEF\xBF\xBD fin");
    EXPECT_EQ(lire("location.href.includes('" + arene.organisateur + "')"), false);
    tientEnLargeur();
    garderCapture("arene-joueur-390.png");
}

TEST_F(AreneDansLeNavigateur, FiltresPuisRejeu) {
    onglet->ouvrir(url + "parties", 1280, 900, false);
    attendre("document.getElementById('total') && document.getElementById('total').textContent "
             "=== '6 parties'");
    lire("(() => { const f = document.getElementById('filtres'); f.joueur.value = 'a'; "
         "f.forfait.value = 'temps'; })()");
    onglet->cliquerSur("#filtrer");
    attendre("document.getElementById('total').textContent === '1 partie'");
    EXPECT_EQ(lire("location.search"), "?joueur=a&forfait=temps");
    garderCapture("arene-parties-1280.png");
    onglet->cliquerSur("#vue a[href='/partie/3']");
    // The click loads another document, and the old one may still answer for a while: the path is
    // tested first, then the end of loading. !! turns the element into the true that attendre
    // waits for.
    attendre("location.pathname === '/partie/3' && document.readyState === 'complete' && "
             "!!document.getElementById('plateau')");
    EXPECT_EQ(lire("document.title.includes('a@2')"), true);
    garderCapture("arene-rejeu-1280.png");
    onglet->ouvrir(url + "parties?joueur=a", 390, 844, true);
    // Here the filter comes from the address alone: a plays in games 1, 2, 3, 5 and 6. While total
    // is missing the expression is null, which counts as not yet.
    attendre("document.getElementById('total') && document.getElementById('total').textContent "
             "=== '5 parties'");
    tientEnLargeur();
    garderCapture("arene-parties-390.png");
}

} // namespace

int main(int argc, char **argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Tested before any fixture is built, since SetUp would hand lancer an empty path.
    if (cheminNavigateur().empty()) {
        printf("Chromium introuvable : la page de l'arène n'est pas essayée. Installez le paquet "
               "chromium.\n");
        return 77;
    }
    return RUN_ALL_TESTS();
}
