/*
 * Answers the arena's read requests as JSON: the leaderboard, filtered game lists, a player's
 * page, one game, the games being played and a short summary of the state. The api functions run
 * SQL on the Base they are given and turn the rows into a Reponse, a status with a body; bad input
 * ends as 400 or 404, a database error as 500. Figures per version come from COTES, which shows
 * each game once per side, so the totals need no case for the colour played. The row readers find
 * their columns by position, in step with the SQL text.
 */
#include "arene/api.h"

#include "arene/importation.h"
#include "arene/inscriptions.h"
#include "commun/forfait.h"
#include "commun/texte.h"
#include "langue.h"
#include "rapports/incidents.h"
#include "registres/enregistrement.h"
#include "registres/registre.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace arbitre {

namespace {

// One decimal is what a person reads, and what a script needs to compare.
json arrondi(double x) {
    return std::round(x * 10) / 10;
}

// Without games there is no score: the answer is null and not 0, which would read as all games
// lost. 7.5 points in 10 games give 75.
json pourcentage(double points, int64_t parties) {
    return parties > 0 ? arrondi(100 * points / double(parties)) : json(nullptr);
}

const char *motDuResultat(int64_t resultat) {
    return resultat == JAUNE ? "jaune" : resultat == ROUGE ? "rouge" : "nulle";
}

// The names of the kinds counted apart, then "autres".
std::string cleDuGenre(int indice) {
    return indice < int(std::size(GENRES_COMPTES)) ? motDuForfait(GENRES_COMPTES[indice])
                                                   : std::string("autres");
}

// Each game twice, once from each side: the version, its opponent, its points, whether it lost by
// forfeit, its answering time and random moves, and the game's moves.
constexpr const char *COTES = R"sql(
WITH cotes AS (
  SELECT id AS partie, jaune AS v, rouge AS adv,
         CASE resultat WHEN 1 THEN 1.0 WHEN 0 THEN 0.5 ELSE 0.0 END AS pts,
         resultat = 1 AS gain, resultat = 0 AS nulle, resultat = 2 AS perte,
         forfait <> '' AND forfait_couleur = 1 AS perdu, forfait, forfait_raison, date,
         temps_jaune AS temps, hasard_jaune AS hasard, coups FROM parties
  UNION ALL
  SELECT id, rouge, jaune, CASE resultat WHEN 2 THEN 1.0 WHEN 0 THEN 0.5 ELSE 0.0 END,
         resultat = 2, resultat = 0, resultat = 1,
         forfait <> '' AND forfait_couleur = 2, forfait, forfait_raison, date,
         temps_rouge, hasard_rouge, coups FROM parties)
)sql";

// The current version of each player: its last ready one, unless the player is withdrawn.
constexpr const char *ACTUELLE =
    "(j.retire = 0 AND v.etat = 'prete' AND v.numero = (SELECT MAX(numero) FROM versions w "
    "WHERE w.joueur = v.joueur AND w.etat = 'prete'))";

// What one version has gathered over its games. temps and hasard concern its own side only, while
// coups adds up the moves of both sides, which is why figures halves it.
struct Totaux {
    int64_t parties = 0;
    double points = 0, temps = 0, coups = 0;
    int64_t hasard = 0;
    int forfaits[NB_GENRES] = {};
};

// Fills the map in two passes over COTES: first the sums over all games of each version, then the
// forfeits it lost, by kind. A version without games gets no entry here; callers look it up with
// operator[], which then creates one full of zeros.
Erreur lireTotaux(Base &base, std::map<int64_t, Totaux> &totaux) {
    {
        Requete r(base, (std::string(COTES) + "SELECT v, COUNT(*), TOTAL(pts), TOTAL(temps), "
                                              "TOTAL(coups), TOTAL(hasard) FROM cotes GROUP BY v")
                            .c_str());
        while (r.ligne()) {
            Totaux &t = totaux[r.entier(0)];
            t.parties = r.entier(1);
            t.points = r.reel(2);
            t.temps = r.reel(3);
            t.coups = r.reel(4);
            t.hasard = int64_t(r.reel(5));
        }
        if (r.erreur()) return r.erreur();
    }
    Requete r(base, (std::string(COTES) + "SELECT v, forfait, COUNT(*) FROM cotes WHERE perdu "
                                          "GROUP BY v, forfait")
                        .c_str());
    // There is one row per word of forfait, and += lets words that share a slot of forfaits add up
    // instead of replacing each other.
    while (r.ligne())
        totaux[r.entier(0)].forfaits[indiceGenre(genreDuMot(r.texte(1)))] += int(r.entier(2));
    return r.erreur();
}

// A version's figures in the leaderboard.
json figures(const Totaux &t) {
    json forfaits = json::object();
    for (int k = 0; k < NB_GENRES; ++k) forfaits[cleDuGenre(k)] = t.forfaits[k];
    // Half the moves are the version's own: 60 moves in all and 45 s of its time give 45 / 30,
    // that is 1500 ms a move.
    const double coups = t.coups / 2;
    return {{"parties", t.parties},
            {"points", t.points},
            {"score", pourcentage(t.points, t.parties)},
            {"forfaits", forfaits},
            {"hasard", t.hasard},
            {"msParCoup", coups > 0 ? json(std::llround(1000 * t.temps / coups)) : json(nullptr)}};
}

// A version without a row in notes comes out of the LEFT JOIN with NULL; it stays null so that
// nobody takes it for a rating of 0.
json noteDe(const Requete &r, int colonne) {
    return r.nul(colonne) ? json(nullptr) : arrondi(r.reel(colonne));
}

// Half the width of the interval around elo: 1.96 standard errors on each side cover about 95 % of
// a normal law. An ecart of 20 gives 39.2.
json intervalleDe(const Requete &r, int colonne) {
    return r.nul(colonne) ? json(nullptr) : arrondi(1.96 * r.reel(colonne));
}

// A game as the list shows it; the columns of CHAMPS_PARTIE, from `debut`.
constexpr const char *CHAMPS_PARTIE =
    "p.id, p.fichier, p.numero, p.date, vj.nom, vr.nom, p.resultat, p.points_jaune, "
    "p.points_rouge, p.forfait, p.forfait_couleur, p.forfait_raison, p.coups, p.analysee ";
constexpr const char *TABLES_PARTIE =
    "FROM parties p JOIN versions vj ON vj.id = p.jaune JOIN joueurs jj ON jj.id = vj.joueur "
    "JOIN versions vr ON vr.id = p.rouge JOIN joueurs jr ON jr.id = vr.joueur ";

// Reads by position, so the numbers here follow the order of CHAMPS_PARTIE: a column added in the
// middle of that list shifts the indices after it. The callers select that list first, with
// nothing before it.
json partieDe(const Requete &r) {
    json forfait = nullptr;
    if (!r.texte(9).empty())
        forfait = {{"genre", r.texte(9)},
                   {"couleur", nomCouleur(uint8_t(r.entier(10)))},
                   {"message", r.texte(11)}};
    return {{"id", r.entier(0)},
            {"fichier", r.texte(1)},
            {"numero", r.entier(2)},
            {"date", r.texte(3)},
            {"jaune", r.texte(4)},
            {"rouge", r.texte(5)},
            {"resultat", motDuResultat(r.entier(6))},
            {"score", {r.entier(7), r.entier(8)}},
            {"forfait", forfait},
            {"coups", r.entier(12)},
            {"analysee", r.entier(13) != 0}};
}

Reponse fauteBase(const Erreur &e) {
    return erreurApi(
        500, langue::formater(_("the arena's database is unreadable: %s"), e.raison.c_str()));
}

// The side of a game (couleur "j" or "r") whose version, or its player, has the name given as
// parameter number `parametre`.
std::string cote(const char *couleur, int parametre) {
    // Only the alias letter and the parameter number enter the SQL text; the name itself is bound
    // later. Colour r with parameter 2 gives (vr.nom = ?2 OR jr.nom = ?2).
    const char c = couleur[0];
    return std::string("(v") + c + ".nom = ?" + std::to_string(parametre) + " OR j" + c +
           ".nom = ?" + std::to_string(parametre) + ")";
}

bool entierPositif(const std::string &texte, int64_t maximum, int64_t &valeur) {
    // Eighteen digits at most stay below the int64_t limit of about 9.2 x 10^18, so stoll cannot
    // throw for overflow.
    if (texte.empty() || texte.size() > 18 ||
        texte.find_first_not_of("0123456789") != std::string::npos)
        return false;
    valeur = std::stoll(texte);
    return valeur >= 1 && valeur <= maximum;
}

// A name as the filters take it: short, printable; anything else matches nothing anyway.
bool nomDeFiltre(const std::string &nom) {
    return nom.size() <= 64 && utf8Valide(nom);
}

// The end of a version's log, JOURNAL_MAX bytes at most, from a whole line on: whether there is
// one.
bool lireFinDeJournal(const std::string &chemin, std::string &texte) {
    // O_NOFOLLOW refuses a symbolic link in place of the log, and O_NONBLOCK keeps open from
    // waiting on a pipe that has no writer; the S_ISREG test then turns away whatever is not a
    // regular file.
    const int fd = open(chemin.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) return false;
    struct stat s;
    bool lu = fstat(fd, &s) == 0 && S_ISREG(s.st_mode);
    if (lu) {
        const off_t debut = s.st_size > off_t(JOURNAL_MAX) ? s.st_size - off_t(JOURNAL_MAX) : 0;
        texte.assign(size_t(s.st_size - debut), '\0');
        size_t n = 0;
        // pread may return fewer bytes than asked, so the loop goes on from debut + n. An
        // interrupted call is tried again; an error, or 0 bytes when the file got shorter since
        // fstat, ends the loop, and resize drops the zeros left unfilled.
        while (n < texte.size()) {
            const ssize_t k = pread(fd, texte.data() + n, texte.size() - n, debut + off_t(n));
            if (k < 0 && errno == EINTR) continue;
            if (k <= 0) break;
            n += size_t(k);
        }
        texte.resize(n);
        // A start in mid-file can fall inside a line, so everything up to the first newline goes.
        // A text without any newline is kept as it is rather than emptied.
        if (debut > 0) {
            const size_t ligne = texte.find('\n');
            texte.erase(0, ligne == std::string::npos ? 0 : ligne + 1);
        }
    }
    close(fd);
    return lu;
}

} // namespace

Reponse erreurApi(int statut, const std::string &texte) {
    return {statut, {{"erreur", texte}}};
}

// Compact output, with UTF-8 left unescaped. The replace handler puts U+FFFD where bytes are not
// valid UTF-8; the default one would throw, and a log read by lireFinDeJournal may hold any bytes.
std::string enTexte(const json &j) {
    return j.dump(-1, ' ', false, json::error_handler_t::replace);
}

// Builds the leaderboard from the totals of all versions, the totals against contre if one is
// named (a version, or a player with all its versions), and the list of versions with their
// ratings, matched in memory by version id. tout adds the versions that are not current, those of
// withdrawn players included.
Reponse apiClassement(Base &base, bool tout, const std::string &contre) {
    if (!nomDeFiltre(contre)) return erreurApi(400, _("unreadable name in \"contre\"."));
    std::map<int64_t, Totaux> totaux, face;
    if (Erreur e = lireTotaux(base, totaux)) return fauteBase(e);
    if (!contre.empty()) {
        Requete r(base, (std::string(COTES) +
                         "SELECT c.v, COUNT(*), TOTAL(c.pts) FROM cotes c JOIN versions a ON a.id "
                         "= c.adv JOIN joueurs ja ON ja.id = a.joueur WHERE a.nom = ?1 OR ja.nom "
                         "= ?1 GROUP BY c.v")
                            .c_str());
        r.lier(1, contre);
        while (r.ligne()) {
            Totaux &t = face[r.entier(0)];
            t.parties = r.entier(1);
            t.points = r.reel(2);
        }
        if (r.erreur()) return fauteBase(r.erreur());
    }
    // n.elo IS NULL sorts 0 before 1, so rated versions come first, by falling rating, and unrated
    // ones last, by name. The LEFT JOINs keep versions that have no author or no rating.
    Requete r(base, (std::string("SELECT v.id, v.nom, j.nom, v.numero, a.nom, v.etat, j.retire, ") +
                     ACTUELLE +
                     ", n.elo, n.ecart FROM versions v JOIN joueurs j ON j.id = v.joueur LEFT "
                     "JOIN auteurs a ON a.id = j.auteur LEFT JOIN notes n ON n.version = v.id " +
                     (tout ? "" : std::string("WHERE ") + ACTUELLE) +
                     " ORDER BY n.elo IS NULL, n.elo DESC, v.nom")
                        .c_str());
    json lignes = json::array();
    while (r.ligne()) {
        const int64_t id = r.entier(0);
        json l = {{"version", r.texte(1)},
                  {"joueur", r.texte(2)},
                  {"numero", r.entier(3)},
                  {"auteur", r.nul(4) ? json(nullptr) : json(r.texte(4))},
                  {"etat", r.texte(5)},
                  {"retire", r.entier(6) != 0},
                  {"actuelle", r.entier(7) != 0},
                  {"elo", noteDe(r, 8)},
                  {"intervalle", intervalleDe(r, 9)}};
        l.update(figures(totaux[id]));
        if (!contre.empty()) {
            const Totaux &f = face[id];
            l["contre"] = {{"parties", f.parties},
                           {"points", f.points},
                           {"score", pourcentage(f.points, f.parties)}};
        }
        lignes.push_back(std::move(l));
    }
    if (r.erreur()) return fauteBase(r.erreur());
    return {200,
            {{"tout", tout},
             {"contre", contre.empty() ? json(nullptr) : json(contre)},
             {"versions", lignes}}};
}

// Checks the filters, turns those given into conditions joined by AND, then runs two requests on
// the same conditions: one counts all matching games, the other reads one page of them, highest id
// first. A page past the end gives an empty list with the true total.
Reponse apiParties(Base &base, const FiltresParties &f) {
    for (const std::string *nom : {&f.joueur, &f.adversaire, &f.forfait, &f.depuis, &f.jusqua})
        if (!nomDeFiltre(*nom)) return erreurApi(400, _("unreadable filter."));
    int64_t page = 1;
    if (!f.page.empty() && !entierPositif(f.page, 1000000, page))
        return erreurApi(400,
                         langue::formater(_("invalid page: \"%s\" (expected: a number from 1)."),
                                          extrait(f.page).c_str()));
    if (!f.resultat.empty() && f.resultat != "gain" && f.resultat != "perte" &&
        f.resultat != "nulle")
        return erreurApi(400, langue::formater(_("invalid result: \"%s\" (expected: gain, perte "
                                                 "or nulle)."),
                                               extrait(f.resultat).c_str()));
    if (!f.resultat.empty() && f.joueur.empty())
        return erreurApi(400, _("the result is read from a player's side: give \"joueur\" too."));
    // ?1 joueur, ?2 adversaire, ?3 forfait, ?4 depuis, ?5 jusqua, ?6 and ?7 the page.
    std::vector<std::string> conditions;
    const std::string joueurJaune = cote("j", 1), joueurRouge = cote("r", 1);
    if (!f.joueur.empty()) conditions.push_back("(" + joueurJaune + " OR " + joueurRouge + ")");
    // With both names given, they must sit on opposite sides: joueur yellow and adversaire red, or
    // the reverse. Alone, adversaire may be on either side.
    if (!f.adversaire.empty())
        conditions.push_back(f.joueur.empty()
                                 ? "(" + cote("j", 2) + " OR " + cote("r", 2) + ")"
                                 : "((" + joueurJaune + " AND " + cote("r", 2) + ") OR (" +
                                       joueurRouge + " AND " + cote("j", 2) + "))");
    if (f.resultat == "nulle")
        conditions.push_back("p.resultat = 0");
    else if (!f.resultat.empty()) {
        // p.resultat holds the winning colour, 1 for yellow and 2 for red, so gain asks for 1
        // where joueur is yellow and 2 where it is red, and perte for the opposite.
        const bool gain = f.resultat == "gain";
        conditions.push_back("((" + joueurJaune + " AND p.resultat = " + (gain ? "1" : "2") +
                             ") OR (" + joueurRouge + " AND p.resultat = " + (gain ? "2" : "1") +
                             "))");
    }
    if (!f.forfait.empty()) conditions.push_back("p.forfait = ?3");
    if (!f.depuis.empty()) conditions.push_back("p.date >= ?4");
    // Only as many characters of the date are compared as the bound has, so a bound made of a year
    // and a month keeps the whole of that month. A plain <= would drop its days, whose longer text
    // sorts after the bound.
    if (!f.jusqua.empty()) conditions.push_back("substr(p.date, 1, length(?5)) <= ?5");
    std::string ou;
    for (const std::string &c : conditions) ou += (ou.empty() ? "WHERE " : " AND ") + c;
    const auto lier = [&](Requete &r) {
        r.lier(1, f.joueur)
            .lier(2, f.adversaire)
            .lier(3, f.forfait)
            .lier(4, f.depuis)
            .lier(5, f.jusqua);
    };
    // SQLite numbers its parameters up to the highest ?N in the text. Selecting ?6 and ?7, which
    // the count does not need, gives this statement the same seven as the page request, so lier
    // can bind 1 to 5 even when no condition mentions them.
    Requete compte(base, ("SELECT COUNT(*), ?6, ?7 " + std::string(TABLES_PARTIE) + ou).c_str());
    lier(compte);
    compte.lier(6, int64_t(0)).lier(7, int64_t(0));
    const int64_t total = compte.ligne() ? compte.entier(0) : 0;
    if (compte.erreur()) return fauteBase(compte.erreur());
    Requete r(base, ("SELECT " + std::string(CHAMPS_PARTIE) + TABLES_PARTIE + ou +
                     " ORDER BY p.id DESC LIMIT ?6 OFFSET ?7")
                        .c_str());
    lier(r);
    // Pages start at 1: page 3 skips 2 * PAR_PAGE games.
    r.lier(6, int64_t(PAR_PAGE)).lier(7, (page - 1) * PAR_PAGE);
    json parties = json::array();
    while (r.ligne()) parties.push_back(partieDe(r));
    if (r.erreur()) return fauteBase(r.erreur());
    return {200, {{"total", total}, {"page", page}, {"parPage", PAR_PAGE}, {"parties", parties}}};
}

// Builds the page section by section: identity, versions, opponents, latest games, latest
// forfeits, gauntlets. The id found first drives the later requests, and an error in the main
// request of a section answers 500 for the whole page. With prive, the message and the end of the
// log of each version go under a separate key, so the public part is the same either way.
Reponse apiJoueur(Base &base, const std::string &dossier, const std::string &nom, bool prive) {
    json r;
    int64_t joueur = 0;
    {
        Requete q(base, "SELECT j.id, a.nom, j.retire, j.cree FROM joueurs j LEFT JOIN auteurs a "
                        "ON a.id = j.auteur WHERE j.nom = ?");
        q.lier(1, nom);
        // No row may mean an error as well as an unknown name, so erreur is asked before answering
        // 404.
        if (!q.ligne()) {
            if (q.erreur()) return fauteBase(q.erreur());
            return erreurApi(
                404, langue::formater(_("no player \"%s\" in the arena."), extrait(nom).c_str()));
        }
        joueur = q.entier(0);
        r = {{"joueur", nom},
             {"auteur", q.nul(1) ? json(nullptr) : json(q.texte(1))},
             {"retire", q.entier(2) != 0},
             {"cree", q.texte(3)}};
    }
    std::map<int64_t, Totaux> totaux;
    if (Erreur e = lireTotaux(base, totaux)) return fauteBase(e);
    json versions = json::array(), privees = json::array();
    {
        Requete q(base, (std::string("SELECT v.id, v.nom, v.numero, v.etat, v.cree, ") + ACTUELLE +
                         ", n.elo, n.ecart, v.message FROM versions v JOIN joueurs j ON j.id = "
                         "v.joueur LEFT JOIN notes n ON n.version = v.id WHERE v.joueur = ? "
                         "ORDER BY v.numero")
                            .c_str());
        q.lier(1, joueur);
        while (q.ligne()) {
            const Totaux &t = totaux[q.entier(0)];
            const std::string version = q.texte(1);
            versions.push_back({{"version", version},
                                {"numero", q.entier(2)},
                                {"etat", q.texte(3)},
                                {"cree", q.texte(4)},
                                {"actuelle", q.entier(5) != 0},
                                {"elo", noteDe(q, 6)},
                                {"intervalle", intervalleDe(q, 7)},
                                {"parties", t.parties},
                                {"score", pourcentage(t.points, t.parties)}});
            if (prive) {
                json journal = nullptr;
                std::string texte;
                // The file name comes from the version's name in the database, not from the
                // request. Without a readable log, journal stays null, which differs from the
                // empty string of an empty log.
                if (lireFinDeJournal(dossier + "/journaux/" + version + ".log", texte))
                    journal = texte;
                privees.push_back({{"version", version},
                                   {"etat", q.texte(3)},
                                   {"message", q.texte(8)},
                                   {"journal", journal}});
            }
        }
        if (q.erreur()) return fauteBase(q.erreur());
    }
    r["versions"] = versions;
    json adversaires = json::array();
    {
        // Takes the player's side of each game and groups by the opposing player, not by its
        // version. A game between two versions of this player gives two rows, one from each side,
        // and counts as two.
        Requete q(base, (std::string(COTES) +
                         "SELECT ja.nom, COUNT(*), TOTAL(c.gain), TOTAL(c.nulle), TOTAL(c.perte), "
                         "TOTAL(c.pts) FROM cotes c JOIN versions v ON v.id = c.v JOIN versions a "
                         "ON a.id = c.adv JOIN joueurs ja ON ja.id = a.joueur WHERE v.joueur = ? "
                         "GROUP BY ja.nom ORDER BY ja.nom")
                            .c_str());
        q.lier(1, joueur);
        while (q.ligne())
            adversaires.push_back({{"adversaire", q.texte(0)},
                                   {"parties", q.entier(1)},
                                   {"gains", int64_t(q.reel(2))},
                                   {"nulles", int64_t(q.reel(3))},
                                   {"pertes", int64_t(q.reel(4))},
                                   {"score", pourcentage(q.reel(5), q.entier(1))}});
        if (q.erreur()) return fauteBase(q.erreur());
    }
    r["adversaires"] = adversaires;
    json recentes = json::array();
    {
        Requete q(base, ("SELECT " + std::string(CHAMPS_PARTIE) + TABLES_PARTIE +
                         "WHERE vj.joueur = ?1 OR vr.joueur = ?1 ORDER BY p.id DESC LIMIT ?2")
                            .c_str());
        q.lier(1, joueur).lier(2, int64_t(RECENTES));
        while (q.ligne()) recentes.push_back(partieDe(q));
        if (q.erreur()) return fauteBase(q.erreur());
    }
    r["recentes"] = recentes;
    json forfaits = json::array();
    {
        // perdu is true only on the side that forfeited, so these are the player's own forfeits
        // and not those of its opponents.
        Requete q(base, (std::string(COTES) +
                         "SELECT c.partie, v.nom, c.forfait, c.forfait_raison, c.date FROM cotes c "
                         "JOIN versions v ON v.id = c.v WHERE c.perdu AND v.joueur = ? ORDER BY "
                         "c.partie DESC LIMIT ?")
                            .c_str());
        q.lier(1, joueur).lier(2, int64_t(RECENTES));
        while (q.ligne())
            forfaits.push_back({{"partie", q.entier(0)},
                                {"version", q.texte(1)},
                                {"genre", q.texte(2)},
                                {"message", q.texte(3)},
                                {"date", q.texte(4)}});
        if (q.erreur()) return fauteBase(q.erreur());
    }
    r["forfaits"] = forfaits;
    // The gauntlets of its versions: the set, the hypotheses, the ratio so far and the verdict.
    json gauntlets = json::array();
    {
        Requete q(base, "SELECT g.id, v.nom, g.adversaires, g.elo0, g.elo1, g.llr, g.verdict, "
                        "g.cree FROM gauntlets g JOIN versions v ON v.id = g.candidat WHERE "
                        "v.joueur = ? ORDER BY g.id DESC");
        q.lier(1, joueur);
        while (q.ligne()) {
            json adversaires = json::array();
            // The column holds a JSON array of version ids as text. Parsing without exceptions
            // turns bad text into a discarded value, which is not an array, so the loop runs over
            // nothing and the gauntlet is still listed.
            const json ids = json::parse(q.texte(2), nullptr, false);
            for (const json &id : ids.is_array() ? ids : json::array()) {
                Requete n(base, "SELECT nom FROM versions WHERE id = ?");
                // The type is tested first, since get would throw on a string; an id that matches
                // no version is left out.
                if (id.is_number_integer() && n.lier(1, id.get<int64_t>()).ligne())
                    adversaires.push_back(n.texte(0));
            }
            gauntlets.push_back({{"id", q.entier(0)},
                                 {"candidat", q.texte(1)},
                                 {"adversaires", adversaires},
                                 {"elo0", q.reel(3)},
                                 {"elo1", q.reel(4)},
                                 {"llr", arrondi(q.reel(5))},
                                 {"verdict", q.texte(6)},
                                 {"date", q.texte(7)}});
        }
        if (q.erreur()) return fauteBase(q.erreur());
    }
    r["gauntlets"] = gauntlets;
    if (prive) r["prive"] = {{"versions", privees}};
    return {200, r};
}

// Joins two views of one game: the full record that relirePartie fills in, and the summary row
// that partieDe also gives to the lists, so a reader finds the same fields in both places.
Reponse apiPartie(Base &base, const std::string &dossier, const std::string &texteId) {
    int64_t id = 0;
    // A text that is not a positive number can name no game, so it gets 404 like an unknown id,
    // and not 400.
    if (!entierPositif(texteId, INT64_MAX / 2, id)) return erreurApi(404, _("game not found."));
    Partie partie;
    std::string fichier;
    int numero = 0;
    bool introuvable = false;
    if (Erreur e = relirePartie(base, dossier, id, partie, fichier, numero, introuvable))
        return erreurApi(introuvable ? 404 : 500, e.raison);
    Requete q(base,
              ("SELECT " + std::string(CHAMPS_PARTIE) + TABLES_PARTIE + "WHERE p.id = ?").c_str());
    q.lier(1, id);
    if (!q.ligne())
        return q.erreur() ? fauteBase(q.erreur()) : erreurApi(404, _("game not found."));
    return {200,
            {{"partie", partieDe(q)},
             {"enregistrement", json::parse(versJson(partie), nullptr, false)}}};
}

// With no game under way the list is empty and the status is still 200.
Reponse apiDirect(Base &base) {
    Requete q(base, "SELECT e.numero, vj.nom, vr.nom, e.debut FROM en_cours e JOIN versions vj ON "
                    "vj.id = e.jaune JOIN versions vr ON vr.id = e.rouge ORDER BY e.numero");
    json parties = json::array();
    while (q.ligne())
        parties.push_back({{"numero", q.entier(0)},
                           {"jaune", q.texte(1)},
                           {"rouge", q.texte(2)},
                           {"debut", q.texte(3)}});
    if (q.erreur()) return fauteBase(q.erreur());
    return {200, {{"parties", parties}}};
}

// Gathers the state in one statement, whose subqueries SQLite reads from one snapshot, so the
// figures belong together. IFNULL covers empty tables, where MAX and group_concat give NULL. notes
// condenses the ratings into their count and two sums, 0:0.0:0.0 when there are none.
Erreur etatArene(Base &base, json &etat) {
    Requete q(base, "SELECT (SELECT COUNT(*) FROM parties), (SELECT IFNULL(MAX(id), 0) FROM "
                    "parties), (SELECT IFNULL(group_concat(numero), '') FROM en_cours), (SELECT "
                    "COUNT(*) || ':' || TOTAL(elo) || ':' || TOTAL(ecart) FROM notes)");
    if (!q.ligne()) return q.erreur() ? q.erreur() : echec(_("the arena's state is unreadable"));
    etat = {{"parties", q.entier(0)},
            {"derniere", q.entier(1)},
            {"enCours", q.texte(2)},
            {"notes", q.texte(3)}};
    return {};
}

} // namespace arbitre
