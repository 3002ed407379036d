/*
 * Opens the arena's SQLite database and wraps the calls the rest of the arena makes on it.
 * ouvrirBase creates the folder and the schema when needed and hands over a ready connection;
 * Requete prepares, binds and steps one statement; Transaction groups several writes and undoes
 * them unless valider() succeeds. Errors are kept rather than thrown: a Requete remembers its
 * first one and then does nothing more, so calls can be chained and the error read once at the
 * end.
 */
#include "arene/base.h"

#include "langue.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

namespace arbitre {

namespace {

// The schema, version 1. Names in records are versions' names ("alice@2"): a player's versions
// are numbered from 1 and never reused, so a record always names the program that played.
constexpr const char *SCHEMA = R"sql(
CREATE TABLE IF NOT EXISTS auteurs(
    id INTEGER PRIMARY KEY,
    nom TEXT NOT NULL UNIQUE,
    jeton TEXT NOT NULL UNIQUE,          -- SHA-256 of the token, in hexadecimal
    cree TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS joueurs(
    id INTEGER PRIMARY KEY,
    nom TEXT NOT NULL UNIQUE,
    auteur INTEGER REFERENCES auteurs(id), -- NULL: added by the organiser
    retire INTEGER NOT NULL DEFAULT 0,   -- 1: no longer scheduled, its games kept
    cree TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS versions(
    id INTEGER PRIMARY KEY,
    joueur INTEGER NOT NULL REFERENCES joueurs(id),
    numero INTEGER NOT NULL,
    nom TEXT NOT NULL UNIQUE,            -- the name its records give it: joueur@numero
    programme TEXT NOT NULL,
    arguments TEXT NOT NULL DEFAULT '[]', -- a JSON list of strings
    dossier TEXT NOT NULL DEFAULT '',    -- its working folder; empty: the default one
    etat TEXT NOT NULL,                  -- 'a_verifier', 'prete', 'refusee'
    message TEXT NOT NULL DEFAULT '',    -- why it was refused, or the compiler's messages
    cree TEXT NOT NULL,
    UNIQUE(joueur, numero));
CREATE TABLE IF NOT EXISTS parties(
    id INTEGER PRIMARY KEY,
    fichier TEXT NOT NULL,               -- its record file, relative to the arena's folder
    numero INTEGER NOT NULL,             -- its place in that file, from 1 (arbitre rejouer FICHIER N)
    position INTEGER NOT NULL,           -- the offset of its line in that file
    jaune INTEGER NOT NULL REFERENCES versions(id),
    rouge INTEGER NOT NULL REFERENCES versions(id),
    resultat INTEGER NOT NULL,           -- 0 a draw, 1 yellow won, 2 red won
    points_jaune INTEGER NOT NULL,
    points_rouge INTEGER NOT NULL,
    forfait TEXT NOT NULL DEFAULT '',    -- the forfeit's kind, as in the record; empty: none
    forfait_couleur INTEGER NOT NULL DEFAULT 0,
    forfait_raison TEXT NOT NULL DEFAULT '',
    coups INTEGER NOT NULL,              -- moves played by the players
    temps_jaune REAL NOT NULL,           -- seconds each took to answer, in all
    temps_rouge REAL NOT NULL,
    hasard_jaune INTEGER NOT NULL DEFAULT 0, -- moves drawn at random for each
    hasard_rouge INTEGER NOT NULL DEFAULT 0,
    analysee INTEGER NOT NULL DEFAULT 0,
    date TEXT NOT NULL,
    UNIQUE(fichier, numero));
CREATE INDEX IF NOT EXISTS parties_jaune ON parties(jaune);
CREATE INDEX IF NOT EXISTS parties_rouge ON parties(rouge);
CREATE TABLE IF NOT EXISTS importations(
    fichier TEXT PRIMARY KEY,            -- relative to the arena's folder
    octets INTEGER NOT NULL,             -- imported up to here
    parties INTEGER NOT NULL);           -- games imported from it
CREATE TABLE IF NOT EXISTS notes(
    version INTEGER PRIMARY KEY REFERENCES versions(id),
    elo REAL NOT NULL,
    ecart REAL NOT NULL,                 -- standard error, in Elo
    parties INTEGER NOT NULL,
    points REAL NOT NULL);
CREATE TABLE IF NOT EXISTS en_cours(
    numero INTEGER PRIMARY KEY,          -- the game's number in the arena
    jaune INTEGER NOT NULL REFERENCES versions(id),
    rouge INTEGER NOT NULL REFERENCES versions(id),
    debut TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS gauntlets(
    id INTEGER PRIMARY KEY,
    candidat INTEGER NOT NULL REFERENCES versions(id),
    adversaires TEXT NOT NULL,           -- a JSON list of version ids
    elo0 REAL NOT NULL, elo1 REAL NOT NULL, alpha REAL NOT NULL, beta REAL NOT NULL,
    verdict TEXT NOT NULL DEFAULT '',    -- empty while it runs; 'H0', 'H1' or 'abandonne'
    llr REAL NOT NULL DEFAULT 0,
    cree TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS reglages(
    cle TEXT PRIMARY KEY,                -- 'organisateur' (its token's hash), 'prochaine_partie'
    valeur TEXT NOT NULL);
PRAGMA user_version = 1;
)sql";

// Reads the connection's latest error, so it has to be called before any other call on that
// connection replaces it.
Erreur fauteSql(Base &base, const std::string &quoi) {
    return echec(langue::formater(_("%s: %s: %s"), base.fichier.c_str(), quoi.c_str(),
                                  sqlite3_errmsg(base.db)));
}

} // namespace

// A connection has one owner: the source is set to null so that its destructor does not close what
// was just moved.
Base::Base(Base &&autre) noexcept : db(autre.db), fichier(std::move(autre.fichier)) {
    autre.db = nullptr;
}

Base &Base::operator=(Base &&autre) noexcept {
    if (this != &autre) {
        if (db) sqlite3_close_v2(db);
        db = autre.db;
        fichier = std::move(autre.fichier);
        autre.db = nullptr;
    }
    return *this;
}

// The _v2 form tolerates statements not yet finalized: the connection is then really closed when
// the last of them goes.
Base::~Base() {
    if (db) sqlite3_close_v2(db);
}

// Works on a local Base and moves it into the caller's only at the very end, so a failed opening
// leaves base as it was. The folder's parent must exist, as mkdir makes one level.
Erreur ouvrirBase(const std::string &dossier, Base &base) {
    if (mkdir(dossier.c_str(), 0755) != 0 && errno != EEXIST)
        return echec(langue::formater(_("the folder %s cannot be created: %s"), dossier.c_str(),
                                      strerror(errno)));
    struct stat s;
    // EEXIST is also what mkdir answers when a plain file has that name, hence this second test.
    if (stat(dossier.c_str(), &s) != 0 || !S_ISDIR(s.st_mode))
        return echec(langue::formater(_("%s is not a folder"), dossier.c_str()));
    Base b;
    b.fichier = dossier + "/arene.db";
    // SQLite usually gives a handle even when opening fails; b owns it, so its message can be read
    // and it is still closed. NOMUTEX means that two threads must not use one connection at the
    // same time.
    if (sqlite3_open_v2(b.fichier.c_str(), &b.db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK)
        return b.db ? fauteSql(b, _("cannot be opened"))
                    : echec(langue::formater(_("%s: cannot be opened"), b.fichier.c_str()));
    // Set before the first statement, so that the switch to WAL already waits for another process
    // instead of failing at once.
    sqlite3_busy_timeout(b.db, BUSY_MS);
    sqlite3_extended_result_codes(b.db, 1);
    // SQLite keeps foreign_keys per connection and ignores a change to it inside a transaction, so
    // it is set at each opening, before the schema's transaction.
    if (Erreur e = executerSql(b, "PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL; "
                                  "PRAGMA foreign_keys = ON;"))
        return e;
    Requete version(b, "PRAGMA user_version");
    // A new file reads 0 and gets the schema, 1 is used as it is, and 2 or more is refused before
    // anything is written to its tables.
    const int64_t v = version.ligne() ? version.entier(0) : -1;
    if (version.erreur()) return version.erreur();
    if (v > 1)
        return echec(langue::formater(_("%s comes from a newer referee (schema %lld): update the "
                                        "referee"),
                                      b.fichier.c_str(), (long long)v));
    if (v < 1) {
        // The version number is set in the same transaction as the tables, so a kill leaves either
        // both or neither. Two processes may both read 0: the second waits for the first, and its
        // IF NOT EXISTS then changes nothing.
        Transaction t(b);
        if (t.erreur()) return t.erreur();
        if (Erreur e = executerSql(b, SCHEMA)) return e;
        if (Erreur e = t.valider()) return e;
    }
    base = std::move(b);
    return {};
}

// Runs one or several statements that return nothing to the caller. SQLite allocates the message,
// so it is copied before being released with sqlite3_free, which accepts null.
Erreur executerSql(Base &base, const char *sql) {
    char *message = nullptr;
    if (sqlite3_exec(base.db, sql, nullptr, nullptr, &message) == SQLITE_OK) return {};
    const std::string texte = message ? message : sqlite3_errmsg(base.db);
    sqlite3_free(message);
    return echec(langue::formater(_("%s: %s"), base.fichier.c_str(), texte.c_str()));
}

// If the SQL is refused, st_ stays null and the error is noted; the bindings and ligne() then skip
// their work, and finalizing null does nothing.
Requete::Requete(Base &base, const char *sql) : base_(base) {
    noter(sqlite3_prepare_v2(base.db, sql, -1, &st_, nullptr));
}

Requete::~Requete() {
    sqlite3_finalize(st_);
}

// Keeps the first error only, because the later ones are often just its consequences.
void Requete::noter(int code) {
    if (code == SQLITE_OK || code == SQLITE_ROW || code == SQLITE_DONE || erreur_) return;
    erreur_ = fauteSql(base_, _("query refused"));
}

// Parameters are numbered from 1, whereas the columns read by entier, reel and texte are numbered
// from 0.
Requete &Requete::lier(int i, int64_t valeur) {
    if (!erreur_) noter(sqlite3_bind_int64(st_, i, valeur));
    return *this;
}

Requete &Requete::lier(int i, double valeur) {
    if (!erreur_) noter(sqlite3_bind_double(st_, i, valeur));
    return *this;
}

Requete &Requete::lier(int i, std::string_view texte) {
    // SQLITE_TRANSIENT makes SQLite copy the text at once, so the caller's string may disappear
    // before the statement is stepped.
    if (!erreur_)
        noter(sqlite3_bind_text(st_, i, texte.data(), int(texte.size()), SQLITE_TRANSIENT));
    return *this;
}

Requete &Requete::lierNul(int i) {
    if (!erreur_) noter(sqlite3_bind_null(st_, i));
    return *this;
}

// False means either that the rows are finished or that the query failed; only erreur() tells
// which.
bool Requete::ligne() {
    if (erreur_) return false;
    const int code = sqlite3_step(st_);
    noter(code);
    return code == SQLITE_ROW;
}

// For statements run for their effect: rows, if there are any, are stepped over and dropped.
Erreur Requete::executer() {
    while (ligne()) {}
    return erreur_;
}

int64_t Requete::entier(int colonne) const {
    return sqlite3_column_int64(st_, colonne);
}

double Requete::reel(int colonne) const {
    return sqlite3_column_double(st_, colonne);
}

// The text is asked for before its size, since the first call may convert the value and change its
// length. Taking the size from SQLite keeps embedded zero bytes; NULL becomes an empty string,
// which nul() can tell apart.
std::string Requete::texte(int colonne) const {
    const auto *t = sqlite3_column_text(st_, colonne);
    return t ? std::string(reinterpret_cast<const char *>(t),
                           size_t(sqlite3_column_bytes(st_, colonne)))
             : std::string();
}

// To be called before texte() on the same column: SQLite leaves the type undefined after a
// conversion.
bool Requete::nul(int colonne) const {
    return sqlite3_column_type(st_, colonne) == SQLITE_NULL;
}

// IMMEDIATE takes the write lock now, so a busy database shows here and not halfway through the
// writes. If it fails, no transaction is open and later statements would each commit alone:
// callers must look at erreur() first.
Transaction::Transaction(Base &base) : base_(base) {
    erreur_ = executerSql(base, "BEGIN IMMEDIATE");
    ouverte_ = !erreur_;
}

Transaction::~Transaction() {
    if (ouverte_) executerSql(base_, "ROLLBACK");
}

// After a failed COMMIT, ouverte_ stays true and the destructor rolls back.
Erreur Transaction::valider() {
    if (!ouverte_) return erreur_;
    if (Erreur e = executerSql(base_, "COMMIT")) return e;
    ouverte_ = false;
    return {};
}

// The value belongs to the connection and the next insert replaces it, so read it right after the
// insert concerned.
int64_t dernierId(Base &base) {
    return sqlite3_last_insert_rowid(base.db);
}

} // namespace arbitre
