// The arena's side of its games: chooses them (the versions to check first, then the running
// gauntlet's pairings, else the league's matchmaking; both colours of one opening for each
// pairing), keeps the games under way for the page, and records and imports each game that comes
// back. It is the counter of the arena's worker pool, and chooses the batches sent to Slurm.
#pragma once

#include "arene/arene.h"
#include "arene/base.h"
#include "arene/gauntlet.h"
#include "arene/inscriptions.h"
#include "arene/page.h"
#include "rapports/notation.h"
#include "registres/registre.h"
#include "series/appariement.h"
#include "series/travailleurs.h"

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace arbitre {

// The numbers of the orders that check a version: apart from the games' numbers.
inline constexpr size_t VERIFICATION = size_t(1) << 40;

struct Guide : Guichet {
    const OptionsArene &o;
    Base &base;
    Ecriture &registre;
    std::mt19937_64 alea{std::random_device{}()};
    std::vector<Version> enJeu, aVerifier, toutes;
    std::optional<Gauntlet> gauntlet; // the one that runs: its games only
    std::map<int64_t, Note> notes;
    struct Prevue {
        size_t numero;
        std::string ordre;
        int64_t jaune, rouge; // versions
    };
    std::deque<Prevue> file;          // the other colour of the last pairing
    std::set<int64_t> enVerification; // versions being checked
    long recues = 0;
    bool aRefaire = false; // games came in since the ratings were fitted
    bool fini = false;
    std::unique_ptr<PageArene> page; // its page, once the workers run
    Erreur erreur;                   // what stopped it before its first game

    Guide(const OptionsArene &o, Base &base, Ecriture &registre)
        : o(o), base(base), registre(registre) {}

    // The versions, ratings and gauntlet as the database has them now.
    void relire();

    // A version of those read, by id; nullptr when unknown.
    const Version *version(int64_t id) const;

    // The pairing a gauntlet asks for: its candidate against the one of its set it met least.
    std::optional<Paire> paireDuGauntlet();

    // The next `combien` game numbers, kept in the database so that none is used twice.
    int64_t prendreNumeros(int64_t combien);

    // The game handed out, among those under way that the page shows.
    void annoncer(const Prevue &p);

    // A game no longer under way.
    void oublier(size_t i);

    Reponse prochaine(size_t &i, std::string &ordre) override;

    // The next pairing: both colours of one opening.
    bool choisir();

    // A game's record: appended to the record file, imported; or a version's check.
    bool recu(size_t i, const std::string &ligne) override;

    void refusee(size_t i, const std::string &raison) override;

    void perdue(size_t i) override;

    // Opens the page (unless o.sansPage) once the workers are forked, and says its address; a
    // page that cannot be served stops the arena.
    void demarre() override;

    // The ratings fitted again when games came in, the gauntlet tested, the versions read again.
    void veiller() override;

    // Tests the running gauntlet on its games so far, and says its verdict once it has one.
    void juger();
};

} // namespace arbitre
