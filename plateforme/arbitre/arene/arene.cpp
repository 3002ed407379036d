/*
 * Runs the arena from start to stop and carries out the organiser's commands on its database.
 * arene() locks and repairs the record file, catches the database up with it, registers the
 * players file, then lets a Guide feed games to local workers or to Slurm, and finishes with one
 * last import and fit before printing the standings. The record file is the reference and the
 * database follows it, which is why importing comes before rating at both ends of a run. The other
 * public functions open the database without taking the record file's lock, so they work while an
 * arena is running.
 */
#include "arene/arene.h"

#include "arene/atelier.h"
#include "arene/base.h"
#include "arene/gauntlet.h"
#include "arene/grappe.h"
#include "arene/guide.h"
#include "arene/importation.h"
#include "arene/inscriptions.h"
#include "arene/notes.h"
#include "commun/fichiers.h"
#include "commun/processus.h"
#include "commun/texte.h"
#include "langue.h"
#include "partie/ouvertures.h"
#include "registres/registre.h"
#include "series/travailleurs.h"
#include "sieges/siege.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <thread>
#include <unistd.h>

namespace arbitre {

namespace {

// The record file locked for the arena alone, its last line cut back if a kill cut it, and
// every game it holds imported.
Erreur rattraper(const OptionsArene &o, Base &base, Ecriture &registre) {
    const std::string chemin = o.dossier + "/" + PARTIES_ARENE;
    // The lock comes before everything else: without it, the repair below could cut a line that
    // another arena is still writing.
    if (Erreur e = verrouiller(chemin, registre, 0))
        return echec(langue::formater(_("%s (is another arena running in %s?)"), e.raison.c_str(),
                                      o.dossier.c_str()));
    long coupes = 0;
    if (Erreur e = reparerFin(chemin, coupes)) return e;
    if (coupes)
        avertir(langue::formater(langue::pluriel("%s ended with a cut line (%ld byte, a game "
                                                 "that was not recorded): it is removed",
                                                 "%s ended with a cut line (%ld bytes, a game "
                                                 "that was not recorded): it is removed",
                                                 (unsigned long)coupes),
                                 chemin.c_str(), coupes));
    int importees = 0;
    // Importing precedes the fit at the end, so that the ratings count the games found here. The
    // rows of en_cours dropped in between were left by an earlier run; with the lock held, no
    // other arena can own them.
    if (Erreur e = importerParties(base, o.dossier, PARTIES_ARENE, importees)) return e;
    if (Erreur e = executerSql(base, "DELETE FROM en_cours")) return e;
    return recalculerNotes(base);
}

// The players of a players file: each one whose configuration differs from its last version's
// (or that has none) gets a new version, to be checked before it plays.
Erreur inscrireFichier(Base &base, const std::string &fichier) {
    std::vector<Joueur> joueurs;
    if (Erreur e = lireFichierJoueurs(fichier, joueurs)) return echecUsage(e.raison);
    std::vector<Version> versions;
    if (Erreur e = lireVersions(base, versions)) return e;
    // The list of versions is read once, before the loop, so a version added here is not seen by
    // the entries that follow. Each entry is prepared before it is compared, and the prepared form
    // is also what gets stored.
    for (Joueur &j : joueurs) {
        if (Erreur e = preparerJoueur(j)) return echecUsage(e.raison);
        const Version *derniere = nullptr;
        // There is no break: the last match wins, so the order in which lireVersions gives the
        // versions decides which one counts as the latest.
        for (const Version &v : versions)
            if (v.nomJoueur == j.nom) derniere = &v;
        // Running the same file again adds nothing. If alice@1 has the same program, arguments and
        // folder as the entry, the entry is skipped; change one argument and a new version is
        // added, in the state A_VERIFIER.
        if (derniere && derniere->config.programme == j.programme &&
            derniere->config.arguments == j.arguments && derniere->config.dossier == j.dossier)
            continue;
        Version v;
        if (Erreur e = ajouterVersion(base, j.nom, 0, j, A_VERIFIER, v)) return e;
        printf(_("%s added from %s.\n"), v.nom.c_str(), fichier.c_str());
    }
    return {};
}

// Prints the versions in play, best rating first. The table is only a courtesy at the end of a
// run: if either read fails, nothing is printed and the arena's result does not change.
void direLeClassement(Base &base) {
    std::vector<Version> versions;
    std::map<int64_t, Note> notes;
    if (versionsEnJeu(base, versions) || lireNotes(base, notes)) return;
    // A version without a rating gets a default Note from operator[], so it is still sorted and
    // printed. Inserting while sorting is harmless, since a std::map keeps its references valid.
    std::sort(versions.begin(), versions.end(), [&](const Version &a, const Version &b) {
        return notes[a.id].elo > notes[b.id].elo;
    });
    printf("%-24s %8s %8s %8s\n", P_("column", "Version"), P_("column", "Elo"),
           P_("column", "± 95%"), P_("column", "Games"));
    for (const Version &v : versions) {
        const Note &n = notes[v.id];
        printf("%-24s %8.0f %8.0f %8d\n", affichable(v.nom).c_str(), n.elo, intervalle95(n),
               n.parties);
    }
}

} // namespace

// Takes the options by value because it settles them on the way: jeu refers into o, so the number
// of jobs and the sandbox choice fixed below are also what the Guide receives. registre, and the
// lock with it, lives until the function returns.
Erreur arene(OptionsArene o) {
    Base base;
    if (Erreur e = ouvrirBase(o.dossier, base)) return e;
    Ecriture registre;
    if (Erreur e = rattraper(o, base, registre)) return e;
    // The organiser's token is made with the arena, and shown this once.
    if (Requete r(base, "SELECT 1 FROM reglages WHERE cle = 'organisateur'"); !r.ligne()) {
        std::string jeton;
        if (Erreur e = nouveauJetonOrganisateur(base, jeton)) return e;
        printf(_("The organiser's token (it will not be shown again; arbitre arene %s "
                 "organisateur makes another): %s\n"),
               o.dossier.c_str(), jeton.c_str());
    }
    OptionsTournoi &jeu = o.jeu;
    if (!jeu.fichierJoueurs.empty())
        if (Erreur e = inscrireFichier(base, jeu.fichierJoueurs)) return e;
    // hardware_concurrency() may return 0 when the count is unknown; max keeps at least one
    // worker.
    if (jeu.jobs <= 0) jeu.jobs = int(std::max(1u, std::thread::hardware_concurrency()));
    // The sandbox can only be turned off here, when the machine cannot provide it; a run that
    // asked for none never gets one.
    if (jeu.bacASable) jeu.bacASable = bacASableDisponible();
    // The Atelier keeps a reference to this suite, so it must be filled before the workshop is
    // built and outlive it.
    Suite suite;
    if (!jeu.fichierOuvertures.empty())
        if (Erreur e = lireSuite(jeu.fichierOuvertures, suite)) return echecUsage(e.raison);
    devenirFaucheur();

    if (o.slurm)
        printf(_("Arena %s: its games played by Slurm, in batches of %d pairings in %d tasks; "
                 "Ctrl-C stops it, the same command resumes it.\n"),
               o.dossier.c_str(), o.lotPaires, o.tranches);
    else
        printf(langue::pluriel("Arena %s: %d game at a time; Ctrl-C stops it, the same command "
                               "resumes it.\n",
                               "Arena %s: %d games at a time; Ctrl-C stops it, the same command "
                               "resumes it.\n",
                               (unsigned long)jeu.jobs),
               o.dossier.c_str(), jeu.jobs);
    // When stdout is a pipe or a file it is buffered in blocks, and this line could otherwise stay
    // unseen for as long as the arena runs.
    fflush(stdout);
    Atelier atelier(jeu, suite);
    atelier.places.journauxDesJoueurs = journauxDe(o.dossier);
    Guide guide(o, base, registre);
    guide.relire();
    Distribution bilan;
    if (o.slurm) {
        if (Erreur e = jouerSurSlurm(o, base, guide)) return e;
    } else {
        bilan = faireJouerSansFin(jeu.jobs, atelier, guide);
    }
    fermerPageArene(guide.page);
    faucherOrphelins();
    // What came in since the last wake is imported, the ratings fitted on it.
    guide.enCours.clear();
    // The flags are raised by hand so that this single pass does everything: it writes the emptied
    // list of games under way, imports what is left and fits the ratings, whatever the last wake
    // had already done.
    guide.enCoursChange = guide.aImporter = guide.aRefaire = true;
    guide.mettreAJour();
    if (guide.importManque)
        avertir(langue::formater(_("games of %s/%s are not yet in the arena's database, nor in "
                                   "the standings below: the same command will import them once "
                                   "the cause is gone"),
                                 o.dossier.c_str(), PARTIES_ARENE));
    // The warning above is given first, since either error ends the function before the standings.
    if (guide.erreur) return guide.erreur;
    if (bilan.erreur) return bilan.erreur;
    printf(langue::pluriel("\nArena stopped: %ld game played this time, all in %s/%s.\n\n",
                           "\nArena stopped: %ld games played this time, all in %s/%s.\n\n",
                           (unsigned long)guide.recues),
           guide.recues, o.dossier.c_str(), o.slurm ? "lots/lot-*-sur-*.jsonl" : PARTIES_ARENE);
    direLeClassement(base);
    // An interrupted run still returns a failure, although its standings were printed.
    return bilan.arrete ? echecDejaDit() : Erreur{};
}

// Checks the player as given, then stores a configuration that no longer depends on the current
// folder. The preparation works on a copy and serves only for its verdict: garde starts from the
// untouched original.
Erreur ajouterALArene(const std::string &dossier, const std::string &nom, const Joueur &joueur) {
    Base base;
    if (Erreur e = ouvrirBase(dossier, base)) return e;
    Joueur prepare = joueur;
    if (Erreur e = preparerJoueur(prepare)) return echecUsage(e.raison);
    // The arena runs from any folder, and for days: a path given relative to this one (the
    // program, its script, its folder) is kept absolute. A bare name stays a name, found in the
    // referee's folder, or the system's, wherever the arena runs.
    Joueur garde = joueur;
    // Leaves the word as it is when it is empty, starts like an option, names nothing that exists
    // from here, or cannot be resolved.
    auto absolu = [](std::string &chemin) {
        if (chemin.empty() || chemin[0] == '-' || access(chemin.c_str(), F_OK) != 0) return;
        if (const std::string reel = cheminReel(chemin); !reel.empty()) chemin = reel;
    };
    // Tells a path from a plain word: it contains a slash, or ends in a script's extension with
    // something before it. "bot.py" and "./bot" are paths, "python3" and ".py" are not;
    // "--book=data/x" passes for its slash, but absolu then leaves it alone for its dash.
    auto chemin = [](const std::string &mot) {
        static const std::vector<std::string> SCRIPTS = {".py", ".js", ".mjs", ".cjs"};
        bool script = false;
        for (const std::string &fin : SCRIPTS)
            script = script || (mot.size() > fin.size() &&
                                mot.compare(mot.size() - fin.size(), fin.size(), fin) == 0);
        return script || mot.find('/') != std::string::npos;
    };
    if (chemin(garde.programme)) absolu(garde.programme);
    for (std::string &a : garde.arguments)
        if (chemin(a)) absolu(a);
    // The folder skips the test of chemin: a bare "bots" is already a path here.
    absolu(garde.dossier);
    Version v;
    if (Erreur e = ajouterVersion(base, nom, 0, garde, A_VERIFIER, v)) return e;
    printf(_("%s added: it will play once checked.\n"), v.nom.c_str());
    return {};
}

// Plays nothing itself: it records the gauntlet in the database, where the arena finds it.
Erreur lancerGauntlet(const std::string &dossier, const std::string &candidat,
                      const std::vector<std::string> &adversaires, const Hypotheses &hypotheses) {
    Base base;
    if (Erreur e = ouvrirBase(dossier, base)) return e;
    Gauntlet g;
    if (Erreur e = creerGauntlet(base, candidat, adversaires, hypotheses, g)) return e;
    printf(langue::pluriel("Gauntlet %lld: %s against %zu version (%s); the arena plays only its "
                           "games until the verdict.\n",
                           "Gauntlet %lld: %s against %zu versions (%s); the arena plays only its "
                           "games until the verdict.\n",
                           adversaires.size()),
           (long long)g.id, candidat.c_str(), adversaires.size(),
           hypothesesEnMots(hypotheses).c_str());
    return {};
}

Erreur retirerDeLArene(const std::string &dossier, const std::string &nom) {
    Base base;
    if (Erreur e = ouvrirBase(dossier, base)) return e;
    if (Erreur e = retirerJoueur(base, nom)) return e;
    printf(_("%s withdrawn: it will play no more, its games stay.\n"), nom.c_str());
    return {};
}

// The token exists in clear only in this variable: the database keeps its SHA-256, so it cannot be
// printed later.
Erreur creerAuteurDeLArene(const std::string &dossier, const std::string &nom) {
    Base base;
    if (Erreur e = ouvrirBase(dossier, base)) return e;
    std::string jeton;
    if (Erreur e = creerAuteur(base, nom, jeton)) return e;
    printf(_("The token of %s (to give them; it will not be shown again): %s\n"), nom.c_str(),
           jeton.c_str());
    return {};
}

// The setting's key is the primary key of reglages, so a single organiser's hash exists at a time
// and the new one takes the old one's place.
Erreur nouveauJetonDeLArene(const std::string &dossier) {
    Base base;
    if (Erreur e = ouvrirBase(dossier, base)) return e;
    std::string jeton;
    if (Erreur e = nouveauJetonOrganisateur(base, jeton)) return e;
    printf(_("The organiser's new token (the old one is no longer valid): %s\n"), jeton.c_str());
    return {};
}

} // namespace arbitre
