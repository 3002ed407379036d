/*
 * Shows a game in a browser page over HTTP while passing the same events on to the terminal. The
 * game's thread and the server's workers share one Salle under one lock: the game writes what
 * happened and waits for the person, the workers answer requests and stream the state. A change
 * raises a version number, which wakes the streams; a request the game waits for wakes it through
 * an event descriptor. ouvrir comes first, then for a game debut, choisir and coup, fin and
 * attendreDepart; nouvellePartie clears the state before a rematch.
 */
#include "personnes/navigateur.h"
#include "personnes/navigateur_niveaux.h"

#include "commun/secret.h"

#include "commun/texte.h"
#include "langue.h"
#include "plateau.h"
#include "rapports/page.h"
#include "rapports/page_commun.h"
#include "rapports/serveur.h"
#include "registres/deroulement.h"
#include "sieges/mot_couleur.h"
#include "sieges/reseau.h"

#include <httplib.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <list>
#include <mutex>
#include <poll.h>
#include <random>
#include <sys/eventfd.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace arbitre {

namespace {

// The page (markup, style and script) with its marks: @TITRE@, @STYLE_PLATEAU@, @DESSIN_PLATEAU@.
constexpr char MODELE[] =
#include "personnes/navigateur_modele.inc"
    ;

// Adds one to the descriptor's counter, which makes it readable for poll. Several wakes before a
// read merge into one, so the reader has to look at the state and not count wakes.
void reveiller(int fd) {
    const uint64_t un = 1;
    [[maybe_unused]] const ssize_t n = write(fd, &un, sizeof un);
}

// One read puts the counter back to zero however many wakes it held. The descriptors are
// non-blocking, so with nothing pending this returns at once.
void vider(int fd) {
    uint64_t n;
    [[maybe_unused]] const ssize_t lu = read(fd, &n, sizeof n);
}

// The page's server: a person's tab or two, their requests and streams; the server's own bounds
// fit that.
constexpr BornesServeur BORNES_PAGES{};
// Event streams hold a worker each: at most two per address (a page and one reloaded) and four in
// all, fewer than the workers of an address and in all, which are left to the requests. Past a
// cap, the oldest stream ends; its page, if still open, comes back after RETOUR_FLUX_MS.
constexpr int FLUX_PAR_ADRESSE = 2, FLUX = 4, RETOUR_FLUX_MS = 2000;
static_assert(FLUX_PAR_ADRESSE < BORNES_PAGES.travailleursParAdresse &&
                  FLUX < BORNES_PAGES.travailleurs,
              "streams leave workers to the requests");

// The watching speed: the least time between two moves shown, at most this, and at first this.
constexpr int DELAI_MAX_MS = 10000, DELAI_INITIAL_MS = 1000;

using Horloge = std::chrono::steady_clock;

// Judges the text alone, without resolving it: a name that leads back to this machine but is
// written otherwise counts as beyond it. Only the warning in ouvrir depends on the answer.
bool boucleLocale(const std::string &hote) {
    return hote == "localhost" || hote == "::1" || hote.rfind("127.", 0) == 0;
}

// The script's texts in the user's language (T in the page).
json textesDuScript() {
    // The %s and %d stay unfilled here: the script puts the values in. The lists start with an
    // empty text so that a colour or a level serves directly as the index, level 1 finding the
    // second entry.
    return {{"vous", _("you")},
            {"couleurs", {"", motCouleur(JAUNE), motCouleur(ROUGE)}},
            {"joueur", _("%s (%s)")},
            {"titreRegarde", _("%s (yellow) against %s (red)")},
            {"titreJoue", _("You (%s) against %s")},
            {"score", _("%s (%s): %s stack(s), %s of them of 5")},
            {"coup", _("%s (%s): %s → %s")},
            {"coupAuHasard", _("%s (%s): %s → %s (drawn at random)")},
            {"pause", _("Pause")},
            {"reprendre", _("Resume")},
            {"enregistree", _("Game saved in %1$s (game %2$s of the file); to review it later: "
                              "arbitre rejouer %1$s %2$s")},
            {"arrete", _("The referee has stopped: you can close this page.")},
            {"aVousApres", _("Your turn: last move %s → %s. Choose a stack.")},
            {"aVous", _("Your turn: choose a stack.")},
            {"enPause", _("Game paused.")},
            {"reflechit", _("%s is thinking…")},
            {"neRepondPlus", _("The referee no longer answers.")},
            {"pile", _("Stack %s: to %s.")},
            {"abandonner", _("Resign the game?")},
            {"connexionPerdue", _("Connection to the referee lost; trying again…")},
            {"avecNiveau", _("%s, level %d (%s)")},
            {"optionNiveau", _("%d (%s)")},
            {"niveaux",
             {"", nomDuNiveau(1), nomDuNiveau(2), nomDuNiveau(3), nomDuNiveau(4), nomDuNiveau(5),
              nomDuNiveau(6), nomDuNiveau(7), nomDuNiveau(8)}}};
}

// The page with its marks filled: the title, the shared board and rules, and its texts.
std::string page(const std::string &titre) {
    // Text is escaped for the place it goes to: pourHtml in the markup, pourScript for the data of
    // the script. The shared style, drawing and rules are markup or code already and go in as they
    // are.
    return remplir(MODELE, {{"@LANGUE@", langue::code()},
                            {"@TITRE@", pourHtml(titre)},
                            {"@STYLE_PLATEAU@", STYLE_DU_PLATEAU},
                            {"@DESSIN_PLATEAU@", DESSIN_DU_PLATEAU},
                            {"@REGLES@", REGLES_DU_JEU},
                            {"@TEXTES@", pourScript(textesDuScript())},
                            {"@CONNEXION@", pourHtml(_("Connecting to the referee…"))},
                            {"@SANS_SCRIPT@", pourHtml(_("This page needs JavaScript to play."))},
                            {"@PLATEAU@", pourHtml(_("Board"))},
                            {"@PENDULES@", pourHtml(_("Clocks"))},
                            {"@COUPS@", pourHtml(_("Moves"))},
                            {"@ENTRE_DEUX_COUPS@", pourHtml(_("Between two moves:"))},
                            {"@AUCUNE_ATTENTE@", pourHtml(_("no wait"))},
                            {"@QUART_DE_SECONDE@", langue::nombre(0.25, 2) + " s"},
                            {"@DEMI_SECONDE@", langue::nombre(0.5, 1) + " s"},
                            {"@PAUSE@", pourHtml(_("Pause"))},
                            {"@ABANDONNER@", pourHtml(_("Resign"))},
                            {"@REVOIR@", pourHtml(_("Review the game"))},
                            {"@REVANCHE@", pourHtml(_("Rematch"))},
                            {"@NIVEAU_REVANCHE@", pourHtml(_("Rematch at level:"))},
                            {"@TERMINER@", pourHtml(_("Finish"))},
                            {"@TITRE_REGLES@", pourHtml(_("Rules of the game"))},
                            {"@POUR_JOUER@",
                             pourHtml(_("To play: click the stack to move (of either colour), "
                                        "then one of the highlighted cells, where to put it."))}});
}

} // namespace

// What the page shows and what it asked for. The game's thread writes it through PartieNavigateur,
// the server's workers read it and leave the person's requests in it.
struct Salle {
    uint8_t couleur; // the person's; VIDE when the page watches two programs
    NarrateurTerminal &terminal;
    int interruption; // readable on a signal

    // Taken around the state that changes while the server runs. It is not recursive: a method
    // that takes it, such as retenir, must be called without it. The token and the address need no
    // lock, being set in ouvrir before the server starts.
    std::mutex verrou;
    std::condition_variable changement; // every change of the game, and the server's end
    // A stream remembers the version it last sent and compares it with this one, so a change made
    // without publier would go unseen until the next.
    uint64_t version = 0;
    bool fermee = false;

    // The game as the page shows it.
    std::string noms[3];
    int niveaux[3] = {0, 0, 0}; // each colour's level of ia_fort; 0: another player
    Position position = plateau::POSITION_DEPART;
    // Its length is also the number of the position: a posted move must name it to be accepted.
    json coups = json::array();
    // Null while the game goes on. Being set is what closes the moves and the resignation and
    // opens the rematch and the finish.
    json finDePartie = nullptr;
    std::string rejeu; // the replay page, once the game is over
    int numeroPartie = 1;
    json enregistrement = nullptr; // where the game was saved, once it was
    // The clocks: each colour's time left at instantPendules (-1: none), and the colour whose
    // clock runs since then (VIDE: none).
    int64_t pendules[3] = {-1, -1, -1};
    Horloge::time_point instantPendules = Horloge::now();
    uint8_t trait = VIDE;
    // Watching: the least time between two moves shown, and whether the game waits.
    int delaiMs = DELAI_INITIAL_MS;
    bool pause = false;
    // Once the game is over: what the page asked for.
    bool departDemande = false;
    // depart and niveauRevanche mean something only once departDemande is true.
    Depart depart = Depart::TERMINER;
    int niveauRevanche = 0; // the level of ia_fort asked for with the rematch; 0: the same
    // The person's turn: the list to choose from, and the choice.
    bool aVous = false;
    ListeCoups liste{};
    // An index in liste, -1 for none. It stays set from the person's choice until coup() shows the
    // move, so that a second post in between is told a move was already played.
    int32_t choix = -1;
    // Lasts until the next game. Out of turn it simply waits: the descriptor stays readable, and
    // the next choisir finds the resignation at once.
    bool abandon = false;
    int reveilSiege = -1;  // a choice was made, or the person left
    int reveilDepart = -1; // the page is done with the finished game

    // The event streams being served, oldest first; one marked fini ends at once.
    std::list<Flux> flux;

    ServeurBorne serveur{BORNES_PAGES};
    std::string jeton, adresseUrl;

    // Either descriptor may come out as -1; a constructor has no error to return, so ouvrir
    // reports it.
    Salle(uint8_t c, NarrateurTerminal &t, int i) : couleur(c), terminal(t), interruption(i) {
        reveilSiege = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        reveilDepart = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    }
    // The server stops before the descriptors are closed, since its workers still write to them.
    // Closed earlier, their numbers could already belong to something else.
    ~Salle() {
        arreterServeur();
        for (int fd : {reveilSiege, reveilDepart})
            if (fd >= 0) close(fd);
    }

    // Runs a second time from the destructor when attendreDepart has already stopped the server.
    void arreterServeur() {
        {
            // Set under the lock so that a stream between its test and its wait cannot miss the
            // wake. The lock is released before the server is stopped, because the requests still
            // being served need it to finish.
            std::lock_guard<std::mutex> g(verrou);
            fermee = true;
        }
        changement.notify_all();
        serveur.arreter();
    }

    // Called with the lock held, after each change.
    void publier() {
        ++version;
        changement.notify_all();
    }

    // Both clocks from the game as it stands; running for the side to move, if any.
    void reglerPendules(const Partie &p, uint8_t auTrait) {
        // Stores the time left together with the instant it was true. Nothing ticks in the state
        // itself: etatPendules works out the current value when it is asked for.
        for (uint8_t c : {uint8_t(JAUNE), uint8_t(ROUGE)}) pendules[c] = resteDeLaPendule(p, c);
        instantPendules = Horloge::now();
        trait = auTrait;
    }

    // Null when neither player has a clock, which leaves the page nothing to show. The caller
    // holds the lock.
    json etatPendules() const {
        if (pendules[JAUNE] < 0 && pendules[ROUGE] < 0) return nullptr;
        const int64_t ecoule =
            std::chrono::duration_cast<std::chrono::milliseconds>(Horloge::now() - instantPendules)
                .count();
        json r = {{"trait", trait}};
        for (uint8_t c : {uint8_t(JAUNE), uint8_t(ROUGE)}) {
            // Only the clock of the side to move loses the time gone by: 60000 ms stored 2500 ms
            // ago are sent as 57500, while the other clock stays as stored. One that has run out
            // is sent as 0, not below.
            const int64_t reste =
                std::max<int64_t>(0, pendules[c] - (c == trait ? ecoule : int64_t(0)));
            // A colour without a clock is stored as -1 and sent as null, so that it does not look
            // like a clock at zero.
            r[nomCouleur(c)] = pendules[c] < 0 ? json(nullptr) : json(reste);
        }
        return r;
    }

    // The whole state at once, called with the lock held. A page that missed several versions, or
    // was just reloaded, needs nothing but the latest one.
    json etat() const {
        // Stays empty out of the person's turn, when liste may still hold the moves of an earlier
        // position.
        json permis = json::array();
        if (aVous)
            for (int k = 0; k < liste.nombre; ++k)
                permis.push_back({liste.coups[k].origine, liste.coups[k].destination});
        json cases = json::array();
        for (const plateau::Case &c : plateau::CASES) cases.push_back({c.ligne, c.colonne});
        return {{"version", version},
                {"jaune", noms[JAUNE]},
                {"rouge", noms[ROUGE]},
                {"niveaux", {0, niveaux[JAUNE], niveaux[ROUGE]}},
                {"personne", couleur},
                {"cote", plateau::COTE},
                {"cases", cases},
                {"position", positionVersDonnees(position)},
                {"coups", coups},
                {"aVous", aVous},
                {"permis", permis},
                {"pendules", etatPendules()},
                {"partie", numeroPartie},
                {"enregistrement", enregistrement},
                {"vitesse",
                 couleur == VIDE ? json{{"delaiMs", delaiMs}, {"pause", pause}} : json(nullptr)},
                {"fin", finDePartie}};
    }

    // Seen from the person when there is one, so the name given is the other player's. The names
    // and levels it reads call for the lock.
    std::string titre() const {
        const std::string jaune = nomAvecNiveau(noms[JAUNE], niveaux[JAUNE]),
                          rouge = nomAvecNiveau(noms[ROUGE], niveaux[ROUGE]);
        if (couleur == VIDE)
            return langue::formater(_("%s (yellow) against %s (red)"), jaune.c_str(),
                                    rouge.c_str());
        return langue::formater(_("You (%s) against %s"), motCouleur(couleur),
                                (couleur == JAUNE ? rouge : jaune).c_str());
    }

    // Watching, after a move is shown: the game waits for the time the page asked (and while
    // it is paused), a signal or the server's end cutting the wait short. The clocks stand
    // still meanwhile, as the players' do.
    void retenir(uint8_t auTrait) {
        std::unique_lock<std::mutex> v(verrou);
        const Horloge::time_point montre = Horloge::now();
        for (;;) {
            // Worked out again on each turn of the loop, since the page may change delaiMs
            // meanwhile, but counted from the moment the move was shown: going from 5000 to 1000
            // after two seconds ends the wait.
            const auto echeance = montre + std::chrono::milliseconds(delaiMs);
            const auto maintenant = Horloge::now();
            if (fermee || (!pause && maintenant >= echeance)) break;
            int attente = 100; // a change of speed is seen within this
            // With 1000 ms asked, the wait is 100 ms after 250, and 41 ms after 960. The added
            // millisecond makes up for the cast, which rounds down: with half a millisecond left,
            // poll would get 0 and the loop would spin. Paused, it just looks again every 100 ms.
            if (!pause)
                attente = int(std::min<int64_t>(
                    attente,
                    std::chrono::duration_cast<std::chrono::milliseconds>(echeance - maintenant)
                            .count() +
                        1));
            // The lock is let go during the wait, or the very request that changes the speed or
            // ends the pause could not get in.
            v.unlock();
            // With no descriptor to watch, poll gets none and serves as a sleep. The signal is
            // only noticed, not read, so it is still there for whoever handles it.
            pollfd f{interruption, POLLIN, 0};
            const int n = poll(&f, interruption >= 0 ? 1 : 0, attente);
            v.lock();
            if (n > 0) break;
        }
        // coup() left the clocks without a side to move; they start again from here, so the time
        // spent showing the move is charged to nobody.
        instantPendules = Horloge::now();
        trait = auTrait;
        publier();
    }

    // One request under the token; chemin is what follows it.
    void servir(const httplib::Request &req, const std::string &chemin, httplib::Response &res) {
        // Returns nothing, like servir itself, which lets the branches below refuse and leave in
        // one statement.
        auto erreur = [&](int statut, const std::string &texte) {
            res.status = statut;
            res.set_content(json{{"erreur", texte}}.dump(), "application/json; charset=utf-8");
        };
        const bool get = req.method == "GET", post = req.method == "POST";
        if (chemin.empty() && get) {
            // Only the title needs the lock; the page is built after it is released, so that the
            // game does not wait for it.
            std::string titre;
            {
                std::lock_guard<std::mutex> g(verrou);
                titre = this->titre();
            }
            // Nothing from outside: the page's own script and style, and its own address.
            res.set_header("Content-Security-Policy",
                           "default-src 'none'; script-src 'unsafe-inline'; style-src "
                           "'unsafe-inline'; connect-src 'self'; img-src data:; base-uri 'none'; "
                           "form-action 'none'; frame-ancestors 'none'");
            res.set_content(page(titre), "text/html; charset=utf-8");
        } else if (chemin == "etat" && get) {
            std::lock_guard<std::mutex> g(verrou);
            res.set_content(etat().dump(), "application/json; charset=utf-8");
        } else if (chemin == "evenements" && get) {
            evenements(req, res);
        } else if (chemin == "coup" && post) {
            // Without exceptions, an unreadable body gives a value that is not an object, and
            // entier turns it down like a missing key.
            const json corps = json::parse(req.body, nullptr, false);
            const auto entier = [&](const char *cle) {
                return corps.is_object() && corps.contains(cle) && corps[cle].is_number_integer();
            };
            if (!entier("origine") || !entier("destination") || !entier("position"))
                return erreur(400, _("Unreadable move: expected {\"origine\": 12, "
                                     "\"destination\": 13, \"position\": 4}, where position is "
                                     "the number of moves already played."));
            const long long origine = corps["origine"], destination = corps["destination"],
                            vue = corps["position"];
            // Held from the tests to the choice, so two posts arriving together are judged one
            // after the other: the first clears aVous and the second is refused.
            std::lock_guard<std::mutex> g(verrou);
            // A move answers one position: played there or nowhere, never in a later one that
            // its sender has not seen.
            const auto numero = static_cast<long long>(coups.size());
            if (!finDePartie.is_null()) return erreur(409, _("The game is over."));
            // With four moves played only position 4 is accepted; a click sent before the fourth
            // move was seen names 3 and is refused, even if the same move would be legal now.
            if (vue != numero)
                return erreur(409, langue::formater(_("The position has changed: this move "
                                                      "answers position %lld, the game is at "
                                                      "position %lld. Move refused."),
                                                    vue, numero));
            if (!aVous)
                return erreur(409, choix >= 0 ? _("A move was already played in this position.")
                                              : _("It is not your turn."));
            for (int k = 0; k < liste.nombre; ++k)
                if (liste.coups[k].origine == origine &&
                    liste.coups[k].destination == destination) {
                    // The game gets an index in the list it gave to choisir, not the cells, so a
                    // choice is a legal move by construction.
                    choix = k;
                    aVous = false;
                    publier();
                    // The choice is in place before the wake, so choisir cannot be woken and find
                    // nothing.
                    reveiller(reveilSiege);
                    res.set_content(json{{"coup", {origine, destination}}}.dump(),
                                    "application/json; charset=utf-8");
                    return;
                }
            return erreur(400, langue::formater(_("%lld -> %lld is not a legal move."), origine,
                                                destination));
        } else if (chemin == "abandon" && post) {
            std::lock_guard<std::mutex> g(verrou);
            if (couleur == VIDE)
                return erreur(409, _("You are watching the game without playing in it."));
            if (!finDePartie.is_null()) return erreur(409, _("The game is already over."));
            // Accepted out of turn too; it takes effect when the game next asks the person for a
            // move.
            abandon = true;
            reveiller(reveilSiege);
            res.set_content("{}", "application/json; charset=utf-8");
        } else if (chemin == "rejeu" && get) {
            std::lock_guard<std::mutex> g(verrou);
            // fin() stores the replay in the same hold of the lock as the result, so a page that
            // learns of the end finds it ready.
            if (rejeu.empty()) return erreur(404, _("The game is not over."));
            res.set_header("Content-Security-Policy",
                           "default-src 'none'; script-src 'unsafe-inline'; style-src "
                           "'unsafe-inline'; img-src data:");
            res.set_content(rejeu, "text/html; charset=utf-8");
        } else if ((chemin == "quitter" || chemin == "revanche") && post) {
            const bool revanche = chemin == "revanche";
            // A rematch may name a level of ia_fort; no body, or {}, is the same opponent.
            int niveau = 0;
            // The body is parsed before the lock is taken: it depends on nothing shared.
            if (revanche && !req.body.empty()) {
                const json corps = json::parse(req.body, nullptr, false);
                // The range is tested on the wide type, before the conversion to int below, which
                // could otherwise turn a huge number into a small one.
                const bool bon =
                    corps.is_object() && (!corps.contains("niveau") ||
                                          (corps["niveau"].is_number_integer() &&
                                           corps["niveau"].get<long long>() >= NIVEAU_FORT_MIN &&
                                           corps["niveau"].get<long long>() <= NIVEAU_FORT_MAX));
                if (!bon)
                    return erreur(400, langue::formater(_("Unreadable rematch: expected "
                                                          "{\"niveau\": 3}, a level of ia_fort "
                                                          "from %d to %d, or nothing."),
                                                        NIVEAU_FORT_MIN, NIVEAU_FORT_MAX));
                if (corps.contains("niveau")) niveau = corps["niveau"].get<int>();
            }
            std::lock_guard<std::mutex> g(verrou);
            if (revanche && couleur == VIDE)
                return erreur(409,
                              _("You are watching the game without playing in it: no rematch."));
            if (finDePartie.is_null()) return erreur(409, _("The game is not over."));
            // The first request stands: a finish sent after a rematch, or the reverse, does not
            // replace it, since attendreDepart may already be acting on it.
            if (departDemande)
                return erreur(409, depart == Depart::REVANCHE
                                       ? _("The rematch is already asked for.")
                                       : _("The referee is stopping."));
            // A level other than 0 marks ia_fort, so the person's opponent must have one for
            // another to be chosen.
            if (niveau && (couleur == VIDE || niveaux[couleur == JAUNE ? ROUGE : JAUNE] == 0))
                return erreur(409, _("Your opponent is not ia_fort: it has no level to choose."));
            departDemande = true;
            depart = revanche ? Depart::REVANCHE : Depart::TERMINER;
            niveauRevanche = niveau;
            // Wakes attendreDepart, which reads the three fields just set.
            reveiller(reveilDepart);
            res.set_content("{}", "application/json; charset=utf-8");
        } else if (chemin == "vitesse" && post) {
            const json corps = json::parse(req.body, nullptr, false);
            const bool objet = corps.is_object();
            // A missing key is accepted and leaves its setting alone: {"pause": true} keeps the
            // delay as it was.
            const bool bonDelai = objet && (!corps.contains("delaiMs") ||
                                            (corps["delaiMs"].is_number_integer() &&
                                             corps["delaiMs"].get<long long>() >= 0 &&
                                             corps["delaiMs"].get<long long>() <= DELAI_MAX_MS));
            const bool bonnePause =
                objet && (!corps.contains("pause") || corps["pause"].is_boolean());
            // Both settings are judged before either is applied, so a refused request changes
            // nothing.
            if (!bonDelai || !bonnePause)
                return erreur(400, langue::formater(_("Unreadable speed: expected {\"delaiMs\": "
                                                      "500, \"pause\": false}, the delay from 0 "
                                                      "to %d milliseconds."),
                                                    DELAI_MAX_MS));
            std::lock_guard<std::mutex> g(verrou);
            if (couleur != VIDE)
                return erreur(409, _("The speed is set only when watching two programs."));
            if (corps.contains("delaiMs")) delaiMs = corps["delaiMs"].get<int>();
            if (corps.contains("pause")) pause = corps["pause"].get<bool>();
            publier();
            res.set_content(json{{"delaiMs", delaiMs}, {"pause", pause}}.dump(),
                            "application/json; charset=utf-8");
        } else {
            erreur(404, _("Not found."));
        }
    }

    // Server-sent events: the whole game at once, then again at every change; a comment every
    // fifteen seconds keeps the connection open and finds a page that is gone. A stream past
    // the caps ends the oldest one.
    void evenements(const httplib::Request &req, httplib::Response &res) {
        // The stream's place in the list. A list keeps it valid while other streams come and go,
        // which lets both functions below hold on to it.
        std::list<Flux>::iterator moi;
        {
            std::lock_guard<std::mutex> g(verrou);
            moi = admettreFlux(flux, req.remote_addr, FLUX_PAR_ADRESSE, FLUX);
        }
        // Wakes the streams so that one just marked as over sees it now rather than at its next
        // change or comment.
        changement.notify_all();
        res.set_chunked_content_provider(
            "text/event-stream",
            [this, moi, vu = uint64_t(-1)](size_t, httplib::DataSink &sink) mutable {
                std::unique_lock<std::mutex> v(verrou);
                // The server calls this function again after each piece sent, and vu keeps its
                // value between calls. It starts at a number no version reaches in practice, so
                // the first call sends the state without waiting.
                changement.wait_for(v, std::chrono::seconds(15),
                                    [&] { return fermee || moi->fini || version != vu; });
                if (fermee) return false;
                // done() ends the response properly. The lock is released before it, as before the
                // writes below, because a slow connection may hold them up and the game needs the
                // lock.
                if (moi->fini) {
                    v.unlock();
                    sink.done();
                    return true;
                }
                // Fifteen seconds went by without a change. A line starting with a colon is a
                // comment in this format, which the page's event source ignores.
                if (version == vu) {
                    v.unlock();
                    return sink.write(": \n\n", 4);
                }
                // Built under the lock, so the state is of one piece, and sent without it. The
                // retry line goes out once, with the first message.
                const std::string texte =
                    (vu == uint64_t(-1) ? "retry: " + std::to_string(RETOUR_FLUX_MS) + "\n" : "") +
                    "data: " + etat().dump() + "\n\n";
                // Noted under the same hold of the lock as the state. If three changes come during
                // a slow write, the next call sees a different version and sends only the latest
                // state.
                vu = version;
                v.unlock();
                return sink.write(texte.data(), texte.size());
            },
            [this, moi](bool) {
                // Runs once the response is over, however it ended, and gives the stream's place
                // back to the counts.
                std::lock_guard<std::mutex> g(verrou);
                flux.erase(moi);
            });
    }
};

PartieNavigateur::PartieNavigateur(uint8_t couleur, NarrateurTerminal &terminal, int interruption)
    : salle_(std::make_unique<Salle>(couleur, terminal, interruption)) {}

// Written here, where Salle is complete: the unique_ptr needs its destructor.
PartieNavigateur::~PartieNavigateur() = default;

// Empty until ouvrir has bound the server to its address.
std::string PartieNavigateur::url() const {
    return salle_->adresseUrl;
}

// The order matters: the token exists before the filter compares with it, the routes are set
// before the server listens, and the address is known before the workers start.
Erreur PartieNavigateur::ouvrir(const std::string &adresse) {
    Salle &s = *salle_;
    if (s.reveilSiege < 0 || s.reveilDepart < 0)
        return echec(langue::formater(_("%s: %s"), "eventfd", strerror(errno)));
    std::string hote;
    int numero = 0;
    if (Erreur e = adresseDePage(adresse, hote, numero)) return e;
    s.jeton = jetonAuHasard();
    // No token, no further than a refusal: the hall checks the request line before any worker,
    // route or body; the routes check the decoded path again.
    s.serveur.filtrer(
        [&s](std::string_view cible) {
            // This sees the raw target: in "/TOKEN/etat" or "/TOKEN?x" the token is what lies
            // between the first slash and the next slash or question mark.
            if (cible.empty() || cible[0] != '/') return false;
            const size_t fin = cible.find_first_of("/?", 1);
            const std::string_view segment =
                cible.substr(1, fin == std::string_view::npos ? fin : fin - 1);
            return egauxEnTempsConstant(std::string(segment), s.jeton);
        },
        _("Access denied.\n"));
    // The posted bodies are small JSON objects, so 4 KiB leaves ample room.
    s.serveur.set_payload_max_length(4096);
    s.serveur.set_pre_routing_handler([&s](const httplib::Request &req, httplib::Response &res) {
        // Set before the token is judged, so refusals and redirections carry these headers too.
        res.set_header("Cache-Control", "no-store");
        res.set_header("Referrer-Policy", "no-referrer"); // the token is in the address
        res.set_header("X-Content-Type-Options", "nosniff");
        const std::string &chemin = req.path;
        const size_t barre = chemin.find('/', 1);
        const std::string segment =
            chemin.substr(1, barre == std::string::npos ? barre : barre - 1);
        if (chemin.empty() || chemin[0] != '/' || !egauxEnTempsConstant(segment, s.jeton)) {
            res.status = 403;
            res.set_content(_("Access denied.\n"), "text/plain; charset=utf-8");
        } else if (barre == std::string::npos) {
            // With the final slash, relative addresses in the page resolve under the token rather
            // than beside it.
            res.set_redirect("/" + s.jeton + "/");
        } else {
            return httplib::Server::HandlerResponse::Unhandled; // to the routes below
        }
        return httplib::Server::HandlerResponse::Handled;
    });
    // Past the token, one handler for every path: the routes are few, and the body of a POST
    // is read by then.
    const auto sousLeJeton = [&s](const httplib::Request &req, httplib::Response &res) {
        // The handler above lets through only paths with a second slash: "/TOKEN/etat" gives
        // "etat", and "/TOKEN/" gives the empty path, which is the page.
        s.servir(req, req.path.substr(req.path.find('/', 1) + 1), res);
    };
    s.serveur.Get(".*", sousLeJeton);
    s.serveur.Post(".*", sousLeJeton);
    // Receives the port actually bound; the address shown is built from it rather than from the
    // one asked for.
    int vrai = 0;
    if (Erreur e = s.serveur.ecouter(hote, numero, vrai)) return e;
    // A host with a colon is an IPv6 address, which a URL needs in brackets to tell it from the
    // port.
    const std::string enUrl = hote.find(':') != std::string::npos ? "[" + hote + "]" : hote;
    s.adresseUrl = "http://" + enUrl + ":" + std::to_string(vrai) + "/" + s.jeton + "/";
    if (!boucleLocale(hote))
        avertir(langue::formater(_("warning: the page is served on %s, beyond this machine "
                                   "alone; only the token in its address protects the game"),
                                 hote.c_str()));
    s.serveur.demarrer(); // signals stay the game's business, not the server's threads'
    return {};
}

// Waits for the page, a signal or the end of delaiMs, negative meaning no limit as for poll. The
// server goes on running after a rematch and is stopped in the other cases.
Depart PartieNavigateur::attendreDepart(int delaiMs) {
    Salle &s = *salle_;
    const int interruption = s.interruption;
    fputs(s.couleur == VIDE ? _("The page stays open to review the game: \"Finish\" in the "
                                "page, or Ctrl-C here.\n")
                            : _("The page stays open to review the game or ask for a rematch: "
                                "\"Finish\" in the page, or Ctrl-C here.\n"),
          stdout);
    fflush(stdout);
    pollfd f[2] = {{s.reveilDepart, POLLIN, 0}, {interruption, POLLIN, 0}};
    int n;
    // A signal handler may interrupt the wait, which then starts again with the full delay.
    // Without an interruption descriptor the second entry is not polled and its revents stay at 0.
    while ((n = poll(f, interruption >= 0 ? 2 : 1, delaiMs)) < 0 && errno == EINTR) {}
    {
        std::lock_guard<std::mutex> g(s.verrou);
        // Emptied even when the rematch is refused or late, or the wait after the next game would
        // end at once.
        vider(s.reveilDepart);
        // A signal wins over a rematch asked for at the same moment.
        if (n > 0 && !f[1].revents && s.departDemande && s.depart == Depart::REVANCHE)
            return Depart::REVANCHE;
    }
    s.arreterServeur();
    return Depart::TERMINER;
}

// Keeps the server, the open streams, the names, the levels and the watching speed; debut and
// niveaux replace the names and levels. It clears niveauRevanche, so niveauDeRevanche has to be
// read before.
void PartieNavigateur::nouvellePartie(uint8_t couleur) {
    Salle &s = *salle_;
    std::lock_guard<std::mutex> g(s.verrou);
    s.couleur = couleur;
    ++s.numeroPartie;
    s.position = plateau::POSITION_DEPART;
    s.coups = json::array();
    s.finDePartie = nullptr;
    s.rejeu.clear();
    s.enregistrement = nullptr;
    s.aVous = false;
    s.choix = -1;
    s.abandon = false;
    s.departDemande = false;
    s.niveauRevanche = 0;
    for (int64_t &p : s.pendules) p = -1;
    s.trait = VIDE;
    // A resignation sent after the last turn of the game before may have left a wake behind.
    vider(s.reveilSiege);
    s.publier();
}

void PartieNavigateur::niveaux(int jaune, int rouge) {
    std::lock_guard<std::mutex> g(salle_->verrou);
    salle_->niveaux[JAUNE] = jaune;
    salle_->niveaux[ROUGE] = rouge;
    salle_->publier();
}

int PartieNavigateur::niveauDeRevanche() const {
    std::lock_guard<std::mutex> g(salle_->verrou);
    return salle_->niveauRevanche;
}

void PartieNavigateur::enregistree(const std::string &fichier, size_t numero) {
    std::lock_guard<std::mutex> g(salle_->verrou);
    salle_->enregistrement = {{"fichier", fichier}, {"numero", numero}};
    salle_->publier();
}

// Publishes the turn, then sleeps until the person answers or veille says the game no longer
// waits. indice is set only when COUP is returned.
Choix PartieNavigateur::choisir(const Position &position, const ListeCoups &liste, int, int,
                                int32_t resteMs, int veille, int32_t &indice) {
    Salle &s = *salle_;
    {
        std::lock_guard<std::mutex> g(s.verrou);
        // The person's clock as the game's TOUR tells it, running from now.
        if (resteMs >= 0) {
            // A negative resteMs means no clock, and the stored values stay.
            s.pendules[s.couleur] = resteMs;
            s.instantPendules = Horloge::now();
            s.trait = s.couleur;
        }
        s.position = position;
        s.liste = liste;
        // The list, the cleared choice and the turn change under one hold of the lock, so a
        // request cannot match a move against the list of another position.
        s.choix = -1;
        s.aVous = true;
        s.publier();
    }
    for (;;) {
        // Built anew on each turn: after an interrupted poll both revents are still 0, and the
        // loop simply waits again.
        pollfd f[2] = {{veille, POLLIN, 0}, {s.reveilSiege, POLLIN, 0}};
        if (poll(f, 2, -1) < 0 && errno != EINTR) return Choix::ABANDON;
        std::lock_guard<std::mutex> g(s.verrou);
        // Looked at first, so the end of the wait wins over a choice that arrived at the same
        // time. veille is not read here: it belongs to the caller.
        if (f[0].revents) {
            s.aVous = false;
            s.publier();
            return Choix::FIN;
        }
        if (!f[1].revents) continue;
        vider(s.reveilSiege);
        // Tested before the choice: a person who played and then resigned has resigned.
        if (s.abandon) {
            s.aVous = false;
            s.publier();
            return Choix::ABANDON;
        }
        if (s.choix >= 0) {
            // servir has already cleared aVous and published. choix is left in place for coup() to
            // clear.
            indice = s.choix;
            return Choix::COUP;
        }
    }
}

// The terminal comes first and outside the lock, since its output can be slow and the page's
// requests need not wait for it. The other events follow the same order.
void PartieNavigateur::debut(const Partie &p, const Position &position) {
    salle_->terminal.debut(p, position);
    std::lock_guard<std::mutex> g(salle_->verrou);
    salle_->noms[JAUNE] = p.jaune;
    salle_->noms[ROUGE] = p.rouge;
    salle_->position = position;
    salle_->reglerPendules(p, position.tour);
    salle_->publier();
}

// Refusals are told on the terminal alone; the page's state has no place for them.
void PartieNavigateur::refus(const Partie &p, const RefusNote &r) {
    salle_->terminal.refus(p, r);
}

void PartieNavigateur::coup(const Partie &p, int numero, const CoupJoue &c, const Position &apres) {
    salle_->terminal.coup(p, numero, c, apres);
    // With no move left the clocks must stop: the side to move in apres will not play.
    const bool suite = getCoupsLegaux(apres).nombre > 0;
    bool retenir = false;
    {
        std::lock_guard<std::mutex> g(salle_->verrou);
        salle_->choix = -1; // a later post names a later position
        salle_->coups.push_back({{"joueur", c.couleur},
                                 {"origine", c.coup.origine},
                                 {"destination", c.coup.destination},
                                 {"hasard", c.hasard}});
        salle_->position = apres;
        // Only a watched game is held back, and not after its last move, whose result can be shown
        // at once.
        retenir = salle_->couleur == VIDE && suite;
        // VIDE stops both clocks while the move is being watched; retenir then starts the one of
        // the side to move.
        salle_->reglerPendules(p, suite && !retenir ? apres.tour : uint8_t(VIDE));
        salle_->publier();
    }
    // Called after the block has released the lock, since retenir takes it itself.
    if (retenir) salle_->retenir(apres.tour);
}

// The page learns of the forfeit from fin(), which puts it in the text of the result.
void PartieNavigateur::forfait(const Partie &p) {
    salle_->terminal.forfait(p);
}

void PartieNavigateur::fin(const Partie &p) {
    salle_->terminal.fin(p);
    Deroulement d;
    // Replaying the game takes work, so it is done before the lock is taken. An Erreur is true
    // when something failed, hence the negation.
    const bool deroulee = !derouler(p, 1, d);
    std::lock_guard<std::mutex> g(salle_->verrou);
    Salle &s = *salle_;
    const Score &sc = p.score;
    const auto couleur = [&](int c) { return motCouleur(uint8_t(c)); };
    const auto nom = [&](int c) { return p.nom(uint8_t(c)); };
    // Told from the person's side when there is one, with names and colours when the page watches
    // two programs.
    std::string texte =
        p.resultat == VIDE ? std::string(_("Game drawn."))
        : s.couleur == VIDE
            ? langue::formater(_("%s (%s) wins."), couleur(p.resultat), nom(p.resultat).c_str())
        : p.resultat == s.couleur ? std::string(_("You won."))
                                  : std::string(_("You lost."));
    // The forfeit's detail is the record's, as it was written.
    const uint8_t f = p.forfait.couleur;
    const char *detail = p.forfait.detail.c_str();
    if (f != VIDE)
        texte +=
            " " + (s.couleur == VIDE ? langue::formater(_("Forfeit by %s (%s): %s."), couleur(f),
                                                        nom(f).c_str(), detail)
                   : f == s.couleur  ? langue::formater(_("Forfeit on your part: %s."), detail)
                                     : langue::formater(_("Forfeit by the opponent: %s."), detail));
    // The four numbers have a fixed order, yellow's two and then red's two, which the page has to
    // follow.
    s.finDePartie = {{"resultat", p.resultat},
                     {"texte", texte},
                     {"score", {sc.nbJaunes, sc.nbJaunes5, sc.nbRouges, sc.nbRouges5}}};
    // A game that could not be replayed still gets its result; only the replay page is then left
    // out.
    if (deroulee)
        s.rejeu = pageDeRejeu(d, s.couleur == VIDE ? _("the game watched in the browser")
                                                   : _("the game played in the browser"));
    s.aVous = false;
    s.reglerPendules(p, VIDE);
    s.publier();
}

void PartieNavigateur::interruption(const Partie &p) {
    salle_->terminal.interruption(p);
    std::lock_guard<std::mutex> g(salle_->verrou);
    // A null result sets an interrupted game apart from a draw, whose result is VIDE. Being set,
    // it still lets the page ask to finish.
    salle_->finDePartie = {{"resultat", nullptr}, {"texte", _("Game interrupted.")}};
    salle_->aVous = false;
    salle_->trait = VIDE;
    salle_->publier();
}

// Starts xdg-open and returns without waiting for it. True means that the process was started, not
// that a page was seen to open.
bool ouvrirDansLeNavigateur(const std::string &url, std::vector<pid_t> &gardes) {
    const char *x = getenv("DISPLAY"), *w = getenv("WAYLAND_DISPLAY");
    // Without an X or Wayland display there is no desktop to open a browser on; a variable set to
    // nothing counts as missing.
    if (!(x && *x) && !(w && *w)) return false;
    const char *chemins = getenv("PATH");
    const std::string tous = chemins ? chemins : "/usr/bin:/bin";
    std::string programme;
    // Searched before the fork, so a missing program is reported to the caller and not lost in the
    // child. After the last entry fin is the length of the text, and debut goes one past it, which
    // ends the loop.
    for (size_t debut = 0; debut <= tous.size() && programme.empty();) {
        const size_t fin = std::min(tous.find(':', debut), tous.size());
        const std::string c = tous.substr(debut, fin - debut) + "/xdg-open";
        if (access(c.c_str(), X_OK) == 0) programme = c;
        debut = fin + 1;
    }
    if (programme.empty()) return false;
    // The referee reaps and ends whatever outlives its parent among its descendants; a browser
    // that xdg-open starts must outlive the game. A process of its own, out of the terminal's
    // session, reaps it instead, and the referee leaves that process alone.
    const pid_t pid = fork();
    if (pid == 0) {
        // A session of its own: Ctrl-C in the terminal goes to the referee and does not reach the
        // browser.
        setsid();
        // Processes below that lose their parent are handed to this one instead of climbing
        // further up.
        prctl(PR_SET_CHILD_SUBREAPER, 1);
        // Ignored signals and the signal mask pass through both fork and exec; left as they are,
        // the browser would inherit the referee's.
        for (int n : {SIGINT, SIGTERM, SIGHUP}) signal(n, SIG_DFL);
        sigset_t aucun;
        sigemptyset(&aucun);
        sigprocmask(SIG_SETMASK, &aucun, nullptr);
        // The browser's messages would otherwise mix with the game told on the terminal.
        const int nulle = open("/dev/null", O_RDWR);
        for (int fd : {0, 1, 2}) dup2(nulle, fd);
        if (fork() == 0) {
            execl(programme.c_str(), "xdg-open", url.c_str(), static_cast<char *>(nullptr));
            // Reached only when execl fails. _exit leaves without running the referee's exit
            // handlers or writing out its buffered text a second time.
            _exit(127);
        }
        // Lasts as long as there is a descendant to reap, so possibly as long as the browser; wait
        // then fails with an errno other than EINTR and the loop ends.
        while (wait(nullptr) > 0 || errno == EINTR) {}
        _exit(0);
    }
    // Added to the list so that the caller can tell this process from the ones it ends.
    if (pid > 0) gardes.push_back(pid);
    return pid > 0;
}

} // namespace arbitre
