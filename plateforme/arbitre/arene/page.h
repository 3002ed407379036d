// The arena's page: its leaderboard, players, games, replays and the games under way, for people
// (HTML pages built in the browser from the JSON API, kept live by server-sent events) and for
// scripts (the same data under /api). Served by the bounded server of rapports/serveur.h, on
// loopback unless told otherwise. Reading is public; what changes the arena (an upload, a player
// withdrawn) needs a token in an "Authorization: Bearer TOKEN" header, never in the address:
//
//   GET /, /api/classement[?tout=1][&contre=NOM]     the leaderboard
//   GET /joueur/NOM, /api/joueur/NOM                  a player's page
//   GET /parties?FILTRES, /api/parties?FILTRES        the games, filtered
//   GET /partie/ID, /api/partie/ID                    a game's replay page
//   GET /direct, /api/direct                          the games being played
//   GET /evenements          server-sent events: "data: {...}" whenever games are imported, the
//                            games under way or the ratings change
//   POST /api/depot?joueur=NOM&fichier=NOMDEFICHIER   the file as the raw body (8 MiB at most): a
//                            new version of NOM, by its author or the organiser: 201
//   POST /api/retirer?joueur=NOM                      withdraws NOM (its author or the organiser)
//
// FILTRES: joueur, adversaire (a player's name, or a version's, "alice@2"), resultat (gain, perte
// or nulle, from joueur's side), forfait (a kind's word), depuis and jusqua (dates as records
// write them, or their beginning: "2026-05-01"), page (from 1; PAR_PAGE games a page).
//
// Every answer of the API is JSON; errors are {"erreur": "..."} in the referee's language, as is
// the text of a "reponse": 400 for a request that cannot be read, 401 without a valid token, 403
// for another author's player, 404 for what does not exist, 413 for a body too large. A player's
// page holds, for its author or the organiser only, its versions' messages (the compiler's, the
// reasons for a refusal) and the end of each version's log, DOSSIER/journaux/VERSION.log.
//
// Each request opens its own connection to the database (it is in WAL mode: readers never wait
// for the arena's writer), so the page shares nothing with the arena's loop but the files.
#pragma once

#include "commun/erreur.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace arbitre {

// What the page may ask the arena to do, once the caller is known (its token checked by the page).
struct ActionsArene {
    // An upload for player nomJoueur by author `auteur` (0: the organiser): answers the text to
    // show in the referee's language (the version made, to be checked), or an error. Runs in the
    // page's thread.
    std::function<Erreur(const std::string &nomJoueur, const std::string &nomFichier,
                         std::string_view contenu, int64_t auteur, std::string &reponse)>
        deposer;
};

// The server and its state.
struct PageArene {
    struct Etat;
    std::unique_ptr<Etat> etat;
    PageArene();
    ~PageArene();
};

// Serves the arena of folder `dossier` on adresse ("": 127.0.0.1 on a free port; else
// ADRESSE:PORT, with a warning when it is not loopback); url receives the address to open.
Erreur ouvrirPageArene(const std::string &dossier, const std::string &adresse, ActionsArene actions,
                       std::unique_ptr<PageArene> &page, std::string &url);
// Stops serving: event streams end, the responses under way are written, threads are joined.
void fermerPageArene(std::unique_ptr<PageArene> &page);

} // namespace arbitre
