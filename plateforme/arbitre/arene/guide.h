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
        std::string debut;    // when it was handed out
    };
    std::deque<Prevue> file;          // the other colour of the last pairing
    std::set<int64_t> enVerification; // versions being checked
    long recues = 0;
    bool aImporter = false;    // games recorded since the last import
    bool importManque = false; // the last import failed: the record file is ahead of the base
    bool aRefaire = false;     // games imported since the ratings were fitted
    // The games under way, as the page shows them (written to the database at each wake, when
    // they changed), by number.
    std::map<size_t, Prevue> enCours;
    bool enCoursChange = true;
    // Game numbers: the next one, and the end of the block kept in the database (a block at a
    // time, so that numbers are never used twice, even after a kill, without a write per game).
    int64_t numeroSuivant = -1, numeroReserve = -1;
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
    // Ends the running gauntlet without a verdict, and says so.
    void abandonner();

    // The next `combien` game numbers: never used twice, even across a kill.
    int64_t prendreNumeros(int64_t combien);
    // Imports what was recorded, writes the games under way, fits the ratings again and tests
    // the gauntlet, when there is something new for each.
    void mettreAJour();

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
