// The arena's page over HTTP: each API's JSON whole, the filters of the games, escaping of hostile
// texts, the tokens (401, 403) and bounds (413) of what changes the arena, the replay, the live
// events.
#include "arene/api.h"
#include "arene/depot.h"
#include "arene/page.h"
#include "arene_essai.h"
#include "commun/forfait.h"
#include "rapports/incidents.h"
#include "registres/enregistrement.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <cmath>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <thread>

// Checks the arena's page by sending it real HTTP requests and comparing statuses, headers and
// JSON bodies with values taken from the games the arena was prepared with. Most tests use a
// server opened inside this process, whose deposits end in a recorder. One test runs the referee
// as a separate program, because its language is set through the environment; environ is where
// that environment is copied from.
extern char **environ;

using namespace arbitre;
using namespace arene_essai;
using nlohmann::json;

namespace {

// One call to deposer, copied. An author of -1 stands for nobody, and 0 is what a deposit under
// the organiser's token carries.
struct Depot {
    std::string joueur, fichier, contenu;
    int64_t auteur = -1;
};

// Serves a prepared arena for one test and sends it requests. deposer is a lambda that notes the
// call in depots, then answers with refusDepot or with a fixed version number, so a test sees
// exactly what passed the page's own checks. The server answers while the test's thread waits in
// get or post, so deposer runs on another thread and takes verrou.
class PageArene_ : public ::testing::Test {
  protected:
    Arene arene;
    std::unique_ptr<PageArene> page;
    std::string url;
    std::mutex verrou;
    std::vector<Depot> depots; // what reached the arena's deposer
    std::string refusDepot;    // when set, deposer answers this error

    void SetUp() override {
        preparer(::testing::UnitTest::GetInstance()->current_test_info()->name(), arene);
        ActionsArene actions;
        actions.deposer = [this](const std::string &joueur, const std::string &fichier,
                                 std::string_view contenu, int64_t auteur, std::string &reponse) {
            std::lock_guard<std::mutex> g(verrou);
            depots.push_back({joueur, fichier, std::string(contenu), auteur});
            if (!refusDepot.empty()) return echec(refusDepot);
            reponse = joueur + "@3 : en vérification";
            return Erreur{};
        };
        const Erreur e = ouvrirPageArene(arene.dossier, "", actions, page, url);
        ASSERT_FALSE(e) << e.raison;
    }
    void TearDown() override { fermerPageArene(page); }

    httplib::Client client() {
        // url ends with a slash and the paths begin with one, so the last character is cut. The
        // timeouts turn a server that stays silent into a failure instead of a test that hangs.
        httplib::Client c(url.substr(0, url.size() - 1));
        c.set_read_timeout(10, 0);
        c.set_connection_timeout(5, 0);
        return c;
    }
    // A GET's status and body, the body parsed when it is JSON.
    std::pair<int, json> get(const std::string &chemin, const std::string &jeton = "") {
        httplib::Headers h;
        // Without a token no header is sent at all: that is the public reader, whom the page
        // treats differently from a token it does not know (401).
        if (!jeton.empty()) h.emplace("Authorization", "Bearer " + jeton);
        auto r = client().Get(chemin, h);
        if (!r) throw std::runtime_error("pas de réponse à " + chemin);
        return {r->status, json::parse(r->body, nullptr, false)};
    }
    // Parameters travel in the query and corps is the raw body, as a file's bytes would be. The
    // token has no default value: a test that sends none says so with an empty string.
    std::pair<int, json> post(const std::string &chemin, const std::string &corps,
                              const std::string &jeton) {
        httplib::Headers h;
        if (!jeton.empty()) h.emplace("Authorization", "Bearer " + jeton);
        auto r = client().Post(chemin, h, corps, "application/octet-stream");
        if (!r) throw std::runtime_error("pas de réponse à " + chemin);
        return {r->status, json::parse(r->body, nullptr, false)};
    }
};

// A version's expected figures, counted from the games themselves.
json figuresAttendues(const std::vector<Partie> &parties, const std::string &version,
                      const std::string &contre = "") {
    int n = 0, hasard = 0, forfaits[NB_GENRES] = {};
    double points = 0, temps = 0, coups = 0;
    for (const Partie &p : parties)
        for (uint8_t c : {uint8_t(JAUNE), uint8_t(ROUGE)}) {
            // A game is looked at twice, once from each side, so it can count for both players.
            // contre is either a version, matched whole, or a player, matched through its name and
            // "@": a@1 and a@2 fit "a", ab@1 does not.
            const std::string &autre = p.nom(c == JAUNE ? ROUGE : JAUNE);
            if (p.nom(c) != version ||
                (!contre.empty() && autre != contre && autre.rfind(contre + "@", 0) != 0))
                continue;
            ++n;
            points += p.resultat == c ? 1 : p.resultat == VIDE ? 0.5 : 0;
            temps += p.temps[c];
            // coups holds the moves of both players, so half of them are this side's share: a game
            // of 3 moves counts for 1.5.
            coups += double(p.coups.size()) / 2;
            const Incidents i = incidentsDe(p, c);
            hasard += i.auHasard;
            for (int k = 0; k < NB_GENRES; ++k) forfaits[k] += i.forfaits[k];
        }
    // A percentage to one decimal: 2.5 points in 3 games give 833.33, rounded to 833, then 83.3.
    // Without a game there is no score: null, and no division by zero.
    const json score = n ? json(std::round(100 * points / n * 10) / 10) : json(nullptr);
    if (!contre.empty()) return {{"parties", n}, {"points", points}, {"score", score}};
    // The indices fix which counter goes under which name, so they must follow the order of the
    // kinds in Incidents. Times are in seconds: 0.3 s over 1.5 moves gives 200 ms.
    return {{"parties", n},
            {"points", points},
            {"score", score},
            {"forfaits",
             {{"temps", forfaits[0]},
              {"plantage", forfaits[1]},
              {"refus", forfaits[2]},
              {"autres", forfaits[3]}}},
            {"hasard", hasard},
            {"msParCoup", coups > 0 ? json(std::llround(1000 * temps / coups)) : json(nullptr)}};
}

// Builds a whole row of the standings. What the games cannot tell is passed in, the name gives the
// player and the number ("a@2" becomes "a" and 2, so the "@" is required), and figuresAttendues
// adds the counts.
json ligneAttendue(const std::vector<Partie> &parties, const std::string &version,
                   const json &auteur, const char *etat, bool retire, bool actuelle, json elo,
                   json intervalle) {
    const size_t at = version.find('@');
    json l = {{"version", version},
              {"joueur", version.substr(0, at)},
              {"numero", std::stoi(version.substr(at + 1))},
              {"auteur", auteur},
              {"etat", etat},
              {"retire", retire},
              {"actuelle", actuelle},
              {"elo", elo},
              {"intervalle", intervalle}};
    l.update(figuresAttendues(parties, version));
    return l;
}

// The body is compared as a whole, so a missing or extra field fails as much as a wrong value. The
// rows go down by Elo: 1550, 1500, 1480.3.
TEST_F(PageArene_, ClassementCourantEntier) {
    const auto [statut, corps] = get("/api/classement");
    ASSERT_EQ(statut, 200);
    // Current versions only: a@2 (not a@1), c@1 (c@2 was refused), b@1; e withdrawn.
    const json attendu = {
        {"tout", false},
        {"contre", nullptr},
        {"versions",
         {ligneAttendue(arene.parties, "a@2", "alice", "prete", false, true, 1550.0, 78.4),
          ligneAttendue(arene.parties, "c@1", nullptr, "prete", false, true, 1500.0, 117.6),
          ligneAttendue(arene.parties, "b@1", "bob", "prete", false, true, 1480.3, 98.0)}}};
    EXPECT_EQ(corps, attendu) << corps.dump(1);
}

TEST_F(PageArene_, ClassementDeToutesLesVersionsEtContreUnJoueur) {
    const auto [statut, corps] = get("/api/classement?tout=1&contre=a");
    ASSERT_EQ(statut, 200);
    // A name carries its flags, * for current and "retiré" for withdrawn, so one comparison checks
    // the order, the flags and that no version is missing.
    std::vector<std::string> noms;
    for (const json &v : corps["versions"]) {
        noms.push_back(v["version"].get<std::string>() + (v["actuelle"] ? "*" : "") +
                       (v["retire"] ? " retiré" : ""));
        EXPECT_EQ(v["contre"], figuresAttendues(arene.parties, v["version"], "a")) << v["version"];
    }
    // Rated first, best first; then the others by name.
    EXPECT_EQ(noms, (std::vector<std::string>{"a@2*", "c@1*", "b@1*", "a@1", "c@2", "e@1 retiré"}));
    EXPECT_EQ(corps["contre"], "a");
    // Against a version alone.
    const auto [s2, c2] = get("/api/classement?contre=b@1");
    ASSERT_EQ(s2, 200);
    EXPECT_EQ(c2["versions"][0]["contre"], figuresAttendues(arene.parties, "a@2", "b@1"));
}

// The ids (from the latest) a filter keeps, and the total.
TEST_F(PageArene_, FiltresDesParties) {
    struct Cas {
        std::string requete;
        std::vector<int> ids;
    };
    // Results follow from the games as played; the cases that depend on them are computed.
    const auto gagne = [&](int id, const std::string &joueur) {
        const Partie &p = arene.parties[size_t(id - 1)];
        const uint8_t c = p.jaune.rfind(joueur + "@", 0) == 0 ? JAUNE : ROUGE;
        return p.resultat == c;
    };
    // Walked from the latest id down, the order the API answers in, so the computed lists can be
    // compared as they are. Game n is at index n - 1.
    std::vector<int> gainsDeA, pertesDeA, nullesDeA;
    for (int id : {6, 5, 3, 2, 1}) {
        const Partie &p = arene.parties[size_t(id - 1)];
        (p.resultat == VIDE ? nullesDeA : gagne(id, "a") ? gainsDeA : pertesDeA).push_back(id);
    }
    // A bound given as a day covers that whole day: jusqua=2026-05-02 keeps game 3, played at
    // 18:30 on that date. With a time it is exact: from 12:00, game 2 of the same day falls out.
    // adversaire without joueur keeps the games e played, whoever faced it. Page 2 is past the end
    // and gives an empty list, not an error.
    const std::vector<Cas> cas = {
        {"", {6, 5, 4, 3, 2, 1}},
        {"?joueur=a", {6, 5, 3, 2, 1}},
        {"?joueur=a@1", {1}},
        {"?joueur=c&adversaire=a", {3}},
        {"?joueur=a&adversaire=b@1", {6, 2, 1}},
        {"?adversaire=e", {5, 4}},
        {"?forfait=temps", {3}},
        {"?forfait=plantage&joueur=a", {5}},
        {"?depuis=2026-05-02", {6, 5, 4, 3, 2}},
        {"?jusqua=2026-05-02", {3, 2, 1}},
        {"?depuis=2026-05-02T12:00:00Z&jusqua=2026-05-04", {5, 4, 3}},
        {"?joueur=a&resultat=gain", gainsDeA},
        {"?joueur=a&resultat=perte", pertesDeA},
        {"?joueur=a&resultat=nulle", nullesDeA},
        {"?joueur=inconnu", {}},
        {"?page=2", {}},
    };
    for (const Cas &c : cas) {
        const auto [statut, corps] = get("/api/parties" + c.requete);
        ASSERT_EQ(statut, 200) << c.requete;
        std::vector<int> ids;
        for (const json &p : corps["parties"]) ids.push_back(p["id"]);
        EXPECT_EQ(ids, c.ids) << c.requete;
        // The total counts what the filter keeps, not what the page shows, so page 2 still says 6.
        EXPECT_EQ(corps["total"], c.requete == "?page=2" ? 6 : c.ids.size()) << c.requete;
        EXPECT_EQ(corps["parPage"], PAR_PAGE);
    }
    // A row whole: the forfeit of game 3, its hostile detail as it was.
    const auto [statut, corps] = get("/api/parties?forfait=temps");
    const Partie &p = arene.parties[2];
    // The forfeit is red's, so the result goes to yellow. The parentheses around the expected
    // value keep the preprocessor from taking its commas as separators between the macro's
    // arguments.
    EXPECT_EQ(
        corps["parties"][0],
        (json{{"id", 3},
              {"fichier", "parties.jsonl"},
              {"numero", 3},
              {"date", "2026-05-02T18:30:00Z"},
              {"jaune", "a@2"},
              {"rouge", "c@1"},
              {"resultat", "jaune"},
              {"score", {p.score.nbJaunes, p.score.nbRouges}},
              {"forfait", {{"genre", "temps"}, {"couleur", "rouge"}, {"message", DETAIL_HOSTILE}}},
              {"coups", 3},
              {"analysee", false}}));
}

TEST_F(PageArene_, FiltresIllisiblesRefuses) {
    // The messages are compared to the letter, with the value they quote. %FF decodes to a byte
    // that no UTF-8 text contains, and the answer to it quotes nothing.
    const std::vector<std::pair<std::string, std::string>> cas = {
        {"?resultat=gain", "le résultat se lit du côté d'un joueur : donnez aussi « joueur »."},
        {"?joueur=a&resultat=victoire",
         "résultat invalide : « victoire » (attendu : gain, perte ou nulle)."},
        {"?page=0", "page invalide : « 0 » (attendu : un nombre à partir de 1)."},
        {"?page=-1", "page invalide : « -1 » (attendu : un nombre à partir de 1)."},
        {"?joueur=%FF", "filtre illisible."},
    };
    for (const auto &[requete, erreur] : cas) {
        const auto [statut, corps] = get("/api/parties" + requete);
        EXPECT_EQ(statut, 400) << requete;
        EXPECT_EQ(corps, (json{{"erreur", erreur}})) << requete;
    }
}

TEST_F(PageArene_, JoueurPublicEtPrive) {
    std::filesystem::create_directories(arene.dossier + "/journaux");
    {
        std::ofstream j(arene.dossier + "/journaux/a@2.log");
        // The run of x pushes the file past JOURNAL_MAX. After it come 21 bytes, so the last
        // JOURNAL_MAX bytes start 21 x into the run: that cut line is dropped and the last line
        // remains. The block around the stream closes it, so the text is written out before the
        // request.
        j << "début coupé\n" << std::string(JOURNAL_MAX, 'x') << "\ndernière ligne <b>\n";
    }
    const auto [statut, corps] = get("/api/joueur/a");
    ASSERT_EQ(statut, 200);
    EXPECT_FALSE(corps.contains("prive"));
    EXPECT_EQ(corps["auteur"], "alice");
    EXPECT_EQ(corps["retire"], false);
    std::vector<std::string> versions, adversaires, recentes;
    for (const json &v : corps["versions"]) versions.push_back(v["version"]);
    for (const json &a : corps["adversaires"])
        adversaires.push_back(a["adversaire"].get<std::string>() + " " + a["parties"].dump());
    for (const json &p : corps["recentes"]) recentes.push_back(p["id"].dump());
    EXPECT_EQ(versions, (std::vector<std::string>{"a@1", "a@2"}));
    // Opponents are grouped by player, not by version: 3 + 1 + 1 are the five games of a@1 and a@2
    // together.
    EXPECT_EQ(adversaires, (std::vector<std::string>{"b 3", "c 1", "e 1"}));
    EXPECT_EQ(recentes, (std::vector<std::string>{"6", "5", "3", "2", "1"}));
    // cree is copied from the answer itself, so the creation date's value is not checked here.
    EXPECT_EQ(corps["versions"][1],
              (json{{"version", "a@2"},
                    {"numero", 2},
                    {"etat", "prete"},
                    {"cree", corps["versions"][1]["cree"]},
                    {"actuelle", true},
                    {"elo", 1550.0},
                    {"intervalle", 78.4},
                    {"parties", 4},
                    {"score", figuresAttendues(arene.parties, "a@2")["score"]}}));
    // c's forfeit, with its message as it was; e's.
    const auto [sc, c] = get("/api/joueur/c");
    // json::array states that the outer level is a list; nlohmann can otherwise turn braces that
    // hold name and value pairs into an object.
    EXPECT_EQ(c["forfaits"], (json::array({{{"partie", 3},
                                            {"version", "c@1"},
                                            {"genre", "temps"},
                                            {"message", DETAIL_HOSTILE},
                                            {"date", "2026-05-02T18:30:00Z"}}})));

    // The author's part: alice and the organiser see it; bob is refused; a bad token is nobody.
    for (const std::string &jeton : {arene.alice, arene.organisateur}) {
        const auto [s, r] = get("/api/joueur/a", jeton);
        ASSERT_EQ(s, 200);
        ASSERT_TRUE(r.contains("prive"));
        const json &v = r["prive"]["versions"];
        ASSERT_EQ(v.size(), 2u);
        EXPECT_EQ(v[0]["journal"], nullptr);
        // The last JOURNAL_MAX bytes, from the first whole line in them.
        EXPECT_EQ(v[1]["journal"], "dernière ligne <b>\n");
    }
    EXPECT_EQ(get("/api/joueur/a", arene.bob).first, 403);
    // An unknown token is refused even though the same address is public without one.
    EXPECT_EQ(get("/api/joueur/a", "faux").first, 401);
    // The refused version's message reaches the organiser, its byte that is not UTF-8 replaced.
    const auto [so, o] = get("/api/joueur/c", arene.organisateur);
    EXPECT_EQ(o["prive"]["versions"][1]["message"],
              "c.c:1: erreur : <script>alert(1)</script> \xEF\xBF\xBD fin");
    EXPECT_EQ(get("/api/joueur/inconnu").first, 404);
}

TEST_F(PageArene_, PartieEtRejeu) {
    const auto [statut, corps] = get("/api/partie/3");
    ASSERT_EQ(statut, 200);
    EXPECT_EQ(corps["enregistrement"], json::parse(versJson(arene.parties[2])));
    EXPECT_EQ(corps["partie"]["id"], 3);
    // Fetched with the client itself: get parses the body as JSON and drops the headers, while the
    // HTML and its headers are what is checked here.
    auto r = client().Get("/partie/3");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200);
    EXPECT_NE(r->body.find("a@2"), std::string::npos);
    EXPECT_EQ(r->body.find("<img src=x"), std::string::npos) << "the detail is escaped";
    EXPECT_EQ(r->get_header_value("X-Content-Type-Options"), "nosniff");
    EXPECT_NE(r->get_header_value("Content-Security-Policy").find("default-src 'none'"),
              std::string::npos);
    for (const char *chemin : {"/partie/99", "/partie/x", "/partie/"})
        EXPECT_EQ(client().Get(chemin)->status, 404) << chemin;
    EXPECT_EQ(get("/api/partie/99").first, 404);
}

TEST_F(PageArene_, PagesEtEntetes) {
    for (const char *chemin : {"/", "/parties?joueur=a", "/direct", "/joueur/a"}) {
        auto r = client().Get(chemin);
        ASSERT_TRUE(r) << chemin;
        EXPECT_EQ(r->status, 200) << chemin;
        EXPECT_EQ(r->get_header_value("Cache-Control"), "no-store");
        EXPECT_EQ(r->get_header_value("Referrer-Policy"), "no-referrer");
        EXPECT_EQ(r->get_header_value("X-Content-Type-Options"), "nosniff");
        EXPECT_NE(r->get_header_value("Content-Security-Policy").find("default-src 'none'"),
                  std::string::npos);
        EXPECT_EQ(r->body.find("http://"), std::string::npos) << "no outside resource";
        EXPECT_EQ(r->body.find("https://"), std::string::npos) << "no outside resource";
    }
    // The tests run in French: so does the page.
    EXPECT_NE(client().Get("/")->body.find("<html lang=\"fr\">"), std::string::npos);
    // A hostile name in the address reaches the title escaped.
    auto r = client().Get("/joueur/%3Cscript%3Ealert(1)%3C%2Fscript%3E");
    ASSERT_TRUE(r);
    // The name arrives percent-encoded and is decoded by the server, so it has to be escaped again
    // for HTML: each angle bracket becomes an entity.
    EXPECT_NE(r->body.find("<title>Arène : &lt;script&gt;alert(1)&lt;/script&gt;</title>"),
              std::string::npos);
    EXPECT_EQ(r->body.find("<script>alert(1)"), std::string::npos);
    EXPECT_EQ(client().Get("/ailleurs")->status, 404);
}

// Reads the file again from its start on each call, which lets a test follow output that is still
// being written. A file that cannot be opened gives an empty text.
std::string lireFichier(const std::string &chemin) {
    std::ifstream f(chemin, std::ios::binary);
    std::ostringstream texte;
    texte << f.rdbuf();
    return texte.str();
}

// What follows `avant` in a text, up to the end of its line ("" when absent).
std::string apres(const std::string &texte, const std::string &avant) {
    const size_t debut = texte.find(avant);
    if (debut == std::string::npos) return "";
    const size_t fin = texte.find('\n', debut);
    // When the line has no end, fin is npos and the length far too large; substr then stops at the
    // end of the text.
    return texte.substr(debut + avant.size(), fin - debut - avant.size());
}

// A referee started in English serves the arena's page in English: its language, its menu, its
// title, the script's texts, the API's errors; and says so on its terminal, from its start to its
// stop.
TEST(PageAreneEnAnglais, LArbitreEnAnglaisServeSaPageEnAnglais) {
    const std::string dossier = dossierNeuf("anglais"), arene = dossier + "/arene",
                      sortie = dossier + "/sortie", erreurs = dossier + "/erreurs";
    std::vector<std::string> environnement;
    // An inherited LANGUAGE is dropped before the new one is added: with two entries of one name,
    // which one a program reads is not settled.
    for (char **v = environ; *v; ++v)
        if (std::string(*v).rfind("LANGUAGE=", 0) != 0) environnement.push_back(*v);
    environnement.push_back("LANGUAGE=en");
    // These arrays point into the strings of environnement and mots, so each vector must be
    // complete before its pointers are taken: growing it could move the strings. Both arrays end
    // with the null pointer posix_spawn expects.
    std::vector<char *> envp, argv;
    for (std::string &v : environnement) envp.push_back(v.data());
    envp.push_back(nullptr);
    std::vector<std::string> mots = {ARBITRE, "arene", arene, "--jobs", "1"};
    for (std::string &m : mots) argv.push_back(m.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    // The output goes to files rather than pipes: they can be reread while the referee runs, and
    // it cannot block on a full pipe.
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 1, sortie.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&fa, 2, erreurs.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, ARBITRE, &fa, nullptr, argv.data(), envp.data()), 0);
    posix_spawn_file_actions_destroy(&fa);
    // Stopped, whatever happens below: Ctrl-C, then SIGKILL after 20 s.
    int statut = -1;
    // statut stays at -1 until waitpid has collected the child, and a wait status is not negative.
    // A second call thus returns at once, and no signal goes to a pid the system may have given to
    // another process.
    const auto arreter = [&] {
        if (statut >= 0) return;
        kill(pid, SIGINT);
        for (int i = 0; i < 4000 && waitpid(pid, &statut, WNOHANG) != pid; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        if (statut < 0) {
            kill(pid, SIGKILL);
            waitpid(pid, &statut, 0);
            ADD_FAILURE() << "the referee did not stop on Ctrl-C";
        }
    };
    // A failed ASSERT returns from the test at once, and the destructor still stops the referee
    // then. Declared after pid and statut, fin is destroyed before them, as the references
    // captured by arreter need.
    struct Fin {
        std::function<void()> f;
        ~Fin() { f(); }
    } fin{arreter};

    std::string url;
    // Up to 2000 waits of 5 ms, about 10 s. The English label is already a check: other wording
    // would leave url empty.
    for (int i = 0; i < 2000 && url.empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        url = apres(lireFichier(sortie), "The arena's page: ");
    }
    ASSERT_FALSE(url.empty()) << lireFichier(sortie) << lireFichier(erreurs);
    httplib::Client client(url.substr(0, url.size() - 1));
    client.set_read_timeout(10, 0);
    client.set_connection_timeout(5, 0);

    auto r = client.Get("/");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200);
    // The script's texts are embedded in the page as JSON: their keys stay in French and their
    // values change with the language.
    for (const char *attendu :
         {"<html lang=\"en\">", "<title>Arena: standings</title>",
          "<a href=\"/\">Standings</a><a href=\"/parties\">Games</a><a "
          "href=\"/direct\">Live</a>",
          "\"aucunJoueur\":\"No player yet.\"", "\"decimale\":\".\"",
          "\"parties\":[\"%d games\",\"%d game\",\"%d games\"]",
          "\"genres\":{\"abandon\":\"abandon\",\"autres\":\"others\",\"bloqué\":\"stuck\""})
        EXPECT_NE(r->body.find(attendu), std::string::npos) << attendu;
    // Nothing of the French page is left.
    for (const char *francais : {"Classement", "Aucun joueur", "Déposer", "Envoi…", "lang=\"fr\""})
        EXPECT_EQ(r->body.find(francais), std::string::npos) << francais;
    r = client.Get("/api/parties?page=0");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 400);
    EXPECT_EQ(json::parse(r->body, nullptr, false),
              (json{{"erreur", "invalid page: \"0\" (expected: a number from 1)."}}));
    // Sent without a token: the answer is about the token although this new arena has no player x,
    // so that check comes first.
    r = client.Post("/api/retirer?joueur=x", httplib::Headers{}, "", "text/plain");
    ASSERT_TRUE(r);
    EXPECT_EQ(json::parse(r->body, nullptr, false),
              (json{{"erreur", "Token expected: header \"Authorization: Bearer TOKEN\"."}}));

    // The closing lines are written on the way out, so the output is read after the referee has
    // ended. fin calls arreter again later, to no effect.
    arreter();
    const std::string texte = lireFichier(sortie);
    // The token cannot be known beforehand: it is read from the output, checked for its length and
    // put back in the expected text, so all the rest is compared to the letter.
    const std::string jeton = apres(texte, "organisateur makes another): ");
    EXPECT_EQ(jeton.size(), 32u) << texte;
    EXPECT_EQ(texte, "The organiser's token (it will not be shown again; arbitre arene " + arene +
                         " organisateur makes another): " + jeton + "\nArena " + arene +
                         ": 1 game at a time; Ctrl-C stops it, the same command resumes it.\n"
                         "The arena's page: " +
                         url + "\n\nArena stopped: 0 games played this time, all in " + arene +
                         "/parties.jsonl.\n\nVersion                       Elo   ± 95%    "
                         "Games\n");
}

TEST_F(PageArene_, Direct) {
    {
        // No game is being played here, so one is written straight into en_cours. That table
        // refers to versions by id, which the SELECT looks up by name. The block ends the life of
        // base before the page is asked.
        Base base;
        ASSERT_FALSE(ouvrirBase(arene.dossier, base));
        ASSERT_FALSE(executerSql(base,
                                 "INSERT INTO en_cours(numero, jaune, rouge, debut) SELECT 7, "
                                 "a.id, b.id, '2026-05-06T08:00:00Z' FROM versions a, "
                                 "versions b WHERE a.nom = 'a@2' AND b.nom = 'b@1'"));
    }
    EXPECT_EQ(get("/api/direct").second, (json{{"parties",
                                                {{{"numero", 7},
                                                  {"jaune", "a@2"},
                                                  {"rouge", "b@1"},
                                                  {"debut", "2026-05-06T08:00:00Z"}}}}}));
}

TEST_F(PageArene_, DepotsSelonLeJeton) {
    struct Cas {
        std::string requete, corps, jeton;
        int statut;
        json reponse;
        int64_t auteur; // who reached deposer; -1: nobody
    };
    const std::string jetonManquant = "Jeton attendu : en-tête « Authorization: Bearer JETON ».";
    // Each refused case has one thing wrong and must stop before deposer. The accepted ones show
    // who may deposit: alice for her own player, bob for a new name, and the organiser, passed on
    // as 0, for bob's player. The @3 comes from the fixture's deposer, whatever the player.
    const std::vector<Cas> cas = {
        {"joueur=a&fichier=j.py", "print()", "", 401, {{"erreur", jetonManquant}}, -1},
        {"joueur=a&fichier=j.py", "print()", "faux", 401, {{"erreur", "Jeton inconnu."}}, -1},
        {"joueur=a&fichier=j.py",
         "print()",
         arene.bob,
         403,
         {{"erreur", "Le joueur a appartient à un autre auteur."}},
         -1},
        {"joueur=../a&fichier=j.py",
         "print()",
         arene.alice,
         400,
         {{"erreur", "nom de joueur invalide : « ../a » (1 à 32 lettres, chiffres, « _ », « - » "
                     "ou « . »)."}},
         -1},
        {"joueur=a&fichier=../j.py",
         "print()",
         arene.alice,
         400,
         {{"erreur", "nom de fichier invalide : « ../j.py » (lettres, chiffres, « . », « _ », "
                     "« - » ou « + », sans dossier)."}},
         -1},
        {"joueur=a&fichier=j.py", "", arene.alice, 400, {{"erreur", "Fichier vide."}}, -1},
        {"joueur=a&fichier=j.py",
         "print()",
         arene.alice,
         201,
         {{"reponse", "a@3 : en vérification"}},
         arene.idAlice},
        {"joueur=neuf&fichier=n.c",
         "int x;",
         arene.bob,
         201,
         {{"reponse", "neuf@3 : en vérification"}},
         arene.idBob},
        {"joueur=b&fichier=b.tar.gz",
         "x",
         arene.organisateur,
         201,
         {{"reponse", "b@3 : en vérification"}},
         0},
    };
    for (const Cas &c : cas) {
        depots.clear();
        const auto [statut, corps] = post("/api/depot?" + c.requete, c.corps, c.jeton);
        EXPECT_EQ(statut, c.statut) << c.requete << " " << corps;
        EXPECT_EQ(corps, c.reponse) << c.requete;
        // An ASSERT, because depots[0] is read just after and would not exist if the deposit had
        // not arrived.
        ASSERT_EQ(depots.size(), c.auteur < 0 ? 0u : 1u) << c.requete;
        if (c.auteur >= 0) {
            EXPECT_EQ(depots[0].auteur, c.auteur);
            EXPECT_EQ(depots[0].contenu, c.corps);
        }
    }
    // The arena's refusal comes back as it was said.
    refusDepot = "archive refusée : « ../x » sort de son dossier";
    EXPECT_EQ(post("/api/depot?joueur=a&fichier=a.tar.gz", "x", arene.alice),
              (std::pair<int, json>{400, {{"erreur", refusDepot}}}));
    // Beyond the bound: 413, and the arena hears nothing.
    depots.clear();
    auto r = client().Post("/api/depot?joueur=a&fichier=gros",
                           {{"Authorization", "Bearer " + arene.alice}},
                           std::string(size_t(DEPOT_MAX) + 1, 'x'), "application/octet-stream");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 413);
    EXPECT_TRUE(depots.empty());
}

TEST_F(PageArene_, RetraitSelonLeJeton) {
    EXPECT_EQ(post("/api/retirer?joueur=a", "", "").first, 401);
    EXPECT_EQ(post("/api/retirer?joueur=a", "", arene.bob).first, 403);
    EXPECT_EQ(post("/api/retirer?joueur=inconnu", "", arene.organisateur).first, 404);
    EXPECT_EQ(get("/api/joueur/a").second["retire"], false);
    EXPECT_EQ(post("/api/retirer?joueur=a", "", arene.alice),
              (std::pair<int, json>{
                  200, {{"reponse", "a est retiré : il ne joue plus, ses parties restent."}}}));
    EXPECT_EQ(get("/api/joueur/a").second["retire"], true);
    EXPECT_EQ(post("/api/retirer?joueur=b", "", arene.organisateur).first, 200);
    // Nothing changes the arena through a GET.
    EXPECT_EQ(get("/api/retirer?joueur=c", arene.organisateur).first, 404);
    std::vector<std::string> courantes;
    const auto [statut, classement] = get("/api/classement");
    ASSERT_EQ(statut, 200) << classement;
    for (const json &v : classement["versions"]) courantes.push_back(v["version"]);
    // a and b have just been withdrawn and e was before, which leaves c@1; c would be gone too if
    // the GET had taken effect.
    EXPECT_EQ(courantes, std::vector<std::string>{"c@1"});
}

// The stream says the state at once, then again when games are imported.
TEST_F(PageArene_, EvenementsQuandDesPartiesArrivent) {
    std::vector<json> messages;
    std::string tampon;
    std::thread ajout;
    auto c = client();
    // The receiver runs for each piece of the stream, and returning false ends a request that
    // would otherwise stay open. httplib then reports it as cancelled, so the test is judged by
    // the messages gathered. If nothing comes for 10 s, the read timeout set in client ends it.
    auto r = c.Get("/evenements", [&](const char *data, size_t n) {
        tampon.append(data, n);
        // A piece can hold half an event or several, so the text gathers in tampon and is cut at
        // each blank line, which ends an event. Blocks without "data: " are passed over; otherwise
        // the JSON starts 6 characters further.
        for (size_t fin; (fin = tampon.find("\n\n")) != std::string::npos;) {
            const std::string bloc = tampon.substr(0, fin);
            tampon.erase(0, fin + 2);
            const size_t d = bloc.find("data: ");
            if (d != std::string::npos) messages.push_back(json::parse(bloc.substr(d + 6)));
        }
        // The game is added once the first message is in, so the second cannot be the initial
        // state. A thread does it, which lets the receiver return and go on reading; joinable
        // keeps it to one start.
        if (messages.size() == 1 && !ajout.joinable())
            ajout = std::thread([this] {
                ajouterParties(arene, {partieJouee("b@1", "c@1", 9, "2026-05-07T10:00:00Z")});
            });
        return messages.size() < 2;
    });
    // Destroying a thread that is still joinable ends the program. None was started if no first
    // message came.
    if (ajout.joinable()) ajout.join();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0]["parties"], 6);
    EXPECT_EQ(messages[1]["parties"], 7);
    EXPECT_EQ(messages[1]["derniere"], 7);
}

} // namespace
