// Who plays in the arena: authors (a name and a secret token, kept as its hash), players (each
// an author's or the organiser's) and their versions. A new version of a player takes its
// predecessor's place in the schedule; the older ones keep their games and ratings. A player
// withdrawn is no longer scheduled and keeps its games.
#pragma once

#include "arene/base.h"
#include "partie/joueur.h"

#include <cstdint>
#include <string>
#include <vector>

namespace arbitre {

// A version's states.
inline constexpr const char *A_VERIFIER = "a_verifier"; // stored, not yet started once
inline constexpr const char *PRETE = "prete";           // started and greeted: scheduled
inline constexpr const char *REFUSEE = "refusee";       // cannot start: message says why

struct Version {
    int64_t id = 0;
    int64_t joueur = 0;
    std::string nomJoueur;
    int numero = 0;
    std::string nom; // in records: nomJoueur@numero
    Joueur config;   // its program, arguments and folder; config.nom is nom
    std::string etat, message;
    int64_t auteur = 0; // 0: the organiser's
    bool retire = false;
};

// Whether a player's name is fit for records, files and addresses: 1 to 32 letters, digits, '_',
// '-' or '.', not starting with '.' or '-'.
bool nomDeJoueurValide(const std::string &nom);

// Creates an author; jeton receives their token, shown this once and kept only as its hash.
Erreur creerAuteur(Base &base, const std::string &nom, std::string &jeton);
// The author whose token this is; 0 when none.
int64_t auteurDuJeton(Base &base, const std::string &jeton);
// A new organiser's token (the former one stops working); kept only as its hash.
Erreur nouveauJetonOrganisateur(Base &base, std::string &jeton);
// Whether this is the organiser's token.
bool jetonOrganisateur(Base &base, const std::string &jeton);

// Adds a version of the player `nomJoueur` (the player is created with its first version, and
// taken back if it was withdrawn): by the organiser (auteur 0), who may add to any player, or by
// an author, to their own players or a new one. Refused, with the reason, for another author's
// player or a name unfit. The version is numbered after the player's last.
Erreur ajouterVersion(Base &base, const std::string &nomJoueur, int64_t auteur,
                      const Joueur &config, const std::string &etat, Version &version);
// A version's state and message (what its check or compilation said).
Erreur marquerVersion(Base &base, int64_t id, const std::string &etat, const std::string &message);
// Withdraws a player; an error when there is none of that name.
Erreur retirerJoueur(Base &base, const std::string &nomJoueur);

// Every version (in id order), or those the arena schedules: the last ready version of each
// player not withdrawn (a new version that cannot start leaves its predecessor playing).
Erreur lireVersions(Base &base, std::vector<Version> &versions);
Erreur versionsEnJeu(Base &base, std::vector<Version> &versions);
// The versions waiting for their first start.
Erreur versionsAVerifier(Base &base, std::vector<Version> &versions);

} // namespace arbitre
