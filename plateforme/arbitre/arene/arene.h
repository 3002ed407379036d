// The arena: a league that runs for days in a folder of its own. Its players' versions play
// without end, on a pool of workers, in pairings chosen where a game tells the most (both colours
// of one opening); every game is appended to the arena's record file as it ends and imported into
// its database, and the ratings are fitted again. Players and versions come and go while it runs
// (from the command line, or uploaded through its page); it stops on Ctrl-C or SIGTERM, and
// started again after any stop, even kill -9, it goes on where it was.
#pragma once

#include "commun/erreur.h"
#include "partie/joueur.h"
#include "series/sprt.h"
#include "series/tournoi.h"

#include <string>
#include <vector>

namespace arbitre {

// The arena's record file, in its folder: arbitre classement, rejouer and page read it as any.
inline constexpr const char *PARTIES_ARENE = "parties.jsonl";

struct OptionsArene {
    std::string dossier;
    OptionsTournoi jeu;     // how games are played: time, clock, limits, sandbox, openings, jobs
    std::string ecouter;    // where the page is served; empty: loopback on a free port
    bool sansPage = false;  // no page (the tests of the loop, the benchmark)
    long partiesMax = 0;    // stop once this many games were recorded this time; 0: never
    double borneEcart = 50; // Elo: a version plays first until its standard error is below it
    // Slurm: batches of `lotPaires` pairings, each a job array of `tranches` tasks; the game
    // options as typed, for the tasks (mots); options added to every sbatch; the batch a task
    // plays (lot > 0).
    bool slurm = false;
    int tranches = 2, lotPaires = 8;
    std::vector<std::string> mots, sbatch;
    long lot = 0;
};

// Runs the arena until interrupted (or partiesMax).
Erreur arene(OptionsArene options);

// What the organiser does from the command line, while the arena runs or not.
Erreur ajouterALArene(const std::string &dossier, const std::string &nom, const Joueur &joueur);
Erreur retirerDeLArene(const std::string &dossier, const std::string &nom);
// A gauntlet of the candidate against the adversaries (versions' or players' names): the arena
// plays its games only, until the sequential test concludes.
Erreur lancerGauntlet(const std::string &dossier, const std::string &candidat,
                      const std::vector<std::string> &adversaires, const Hypotheses &hypotheses);
// Creates an author and prints their token (shown this once).
Erreur creerAuteurDeLArene(const std::string &dossier, const std::string &nom);
// A new organiser's token, printed (the former one stops working).
Erreur nouveauJetonDeLArene(const std::string &dossier);

} // namespace arbitre
