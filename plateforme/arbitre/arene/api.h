// The arena's data as its page and scripts read it: each answer of the JSON API built from the
// database (and, for a game, from its record line), with the HTTP status it goes with. Nothing
// here knows the server: page.cpp reads the request and writes the answer.
//
// The shapes (every number of games counts the games imported into the database):
//   classement  {"tout", "contre", "versions": [{"version", "joueur", "numero", "auteur", "etat",
//               "retire", "actuelle", "elo", "intervalle" (1.96 standard errors), "parties",
//               "points", "score" (percent), "forfaits": {"temps", "plantage", "refus",
//               "autres"}, "hasard", "msParCoup", and with contre: "contre": {"parties",
//               "points", "score"}}]}, best rating first, unrated versions last
//   parties     {"total", "page", "parPage", "parties": [PARTIE...]}, the latest first, where
//               PARTIE is {"id", "fichier", "numero", "date", "jaune", "rouge", "resultat"
//               ("jaune", "rouge" or "nulle"), "score": [yellow stacks, red stacks], "forfait":
//               null or {"genre", "couleur", "message"}, "coups", "analysee"}
//   joueur      {"joueur", "auteur", "retire", "cree", "versions": [{"version", "numero", "etat",
//               "cree", "actuelle", "elo", "intervalle", "parties", "score"}], "adversaires":
//               [{"adversaire", "parties", "gains", "nulles", "pertes", "score"}], "recentes":
//               [PARTIE...], "forfaits": [{"partie", "version", "genre", "message", "date"}],
//               and for its author or the organiser "prive": {"versions": [{"version", "etat",
//               "message", "journal"}]}}
//   partie      {"partie": PARTIE, "enregistrement": the record as the record file holds it}
//   direct      {"parties": [{"numero", "jaune", "rouge", "debut"}]}
// A version's time per move is its answering time over half its games' moves (a record does not
// say which colour moved first after its opening).
#pragma once

#include "arene/base.h"
#include "partie/modele.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>

namespace arbitre {

using nlohmann::json;

inline constexpr int PAR_PAGE = 50;             // games in a page of the list
inline constexpr int RECENTES = 20;             // recent games and forfeits on a player's page
inline constexpr size_t JOURNAL_MAX = 64 << 10; // the end of a log shown to its author

// An answer: its status and body (errors are {"erreur": "..."}).
struct Reponse {
    int statut = 200;
    json corps;
};
Reponse erreurApi(int statut, const std::string &texte);

// JSON as text; bytes that are not UTF-8 (a player's output) become U+FFFD, never an exception.
std::string enTexte(const json &j);

// The filters of the list of games, as the address gives them ("" when absent).
struct FiltresParties {
    std::string joueur, adversaire, resultat, forfait, depuis, jusqua, page;
};

Reponse apiClassement(Base &base, bool tout, const std::string &contre);
Reponse apiParties(Base &base, const FiltresParties &filtres);
// prive: the caller is the player's author or the organiser; dossier: the arena's, for the logs.
Reponse apiJoueur(Base &base, const std::string &dossier, const std::string &nom, bool prive);
Reponse apiPartie(Base &base, const std::string &dossier, const std::string &id);
Reponse apiDirect(Base &base);

// What the event stream watches: the games imported, the games under way and the ratings, as one
// value that changes whenever any of them does.
Erreur etatArene(Base &base, json &etat);

} // namespace arbitre
