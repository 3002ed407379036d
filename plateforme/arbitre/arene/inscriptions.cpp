/*
 * Registers authors, players and their versions in the database, and answers whose token a text
 * is. Tokens are drawn here, stored as their hash, and handed to the caller once the write has
 * succeeded. Adding a version runs in one transaction, from the search for the player to the
 * insertion of the version. The functions that list versions share one column list and one row
 * reader, and differ by the clause they append.
 */
#include "arene/inscriptions.h"

#include "commun/horodatage.h"
#include "commun/secret.h"
#include "langue.h"

#include <nlohmann/json.hpp>

namespace arbitre {

namespace {

// versionDe reads these columns by position, 0 to 11, so a column added or moved here must be
// followed there. The text ends with a space because callers append their WHERE or ORDER BY. A
// player without an author (NULL) reads as author 0, the organiser.
constexpr const char *CHAMPS_VERSION =
    "SELECT v.id, v.joueur, j.nom, v.numero, v.nom, v.programme, v.arguments, v.dossier, v.etat, "
    "v.message, IFNULL(j.auteur, 0), j.retire FROM versions v JOIN joueurs j ON j.id = v.joueur ";

Version versionDe(const Requete &r) {
    Version v;
    v.id = r.entier(0);
    v.joueur = r.entier(1);
    v.nomJoueur = r.texte(2);
    v.numero = int(r.entier(3));
    v.nom = r.texte(4);
    v.config.nom = v.nom;
    v.config.programme = r.texte(5);
    // Parsed without exceptions: a text that is not JSON gives a value that is no array, and the
    // version then has no arguments. Elements that are not strings are passed over.
    const auto arguments = nlohmann::json::parse(r.texte(6), nullptr, false);
    if (arguments.is_array())
        for (const auto &a : arguments)
            if (a.is_string()) v.config.arguments.push_back(a.get<std::string>());
    v.config.dossier = r.texte(7);
    v.etat = r.texte(8);
    v.message = r.texte(9);
    v.auteur = r.entier(10);
    v.retire = r.entier(11) != 0;
    return v;
}

// Rows are added to what versions already holds. The error is asked for after the loop, so on
// failure the vector may hold the rows read before it.
Erreur lireSelon(Base &base, const std::string &sql, std::vector<Version> &versions) {
    Requete r(base, sql.c_str());
    while (r.ligne()) versions.push_back(versionDe(r));
    return r.erreur();
}

} // namespace

// Lengths are counted in bytes. Since "@" is refused, a version's name such as "ana@3" has a
// single separator.
bool nomDeJoueurValide(const std::string &nom) {
    if (nom.empty() || nom.size() > 32 || nom[0] == '.' || nom[0] == '-') return false;
    // isalnum is undefined for a negative char, hence the cast: bytes above 127 would be negative
    // where char is signed.
    for (char c : nom)
        if (!isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '-' && c != '.')
            return false;
    return true;
}

Erreur creerAuteur(Base &base, const std::string &nom, std::string &jeton) {
    if (!nomDeJoueurValide(nom))
        return echecUsage(langue::formater(_("invalid author name: \"%s\" (1 to 32 letters, "
                                             "digits, \"_\", \"-\" or \".\")"),
                                           nom.c_str()));
    const std::string nouveau = jetonAuHasard();
    Requete r(base, "INSERT INTO auteurs(nom, jeton, cree) VALUES (?, ?, ?)");
    r.lier(1, nom).lier(2, empreinte(nouveau)).lier(3, horodatage());
    // The name is looked up after the insertion has failed, to tell a name already taken from
    // another database error, which is returned as it came. jeton is left alone in both cases.
    if (Erreur e = r.executer()) {
        Requete existe(base, "SELECT 1 FROM auteurs WHERE nom = ?");
        existe.lier(1, nom);
        return existe.ligne()
                   ? echecUsage(langue::formater(_("the author %s exists already"), nom.c_str()))
                   : e;
    }
    jeton = nouveau;
    return {};
}

// 0 means no author here, while in a player's row it means the organiser: a caller must test for 0
// before comparing the two.
int64_t auteurDuJeton(Base &base, const std::string &jeton) {
    if (jeton.empty()) return 0;
    // Looked up by its hash: the hash of a guess says nothing of the token's characters.
    Requete r(base, "SELECT id FROM auteurs WHERE jeton = ?");
    r.lier(1, empreinte(jeton));
    return r.ligne() ? r.entier(0) : 0;
}

Erreur nouveauJetonOrganisateur(Base &base, std::string &jeton) {
    const std::string nouveau = jetonAuHasard();
    // The new hash replaces the row held under this key, which is what ends the former token.
    Requete r(base, "INSERT OR REPLACE INTO reglages(cle, valeur) VALUES ('organisateur', ?)");
    r.lier(1, empreinte(nouveau));
    if (Erreur e = r.executer()) return e;
    jeton = nouveau;
    return {};
}

bool jetonOrganisateur(Base &base, const std::string &jeton) {
    if (jeton.empty()) return false;
    Requete r(base, "SELECT valeur FROM reglages WHERE cle = 'organisateur'");
    // Without a stored row no token matches. Both sides are hashes, compared in a time that does
    // not depend on where they differ.
    return r.ligne() && egauxEnTempsConstant(empreinte(jeton), r.texte(0));
}

Erreur ajouterVersion(Base &base, const std::string &nomJoueur, int64_t auteur,
                      const Joueur &config, const std::string &etat, Version &version) {
    if (!nomDeJoueurValide(nomJoueur))
        return echecUsage(langue::formater(_("invalid player name: \"%s\" (1 to 32 letters, "
                                             "digits, \"_\", \"-\" or \".\")"),
                                           nomJoueur.c_str()));
    Transaction t(base);
    if (t.erreur()) return t.erreur();
    int64_t joueur = 0;
    {
        Requete r(base, "SELECT id, IFNULL(auteur, 0) FROM joueurs WHERE nom = ?");
        r.lier(1, nomJoueur);
        if (r.ligne()) {
            joueur = r.entier(0);
            // Author 0 skips this test. For author 5, a player of author 7 is refused, and so is
            // one of the organiser's, read as 0.
            if (auteur != 0 && r.entier(1) != auteur)
                return echecUsage(
                    langue::formater(_("the player %s is another author's"), nomJoueur.c_str()));
        }
        if (r.erreur()) return r.erreur();
    }
    // No row was found: the player is created, with a NULL author when the organiser adds it.
    if (joueur == 0) {
        Requete r(base, "INSERT INTO joueurs(nom, auteur, cree) VALUES (?, ?, ?)");
        r.lier(1, nomJoueur).lier(3, horodatage());
        if (auteur)
            r.lier(2, auteur);
        else
            r.lierNul(2);
        if (Erreur e = r.executer()) return e;
        joueur = dernierId(base);
    } else {
        Requete r(base, "UPDATE joueurs SET retire = 0 WHERE id = ?");
        if (Erreur e = r.lier(1, joueur).executer()) return e;
    }
    // A player with versions 1 and 2 gets 3; one with none gets 0 + 1 = 1. The number is read in
    // the same transaction as the insertion that uses it.
    Requete n(base, "SELECT IFNULL(MAX(numero), 0) + 1 FROM versions WHERE joueur = ?");
    n.lier(1, joueur);
    const int numero = n.ligne() ? int(n.entier(0)) : 1;
    if (n.erreur()) return n.erreur();
    const std::string nom = nomJoueur + "@" + std::to_string(numero);
    Requete r(base,
              "INSERT INTO versions(joueur, numero, nom, programme, arguments, dossier, etat, "
              "cree) VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
    // The arguments are kept as a JSON array in one text column, the form versionDe parses back.
    r.lier(1, joueur)
        .lier(2, int64_t(numero))
        .lier(3, nom)
        .lier(4, config.programme)
        .lier(5, nlohmann::json(config.arguments).dump())
        .lier(6, config.dossier)
        .lier(7, etat)
        .lier(8, horodatage());
    if (Erreur e = r.executer()) return e;
    // Taken before any other insertion on this connection, which would change the last id.
    const int64_t id = dernierId(base);
    if (Erreur e = t.valider()) return e;
    std::vector<Version> lues;
    // Read back from the database, so that version also carries the joined fields: the player's
    // name, author and withdrawal.
    if (Erreur e = lireSelon(
            base, std::string(CHAMPS_VERSION) + "WHERE v.id = " + std::to_string(id), lues))
        return e;
    version = lues.at(0);
    return {};
}

Erreur marquerVersion(Base &base, int64_t id, const std::string &etat, const std::string &message) {
    Requete r(base, "UPDATE versions SET etat = ?, message = ? WHERE id = ?");
    return r.lier(1, etat).lier(2, message).lier(3, id).executer();
}

Erreur retirerJoueur(Base &base, const std::string &nomJoueur) {
    Requete r(base, "UPDATE joueurs SET retire = 1 WHERE nom = ?");
    if (Erreur e = r.lier(1, nomJoueur).executer()) return e;
    // changes() tells the rows of this connection's last UPDATE, so no other write may come
    // between. A player already withdrawn still counts as one row, hence no error the second time.
    Requete compte(base, "SELECT changes()");
    if (compte.ligne() && compte.entier(0) == 0)
        return echecUsage(langue::formater(_("the arena has no player %s"), nomJoueur.c_str()));
    return compte.erreur();
}

Erreur lireVersions(Base &base, std::vector<Version> &versions) {
    return lireSelon(base, std::string(CHAMPS_VERSION) + "ORDER BY v.id", versions);
}

// The inner MAX looks at ready versions alone: with 1 and 2 ready and 3 refused, version 2 is
// chosen.
Erreur versionsEnJeu(Base &base, std::vector<Version> &versions) {
    return lireSelon(base,
                     std::string(CHAMPS_VERSION) +
                         "WHERE j.retire = 0 AND v.etat = 'prete' AND v.numero = (SELECT "
                         "MAX(numero) FROM versions w WHERE w.joueur = v.joueur AND w.etat = "
                         "'prete') ORDER BY v.id",
                     versions);
}

Erreur versionsAVerifier(Base &base, std::vector<Version> &versions) {
    return lireSelon(
        base, std::string(CHAMPS_VERSION) + "WHERE v.etat = 'a_verifier' ORDER BY v.id", versions);
}

} // namespace arbitre
