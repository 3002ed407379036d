/*
 * Serves the arena over HTTP: its pages, its JSON API, the replay of a game and a live event
 * stream. GET and POST requests alike enter Etat::servir, which chooses by path; API calls go on
 * to servirApi, where uploads and withdrawals first pass the token and ownership checks. Each
 * request that needs the database opens its own connection. The streams share a list, a closing
 * flag and a condition variable, all used under one mutex. Closing raises the flag and wakes the
 * streams before it stops the server.
 */
#include "arene/page.h"

#include "arene/depot.h"

#include "arene/api.h"
#include "arene/base.h"
#include "arene/importation.h"
#include "arene/inscriptions.h"
#include "commun/forfait.h"
#include "commun/texte.h"
#include "langue.h"
#include "rapports/page.h"
#include "rapports/page_commun.h"
#include "rapports/serveur.h"
#include "registres/deroulement.h"
#include "sieges/reseau.h"

#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <list>
#include <mutex>

namespace arbitre {

namespace {

// The pages (markup, style and script) as one template; its script draws each view from the API.
// Marks: @LANGUE@ (the page's language), @TITRE@, @CLASSEMENT@, @PARTIES@, @DIRECT@ (the links of
// its menu) and @TEXTES@ (the script's texts, a JSON object).
constexpr char MODELE[] =
#include "arene/page_modele.inc"
    ;

// A few visitors, their pages and scripts: the server's own bounds fit that. Event streams hold a
// worker each: at most two per address and four in all, fewer than the workers of an address and
// in all, which are left to the requests. Past a cap, the oldest stream ends; its page, if still
// open, comes back after RETOUR_FLUX_MS.
constexpr BornesServeur BORNES_ARENE{};
constexpr int FLUX_PAR_ADRESSE = 2, FLUX = 4, RETOUR_FLUX_MS = 2000;
static_assert(FLUX_PAR_ADRESSE < BORNES_ARENE.travailleursParAdresse &&
                  FLUX < BORNES_ARENE.travailleurs,
              "streams leave workers to the requests");
// How often a stream looks at the database, and how often it says it is still there.
constexpr auto SONDAGE = std::chrono::milliseconds(500);
// Counted from the last text sent: after a state sent at second 10, the next sign of life is due
// at second 25 if nothing changes meanwhile.
constexpr auto VEILLE = std::chrono::seconds(15);

// connect-src 'self' is what lets the script call the API and open the event stream. base-uri,
// form-action and frame-ancestors do not fall back on default-src, so they have to be named.
constexpr const char *CSP_PAGES =
    "default-src 'none'; script-src 'unsafe-inline'; style-src 'unsafe-inline'; connect-src "
    "'self'; img-src data:; base-uri 'none'; form-action 'none'; frame-ancestors 'none'";
// Without connect-src, connections fall under default-src 'none': a replay page has all it needs
// in itself and can fetch nothing.
constexpr const char *CSP_REJEU = "default-src 'none'; script-src 'unsafe-inline'; style-src "
                                  "'unsafe-inline'; img-src data:; frame-ancestors 'none'";
constexpr const char *TYPE_JSON = "application/json; charset=utf-8";

// The words of the forfeit kinds as the page shows them, by the word records hold; "autres" is
// the leaderboard's column of every other kind.
json motsDesForfaits() {
    json mots = json::object();
    for (const MotDeForfait &m : MOTS_DES_FORFAITS) {
        // A kind missing from this chain is shown by the word of the records, so a kind added to
        // MOTS_DES_FORFAITS still has an entry, though untranslated.
        const GenreForfait g = m.genre;
        mots[m.mot] = g == GenreForfait::REFUS        ? P_("forfeit kind", "refusal")
                      : g == GenreForfait::TEMPS      ? P_("forfeit kind", "time")
                      : g == GenreForfait::BLOQUE     ? P_("forfeit kind", "stuck")
                      : g == GenreForfait::PROTOCOLE  ? P_("forfeit kind", "protocol")
                      : g == GenreForfait::CONNEXION  ? P_("forfeit kind", "connection")
                      : g == GenreForfait::PLANTAGE   ? P_("forfeit kind", "crash")
                      : g == GenreForfait::MEMOIRE    ? P_("forfeit kind", "memory")
                      : g == GenreForfait::PROCESSEUR ? P_("forfeit kind", "processor")
                      : g == GenreForfait::FICHIER    ? P_("forfeit kind", "file")
                      : g == GenreForfait::ABANDON    ? P_("forfeit kind", "abandon")
                      : g == GenreForfait::LANCEMENT  ? P_("forfeit kind", "start")
                                                      : m.mot;
    }
    mots["autres"] = P_("forfeit kind", "others");
    return mots;
}

// The texts of the page's script, in the reader's language. A text with %s (or %d) takes values
// in the script as printf would, "%1$s" included; numbers come with the language's decimal
// separator.
json textesDeLaPage() {
    // Braced pairs that start with a string become JSON objects, as under "resultats"; the three
    // plural forms under "parties" become an array. The keys of "etats" are the very words stored
    // as a version's state, so a state finds its text directly. Formats such as "%s%%" leave here
    // unfilled, for the script to fill.
    return {
        {"decimale", P_("decimal separator", ".")},
        {"pourcent", _("%s%%")},
        {"reponseIllisible", _("unreadable answer")},
        {"erreurStatut", _("error %d")},
        {"jetonAide", _("the author's or the organiser's token")},
        {"jeton", P_("label", "Token")},
        {"nomEtFichier", _("Give a player's name and a file.")},
        {"envoi", _("Sending…")},
        {"deposer", P_("button", "Upload")},
        {"deposerVersion", _("Upload a new version")},
        {"deposerJoueur", _("Upload a player")},
        {"joueur", P_("label", "Player")},
        {"fichier", _("File (program, script, C or C++ source, .tar.gz)")},
        {"resultats",
         {{"gain", P_("result", "win")},
          {"perte", P_("result", "loss")},
          {"nulle", P_("result", "draw")}}},
        {"couleurs", {{"jaune", P_("colour", "yellow")}, {"rouge", P_("colour", "red")}}},
        {"genres", motsDesForfaits()},
        {"etats",
         {{PRETE, P_("version state", "ready")},
          {A_VERIFIER, P_("version state", "to check")},
          {REFUSEE, P_("version state", "refused")}}},
        {"forfaitCouleur", _("%s (%s)")},
        {"scoreParties", _("%s (%s)")},
        {"colPartie", P_("column", "Game")},
        {"colDate", P_("column", "Date")},
        {"colJaune", P_("column", "Yellow")},
        {"colRouge", P_("column", "Red")},
        {"colVersions", P_("column", "Versions")},
        {"colResultat", P_("column", "Result")},
        {"colPiles", P_("column", "Stacks")},
        {"colForfait", P_("column", "Forfeit")},
        {"colCoups", P_("column", "Moves")},
        {"colVersion", P_("column", "Version")},
        {"colElo", P_("column", "Elo")},
        {"colIntervalle", P_("column", "±95%")},
        {"colParties", P_("column", "Games")},
        {"colScore", P_("column", "Score")},
        {"colForfaitGenre", P_("column", "F. %s")},
        {"aideForfaitGenre", _("Forfeits: %s")},
        {"colHasard", P_("arena column", "Random")},
        {"colMsParCoup", P_("column", "ms/move")},
        {"colContre", P_("column", "Against %s")},
        {"colContreAucun", P_("column", "Against…")},
        {"toutesVersions", _("Every version")},
        {"scoreContre", _("Score against")},
        {"aucunJoueur", _("No player yet.")},
        {"auteur", _("Author: %s")},
        {"auteurRetire", _("Author: %s — withdrawn: it plays no more.")},
        {"organisateur", _("the organiser")},
        {"versions", _("Versions")},
        {"colEtat", P_("column", "State")},
        {"colDeposee", P_("column", "Uploaded")},
        {"enJeu", _("%s (playing)")},
        {"aucuneVersion", _("No version.")},
        {"contreChacun", _("Against each opponent")},
        {"colAdversaire", P_("column", "Opponent")},
        {"colGains", P_("column", "Wins")},
        {"colNulles", P_("column", "Draws")},
        {"colPertes", P_("column", "Losses")},
        {"pasDePartie", _("No game yet.")},
        {"recentes", _("Recent games")},
        {"toutes", _("(all)")},
        {"forfaits", _("Forfeits")},
        {"ligneForfait", _("%s %s — %s: %s")},
        {"aucunForfait", _("No forfeit.")},
        {"gauntlets", _("Gauntlets")},
        {"ligneGauntlet", _("%s against %s (H0: %s Elo, H1: %s Elo) — %s, LLR %s")},
        {"abandonne", _("abandoned")},
        {"acceptee", _("%s accepted")},
        {"enCours", _("under way")},
        {"donnezJeton", _("Give the author's or the organiser's token.")},
        {"versionEtat", _("%s — %s")},
        {"aucunMessage", _("No message.")},
        {"journal", _("Log (its end):")},
        {"espaceAuteur", _("The author's space")},
        {"voirMessages", _("See the messages and logs")},
        {"retirer", _("Withdraw this player")},
        {"tous", _("all")},
        {"adversaire", P_("label", "Opponent")},
        {"resultatCote", _("Result (player's side)")},
        {"forfait", P_("label", "Forfeit")},
        {"depuis", _("Since (YYYY-MM-DD)")},
        {"jusqua", _("Until (YYYY-MM-DD)")},
        {"filtrer", _("Filter")},
        // The forms for 0, 1 and more: a language's rule, told by its catalogue.
        {"parties",
         {langue::pluriel("%d game", "%d games", 0), langue::pluriel("%d game", "%d games", 1),
          langue::pluriel("%d game", "%d games", 2)}},
        {"aucunePartie", _("No game.")},
        {"pageSur", _("page %d of %d")},
        {"colNumero", P_("column", "No.")},
        {"colDebut", P_("column", "Start")},
        {"aucuneEnCours", _("No game under way.")},
        {"introuvable", _("Not found.")},
        {"enDirect", _("● live")},
        {"reconnexion", _("○ reconnecting…")},
    };
}

bool boucleLocale(const std::string &hote) {
    return hote == "localhost" || hote == "::1" || hote.rfind("127.", 0) == 0;
}

void repondre(httplib::Response &res, const Reponse &r) {
    res.status = r.statut;
    res.set_content(enTexte(r.corps), TYPE_JSON);
}

// Who calls, from the Authorization header: nobody (no header), a token that is nobody's, the
// organiser, or an author.
struct Appelant {
    // organisateur implies valide, and a valid caller who is not the organiser has a nonzero
    // auteur. auteur is 0 for the organiser and for an unknown caller alike, so valide must be
    // read first.
    bool present = false, valide = false, organisateur = false;
    int64_t auteur = 0;
};

Appelant appelantDe(Base &base, const httplib::Request &req) {
    Appelant a;
    if (!req.has_header("Authorization")) return a;
    a.present = true;
    const std::string valeur = req.get_header_value("Authorization");
    constexpr std::string_view PREFIXE = "Bearer ";
    // The prefix is compared exactly, capital included, and something must follow it. A header of
    // another form leaves present true and valide false, which the routes answer with 401.
    if (valeur.size() <= PREFIXE.size() || valeur.compare(0, PREFIXE.size(), PREFIXE) != 0)
        return a;
    const std::string jeton = valeur.substr(PREFIXE.size());
    // The organiser's token is tried first; otherwise the author's id is kept in the same step
    // that tests it.
    if (jetonOrganisateur(base, jeton)) {
        a.valide = a.organisateur = true;
    } else if ((a.auteur = auteurDuJeton(base, jeton)) != 0) {
        a.valide = true;
    }
    return a;
}

// Whether the caller may act on player `nom`: the organiser always, an author for their own
// players (or, existe false, a name no one has taken yet).
bool autorise(Base &base, const Appelant &a, const std::string &nom, bool &existe) {
    Requete q(base, "SELECT IFNULL(auteur, 0) FROM joueurs WHERE nom = ?");
    q.lier(1, nom);
    // Set before the organiser's early return, because callers need to know whether the player
    // exists whoever asks.
    existe = q.ligne();
    if (a.organisateur) return true;
    // Without a row, !existe settles the test before q is read. A player of the organiser's reads
    // as 0, which equals no valid author's id.
    return a.valide && (!existe || q.entier(0) == a.auteur);
}

// A file's name as an upload may carry it: a plain name, no folder, nothing hidden or odd.
bool nomDeFichierValide(const std::string &nom) {
    // With a leading "." refused here and "/" refused below, neither "../x" nor ".profil" passes,
    // while "robot-2.tar.gz" and "main.c++" do.
    if (nom.empty() || nom.size() > 128 || nom[0] == '.' || nom[0] == '-') return false;
    for (unsigned char c : nom)
        if (!std::isalnum(c) && c != '.' && c != '_' && c != '-' && c != '+') return false;
    return true;
}

} // namespace

// The state shared by the server's workers. dossier and actions are set before the server starts
// and are then read without a lock; flux and fermee change while it runs and are touched under
// verrou.
struct PageArene::Etat {
    std::string dossier;
    // deposer may be empty: the arena then answers uploads with 503.
    ActionsArene actions;

    std::mutex verrou;
    std::condition_variable changement; // the server's end, and a stream told to end
    // Goes from false to true once, in the destructor of PageArene, and tells each stream to stop.
    bool fermee = false;
    // The event streams being served, oldest first; one marked fini ends at once.
    std::list<Flux> flux;

    // Declared last, hence destroyed first: the mutex, the list and the actions outlive the server
    // whose handlers use them.
    ServeurBorne serveur{BORNES_ARENE};

    Erreur ouvrir(Base &base) { return ouvrirBase(dossier, base); }

    void servir(const httplib::Request &req, httplib::Response &res) {
        const std::string &chemin = req.path;
        const bool get = req.method == "GET";
        // The prefix is cut off: "/api/partie/12" goes on as the route "partie/12". This comes
        // before the method test below, since the API alone takes POST.
        if (chemin.rfind("/api/", 0) == 0) return servirApi(req, chemin.substr(5), get, res);
        if (!get) return repondre(res, erreurApi(404, _("Not found.")));
        if (chemin == "/evenements") return evenements(req, res);
        // The closing slash matters: "/parties", the list of games, does not match and goes on to
        // the titles below.
        if (chemin.rfind("/partie/", 0) == 0) return rejeu(chemin.substr(8), res);
        std::string titre;
        // The server chooses no more than the title here; the same template serves each view. A
        // player's name is not looked up, so "/joueur/x" gives a page whether or not x exists.
        // "/joueur/" has 8 characters, and without a name after it the answer is 404.
        if (chemin == "/")
            titre = _("Arena: standings");
        else if (chemin == "/parties")
            titre = _("Arena: games");
        else if (chemin == "/direct")
            titre = _("Arena: live");
        else if (chemin.rfind("/joueur/", 0) == 0 && chemin.size() > 8)
            titre = langue::formater(_("Arena: %s"), chemin.substr(8).c_str());
        else {
            res.status = 404;
            res.set_content(std::string(_("Not found.")) + "\n", "text/plain; charset=utf-8");
            return;
        }
        // Nothing from outside: the page's own script and style, and its own address.
        res.set_header("Content-Security-Policy", CSP_PAGES);
        // The title may carry a piece of the address, so it is escaped for HTML. The texts land
        // inside a script, where other rules hold, hence pourScript.
        res.set_content(remplir(MODELE, {{"@LANGUE@", langue::code()},
                                         {"@TITRE@", pourHtml(titre)},
                                         {"@CLASSEMENT@", pourHtml(P_("menu", "Standings"))},
                                         {"@PARTIES@", pourHtml(P_("menu", "Games"))},
                                         {"@DIRECT@", pourHtml(P_("menu", "Live"))},
                                         {"@TEXTES@", pourScript(textesDeLaPage())}}),
                        "text/html; charset=utf-8");
    }

    void servirApi(const httplib::Request &req, const std::string &route, bool get,
                   httplib::Response &res) {
        Base base;
        // Opened before the route is looked at: when the database is unavailable, even an unknown
        // route answers 503.
        if (Erreur e = ouvrir(base))
            return repondre(res, erreurApi(503, langue::formater(_("the arena's database is "
                                                                   "unavailable: %s"),
                                                                 e.raison.c_str())));
        if (get && route == "classement")
            return repondre(res, apiClassement(base, req.get_param_value("tout") == "1",
                                               req.get_param_value("contre")));
        if (get && route == "parties") {
            // The filters go on as received, as text; a parameter that is absent arrives as an
            // empty string.
            FiltresParties f;
            f.joueur = req.get_param_value("joueur");
            f.adversaire = req.get_param_value("adversaire");
            f.resultat = req.get_param_value("resultat");
            f.forfait = req.get_param_value("forfait");
            f.depuis = req.get_param_value("depuis");
            f.jusqua = req.get_param_value("jusqua");
            f.page = req.get_param_value("page");
            return repondre(res, apiParties(base, f));
        }
        if (get && route == "direct") return repondre(res, apiDirect(base));
        if (get && route.rfind("partie/", 0) == 0)
            return repondre(res, apiPartie(base, dossier, route.substr(7)));
        if (get && route.rfind("joueur/", 0) == 0) {
            const std::string nom = route.substr(7);
            // Without a token the public view is served. An unknown token gets 401 rather than the
            // public view, so that its holder learns it is wrong, and another author's player gets
            // 403.
            const Appelant a = appelantDe(base, req);
            if (a.present && !a.valide) return repondre(res, erreurApi(401, _("Unknown token.")));
            bool existe = false;
            // autorise runs for a valid caller alone; for others existe stays false and means
            // nothing.
            const bool prive = a.valide && autorise(base, a, nom, existe);
            if (a.valide && existe && !prive)
                return repondre(res, erreurApi(403, _("This player is not yours.")));
            return repondre(res, apiJoueur(base, dossier, nom, prive));
        }
        // The checks go in order: the token (401), the form of the name (400), then the player's
        // owner (403). Both actions start once all three have passed.
        if (!get && (route == "depot" || route == "retirer")) {
            const Appelant a = appelantDe(base, req);
            if (!a.valide)
                return repondre(res,
                                erreurApi(401, a.present ? _("Unknown token.")
                                                         : _("Token expected: header "
                                                             "\"Authorization: Bearer TOKEN\".")));
            const std::string nom = req.get_param_value("joueur");
            if (!nomDeJoueurValide(nom))
                return repondre(
                    res, erreurApi(400, langue::formater(_("invalid player name: \"%s\" (1 to 32 "
                                                           "letters, digits, \"_\", \"-\" or "
                                                           "\".\")."),
                                                         extrait(nom).c_str())));
            // An author passes with a name nobody has taken: for an upload it creates the player,
            // for a withdrawal retrait answers 404 from existe.
            bool existe = false;
            if (!autorise(base, a, nom, existe))
                return repondre(
                    res, erreurApi(403, langue::formater(_("The player %s belongs to another "
                                                           "author."),
                                                         nom.c_str())));
            return route == "depot" ? depot(req, base, a, nom, res)
                                    : retrait(base, nom, existe, res);
        }
        repondre(res, erreurApi(404, _("Not found.")));
    }

    void depot(const httplib::Request &req, Base &base, const Appelant &a, const std::string &nom,
               httplib::Response &res) {
        const std::string fichier = req.get_param_value("fichier");
        if (!nomDeFichierValide(fichier))
            return repondre(res,
                            erreurApi(400, langue::formater(_("invalid file name: \"%s\" (letters, "
                                                              "digits, \".\", \"_\", \"-\" or "
                                                              "\"+\", no folder)."),
                                                            extrait(fichier).c_str())));
        if (req.body.empty()) return repondre(res, erreurApi(400, _("Empty file.")));
        if (!actions.deposer)
            return repondre(res, erreurApi(503, _("This arena takes no uploads.")));
        // Assigning an empty Base lets go of the request's connection; base must not be used after
        // this, neither here nor in servirApi, which returns straight away.
        base = Base(); // the upload writes through the arena's own connection
        std::string reponse;
        // Author 0 stands for the organiser, as in ajouterVersion. A refusal's reason goes to the
        // caller as it is.
        if (Erreur e =
                actions.deposer(nom, fichier, req.body, a.organisateur ? 0 : a.auteur, reponse))
            return repondre(res, erreurApi(400, e.raison));
        repondre(res, {201, {{"reponse", reponse}}});
    }

    void retrait(Base &base, const std::string &nom, bool existe, httplib::Response &res) {
        // Reached by the organiser, or by an author, with a name that belongs to no player.
        if (!existe)
            return repondre(
                res,
                erreurApi(404, langue::formater(_("no player \"%s\" in the arena."), nom.c_str())));
        if (Erreur e = retirerJoueur(base, nom)) return repondre(res, erreurApi(400, e.raison));
        repondre(res, {200,
                       {{"reponse", langue::formater(_("%s is withdrawn: it plays no more, its "
                                                       "games stay."),
                                                     nom.c_str())}}});
    }

    void rejeu(const std::string &texteId, httplib::Response &res) {
        // A replay is opened as a page, not called by the script, so its errors are plain text
        // rather than JSON.
        const auto refus = [&](int statut, const std::string &texte) {
            res.status = statut;
            res.set_content(texte + "\n", "text/plain; charset=utf-8");
        };
        // At most 18 digits: the largest, 999999999999999999, fits in 64 bits, so std::stoll below
        // cannot overflow and throw. The digits test also keeps out signs and spaces.
        if (texteId.empty() || texteId.size() > 18 ||
            texteId.find_first_not_of("0123456789") != std::string::npos)
            return refus(404, _("Game not found."));
        Base base;
        if (Erreur e = ouvrir(base)) return refus(503, _("The arena's database is unavailable."));
        Partie partie;
        std::string fichier;
        int numero = 0;
        bool introuvable = false;
        // introuvable separates a game the database does not have (404) from one it has but whose
        // record cannot be read back (500).
        if (Erreur e = relirePartie(base, dossier, std::stoll(texteId), partie, fichier, numero,
                                    introuvable))
            return refus(introuvable ? 404 : 500, affichable(e.raison));
        Deroulement d;
        if (Erreur e = derouler(partie, numero, d)) return refus(500, affichable(e.raison));
        res.set_header("Content-Security-Policy", CSP_REJEU);
        res.set_content(pageDeRejeu(d, fichier), "text/html; charset=utf-8");
    }

    // Server-sent events: the arena's state at once, then again whenever the database says it
    // changed and the state differs; a comment every VEILLE keeps the connection open and finds a
    // page that is gone. Each stream has its own connection to the database.
    void evenements(const httplib::Request &req, httplib::Response &res) {
        // Shared, because the server calls the functions given below after this method has
        // returned: they must keep the connection alive.
        auto base = std::make_shared<Base>();
        // Opened before the stream is admitted: a failure here leaves no entry in flux, since the
        // function that removes entries is not yet in place.
        if (Erreur e = ouvrir(*base)) {
            res.status = 503;
            res.set_content(std::string(_("The arena's database is unavailable.")) + "\n",
                            "text/plain; charset=utf-8");
            return;
        }
        // An iterator of a std::list stays valid while other entries come and go, so the stream
        // can keep it for its whole life.
        std::list<Flux>::iterator moi;
        {
            std::lock_guard<std::mutex> g(verrou);
            moi = admettreFlux(flux, req.remote_addr, FLUX_PAR_ADRESSE, FLUX);
        }
        // A stream that was just marked fini to make room wakes now instead of at the end of its
        // SONDAGE.
        changement.notify_all();
        struct Suivi {
            // -1 means nothing read yet: the first turn does not wait, and the version it reads
            // differs, so the state goes out at once.
            int64_t versionDonnees = -1;
            json dernier;
            std::chrono::steady_clock::time_point envoi = std::chrono::steady_clock::now();
        };
        auto suivi = std::make_shared<Suivi>();
        // The server calls the first function again and again, one turn of the stream each time,
        // until it returns false or calls done(). The second one runs when the stream is over,
        // whatever ended it.
        res.set_chunked_content_provider(
            "text/event-stream",
            [this, moi, base, suivi](size_t, httplib::DataSink &sink) {
                {
                    std::unique_lock<std::mutex> v(verrou);
                    // This wait is the pause between two looks at the database. It gives the mutex
                    // back while sleeping, and ends early when the server closes or this stream is
                    // told to end.
                    if (suivi->versionDonnees >= 0)
                        changement.wait_for(v, SONDAGE, [&] { return fermee || moi->fini; });
                    // At closing the connection is simply dropped.
                    if (fermee) return false;
                    if (moi->fini) {
                        // The mutex is released before the end of the answer is written, so a slow
                        // visitor does not hold up the other streams. done() ends the answer
                        // properly, where false would cut it.
                        v.unlock();
                        sink.done();
                        return true;
                    }
                }
                const auto maintenant = std::chrono::steady_clock::now();
                // SQLite changes this number when another connection has modified the database.
                // Its values compare only within one connection, which is why the stream keeps its
                // own.
                Requete q(*base, "PRAGMA data_version");
                const int64_t versionDonnees = q.ligne() ? q.entier(0) : -1;
                json etat;
                std::string texte;
                // The tests go from cheap to dear: the state is built when the number has moved,
                // and compared with the last one sent, since a write may change nothing the page
                // shows.
                if (versionDonnees != suivi->versionDonnees && !etatArene(*base, etat) &&
                    etat != suivi->dernier) {
                    // The first message alone carries the delay before reconnecting: "retry:
                    // 2000", then the data line. The empty line ends the event.
                    texte = (suivi->dernier.is_null()
                                 ? "retry: " + std::to_string(RETOUR_FLUX_MS) + "\n"
                                 : std::string()) +
                            "data: " + enTexte(etat) + "\n\n";
                    suivi->dernier = etat;
                } else if (maintenant - suivi->envoi >= VEILLE) {
                    // A line starting with a colon is a comment that the browser ignores. Writing
                    // it is what reveals a connection that is gone.
                    texte = ": \n\n";
                }
                // Noted even when the state was the same, so that one change is not examined again
                // at each turn.
                suivi->versionDonnees = versionDonnees;
                // Nothing to say: true asks for another turn, which starts with the wait above.
                if (texte.empty()) return true;
                suivi->envoi = maintenant;
                return sink.write(texte.data(), texte.size());
            },
            [this, moi](bool) {
                // The stream leaves the list here and frees its place for the caps; moi is invalid
                // afterwards.
                std::lock_guard<std::mutex> g(verrou);
                flux.erase(moi);
            });
    }
};

PageArene::PageArene() : etat(std::make_unique<Etat>()) {}
// The flag is raised under the mutex, so a stream about to sleep cannot miss the call that wakes
// it. The server is stopped after that, when the streams already have their reason to end.
PageArene::~PageArene() {
    if (etat) {
        {
            std::lock_guard<std::mutex> g(etat->verrou);
            etat->fermee = true;
        }
        etat->changement.notify_all();
        etat->serveur.arreter();
    }
}

// Prepares everything before the server starts. On an error page is left as it was, and what was
// built is destroyed on return.
Erreur ouvrirPageArene(const std::string &dossier, const std::string &adresse, ActionsArene actions,
                       std::unique_ptr<PageArene> &page, std::string &url) {
    std::string hote;
    int numero = 0;
    if (Erreur e = adresseDePage(adresse, hote, numero)) return e;
    auto p = std::make_unique<PageArene>();
    // The state lives on the heap, so this reference, which the handlers capture, stays good when
    // p is moved into page at the end.
    PageArene::Etat &s = *p->etat;
    s.dossier = dossier;
    s.actions = std::move(actions);
    {
        Base base; // the database is there and readable before anything is served
        if (Erreur e = ouvrirBase(dossier, base)) return e;
    }
    // Bounds the body of a request, and so the size of an upload, before any handler sees it.
    s.serveur.set_payload_max_length(DEPOT_MAX);
    // Puts these headers on pages, API answers and errors alike. Unhandled lets the request go on
    // to its handler.
    s.serveur.set_pre_routing_handler([](const httplib::Request &, httplib::Response &res) {
        res.set_header("Cache-Control", "no-store");
        res.set_header("Referrer-Policy", "no-referrer");
        res.set_header("X-Content-Type-Options", "nosniff");
        return httplib::Server::HandlerResponse::Unhandled;
    });
    const auto servir = [&s](const httplib::Request &req, httplib::Response &res) {
        s.servir(req, res);
    };
    // One handler takes all paths for both methods, so unknown paths also reach servir, which
    // words the 404 itself.
    s.serveur.Get(".*", servir);
    s.serveur.Post(".*", servir);
    int vrai = 0;
    if (Erreur e = s.serveur.ecouter(hote, numero, vrai)) return e;
    const std::string enUrl = hote.find(':') != std::string::npos ? "[" + hote + "]" : hote;
    url = "http://" + enUrl + ":" + std::to_string(vrai) + "/";
    if (!boucleLocale(hote))
        avertir(langue::formater(_("warning: the arena's page is served on %s, beyond this "
                                   "machine alone; anyone can read it, only the tokens protect "
                                   "the uploads and withdrawals"),
                                 hote.c_str()));
    // Requests are served from here on: the folder, the actions and the handlers must all be in
    // place before.
    s.serveur.demarrer();
    page = std::move(p);
    return {};
}

void fermerPageArene(std::unique_ptr<PageArene> &page) {
    // Runs the destructor above, which ends the streams and stops the server; an empty pointer is
    // left as it is.
    page.reset();
}

} // namespace arbitre
