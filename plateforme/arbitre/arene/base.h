// The arena's database: one SQLite file, arene.db, in the arena's folder. It holds the authors
// (their tokens hashed), the players and their versions, a summary of every game imported from
// the record files, how far each record file has been imported, the ratings, the games under way
// and the gauntlets. The record files stay the truth about games: the database is rebuilt from
// them, and a game is imported in the same transaction that moves its file's mark past it, so a
// referee killed at any moment imports each game exactly once when it starts again.
//
// WAL mode: the page's readers never wait for the writer, and the writer waits for another
// writer (a page taking an upload) BUSY_MS at most.
#pragma once

#include "commun/erreur.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace arbitre {

inline constexpr int BUSY_MS = 10000;

// An open database; moves, never copied; closed when it ends.
struct Base {
    sqlite3 *db = nullptr;
    std::string fichier;

    Base() = default;
    Base(Base &&autre) noexcept;
    Base &operator=(Base &&autre) noexcept;
    Base(const Base &) = delete;
    Base &operator=(const Base &) = delete;
    ~Base();
};

// Opens the arena's database in its folder (creating both, and the tables), in WAL mode.
Erreur ouvrirBase(const std::string &dossier, Base &base);

// Runs statements that answer nothing (the schema, BEGIN, COMMIT).
Erreur executerSql(Base &base, const char *sql);

// One prepared statement: bind the parameters (from 1), then step through its rows. Every fault
// (a statement that does not compile, a constraint refused) is kept in erreur, and the later calls
// do nothing: check it once at the end.
class Requete {
  public:
    Requete(Base &base, const char *sql);
    ~Requete();
    Requete(const Requete &) = delete;
    Requete &operator=(const Requete &) = delete;

    Requete &lier(int i, int64_t valeur);
    Requete &lier(int i, double valeur);
    Requete &lier(int i, std::string_view texte);
    Requete &lier(int i, const char *texte) { return lier(i, std::string_view(texte)); }
    Requete &lierNul(int i);

    // The next row: false at the end or on a fault.
    bool ligne();
    // Runs a statement that answers no row.
    Erreur executer();

    int64_t entier(int colonne) const;
    double reel(int colonne) const;
    std::string texte(int colonne) const;
    bool nul(int colonne) const;

    const Erreur &erreur() const { return erreur_; }

  private:
    Base &base_;
    sqlite3_stmt *st_ = nullptr;
    Erreur erreur_;
    void noter(int code);
};

// A transaction: BEGIN IMMEDIATE when made, ROLLBACK when it ends unless valider() succeeded.
class Transaction {
  public:
    explicit Transaction(Base &base);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;
    const Erreur &erreur() const { return erreur_; }
    Erreur valider();

  private:
    Base &base_;
    Erreur erreur_;
    bool ouverte_ = false;
};

// The id of the last row inserted.
int64_t dernierId(Base &base);

} // namespace arbitre
