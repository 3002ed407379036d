// What the arena hands a worker, and the worker that does it: an order is one JSON object, either
// a game ({"jaune": player, "rouge": player, "ouverture": k}, with the game's number beside it)
// or the first start of a version ({"verifier": player}), a player being what starts it (name,
// program, arguments, folder). The same worker plays the arena's games on this machine and, in a
// Slurm job, a batch's games on a node.
#pragma once

#include "partie/joueur.h"
#include "partie/ouvertures.h"
#include "series/calendrier.h"
#include "series/places.h"
#include "series/travailleurs.h"

#include <cstdint>
#include <string>
#include <vector>

namespace arbitre {

// The order of a game: its players and its opening's number.
std::string ordreDePartie(const Joueur &jaune, const Joueur &rouge, int64_t ouverture);
// The order that checks a version.
std::string ordreDeVerification(const Joueur &version);

// Opening number k of the arena: drawn from its seed, or the k-th of its suite (cycling).
Ouverture ouvertureNumero(const OptionsTournoi &o, const Suite &suite, int64_t k);

// The folder of the versions' logs (VERSION.log: what each wrote on its outputs, the last 64 KiB
// kept past 1 MiB), made if it is not there; empty when it cannot be made.
std::string journauxDe(const std::string &dossierArene);

// Seats a worker keeps between games at most: each version's program, in each colour.
inline constexpr size_t SIEGES_GARDES = 8;

// A worker: plays the games it is sent, keeping the seats of the versions it met last; checks
// the versions it is sent (answering {"etat": ..., "message": ...}).
struct Atelier : Ouvrage {
    OptionsTournoi o; // equipe grows with the versions met
    const Suite &suite;
    Calendrier aucun;
    std::vector<Rencontre> aucune;
    Places places;

    Atelier(const OptionsTournoi &jeu, const Suite &suite);
    std::string jouer(size_t i, const std::string &ordre, int interruption) override;
    void finir() override { places.finir(); }

  private:
    void connaitre(const Joueur &joueur);
};

} // namespace arbitre
