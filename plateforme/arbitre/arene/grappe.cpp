/*
 * Plays the arena's games through Slurm, in two halves that meet in the folder lots. jouerSurSlurm
 * stays with the database: it imports recorded games, has new versions checked, and submits
 * batches of orders taken from the Guide. Each task of a batch runs jouerLot, which plays its
 * share of the orders and appends the results to a file of its own, without touching the database.
 * The next pass of jouerSurSlurm finds those files by name, so games recorded while it was stopped
 * are picked up when it starts again.
 */
#include "arene/grappe.h"

#include "arene/atelier.h"
#include "arene/depot.h"
#include "arene/importation.h"
#include "arene/notes.h"
#include "commun/fichiers.h"
#include "commun/processus.h"
#include "langue.h"
#include "registres/registre.h"
#include "series/calendrier.h"
#include "series/travailleurs.h"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <set>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace arbitre {

namespace {

constexpr const char *LOTS = "lots";

std::string fichierDuLot(long lot) {
    return std::string(LOTS) + "/lot-" + std::to_string(lot) + ".jsonl";
}

// Share 2 of 8 of batch 40 writes lots/lot-40-2-sur-8.jsonl, beside the orders in
// lots/lot-40.jsonl; the "-sur-" is what fichiersDeTranches tells them apart by. With another
// number of shares the names differ, so results of the two cuttings never mix.
std::string fichierDeTranche(long lot, int tranche, int tranches) {
    return std::string(LOTS) + "/lot-" + std::to_string(lot) + "-" + std::to_string(tranche) +
           "-sur-" + std::to_string(tranches) + ".jsonl";
}

// The script every task runs: its share of the batch, on the cores Slurm gave it.
constexpr const char *SCRIPT = R"(#!/bin/bash
# One share of a batch of the arena's games (written by arbitre arene --slurm):
#   sbatch --array=1-S lot.sbatch DOSSIER LOT [options de jeu]
#SBATCH --job-name=vaskor-arene
set -euo pipefail
dossier=$1 lot=$2
shift 2
i=$((SLURM_ARRAY_TASK_ID - SLURM_ARRAY_TASK_MIN + 1))
n=$SLURM_ARRAY_TASK_COUNT
jobs=${SLURM_CPUS_PER_TASK:-1}
exec "${ARBITRE:-arbitre}" arene "$dossier" --lot "$lot" --tranche "$i/$n" --jobs "$jobs" "$@"
)";

// Runs a command and collects its standard output (its error output goes to the referee's);
// false when it could not start or did not exit 0.
bool executer(const std::vector<std::string> &mots, std::string &sortie) {
    int tube[2];
    if (pipe2(tube, O_CLOEXEC) != 0) return false;
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    // Both ends of the pipe close on exec, but the duplicate made on descriptor 1 does not, so the
    // command keeps just its standard output.
    posix_spawn_file_actions_adddup2(&fa, tube[1], 1);
    std::vector<char *> argv;
    for (const std::string &m : mots) argv.push_back(const_cast<char *>(m.c_str()));
    argv.push_back(nullptr);
    pid_t pid;
    const int code = posix_spawnp(&pid, argv[0], &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    // The parent must drop its writing end, or the read below would never reach the end of the
    // stream.
    close(tube[1]);
    if (code != 0) {
        close(tube[0]);
        return false;
    }
    char tampon[4096];
    for (ssize_t lu; (lu = read(tube[0], tampon, sizeof tampon)) != 0;) {
        if (lu < 0 && errno == EINTR) continue;
        if (lu < 0) break;
        // Beyond the limit the output is still read but dropped, so that the command does not
        // block on a full pipe. A last block may start at 65535 bytes, which bounds sortie at
        // 69631 when it came in empty.
        if (sortie.size() < 65536) sortie.append(tampon, size_t(lu));
    }
    close(tube[0]);
    int statut = 0;
    while (waitpid(pid, &statut, 0) < 0 && errno == EINTR) {}
    return WIFEXITED(statut) && WEXITSTATUS(statut) == 0;
}

// The harvest of a task: each game appended to the share's file as it comes back.
struct Recueil : Recolte {
    Ecriture &sortie;
    bool recu(size_t, const std::string &ligne) override {
        // Written as soon as it arrives, so a task stopped midway keeps the games it finished;
        // false reports that this one could not be stored.
        if (Erreur e = ecrireLigne(sortie, ligne)) {
            avertir(e.raison);
            return false;
        }
        return true;
    }
    void refusee(size_t, const std::string &raison) override { avertir(raison); }
    void perdue(size_t i) override { avertir(langue::formater(_("game %zu lost"), i)); }
    explicit Recueil(Ecriture &sortie) : sortie(sortie) {}
};

// A task's share of a batch: the orders (and their games' numbers) it plays.
struct Part : Ouvrage {
    Atelier &atelier;
    // Filled before faireJouer and left alone while it runs: i is a position in this list, and
    // first is the game's number in the arena, which differs from i.
    std::vector<std::pair<size_t, std::string>> ordres;
    explicit Part(Atelier &atelier) : atelier(atelier) {}
    std::string jouer(size_t i, const std::string &, int interruption) override {
        return atelier.jouer(ordres[i].first, ordres[i].second, interruption);
    }
    void finir() override { atelier.finir(); }
};

// Kept in memory only: after a restart the list is empty, and earlier batches are known by their
// files alone.
struct Soumis {
    long lot;
    std::string travail; // Slurm's job id
};

// The files of the shares of every batch, relative to the arena's folder.
std::vector<std::string> fichiersDeTranches(const std::string &dossier) {
    std::vector<std::string> fichiers;
    if (DIR *d = opendir((dossier + "/" + LOTS).c_str())) {
        while (dirent *e = readdir(d)) {
            const std::string nom = e->d_name;
            // The size test comes before the subtraction, which would wrap around on a shorter
            // name.
            if (nom.find("-sur-") != std::string::npos && nom.size() > 6 &&
                nom.compare(nom.size() - 6, 6, ".jsonl") == 0)
                fichiers.push_back(std::string(LOTS) + "/" + nom);
        }
        closedir(d);
    }
    // readdir gives no particular order; sorting makes the order of import repeatable. It is by
    // text, so lot-10 comes before lot-9.
    std::sort(fichiers.begin(), fichiers.end());
    return fichiers;
}

// Whether a job still has tasks in Slurm's queue (an error of squeue counts as yes: the
// batch is asked about again later).
bool enFile(const std::string &travail) {
    std::string sortie;
    if (!executer({"squeue", "-h", "-j", travail, "-o", "%i"}, sortie)) return true;
    // -h drops the header and %i prints just the ids, so anything but blanks and newlines means a
    // task still queued or running.
    return sortie.find_first_not_of(" \n") != std::string::npos;
}

// Writes the next batch and submits it; false when there is nothing to play yet.
bool soumettre(const OptionsArene &o, Guide &guide, std::vector<Soumis> &soumis, Erreur &erreur) {
    std::string lignes;
    // Each successful choisir is followed by emptying the whole queue, so lotPaires counts
    // choices, not games, and what one choice queued stays in one batch.
    for (int k = 0; k < o.lotPaires && guide.choisir(); ++k)
        while (!guide.file.empty()) {
            const Guide::Prevue &p = guide.file.front();
            lignes +=
                nlohmann::json{{"numero", p.numero}, {"ordre", nlohmann::json::parse(p.ordre)}}
                    .dump() +
                "\n";
            guide.file.pop_front();
        }
    if (lignes.empty()) return false;
    const long lot = long(guide.prendreNumeros(0)); // the game numbers tell the batches apart
    // The result is not looked at, since the folder normally exists already; a real failure shows
    // in the write that follows.
    mkdir((o.dossier + "/" + LOTS).c_str(), 0755);
    // The orders and the script must be in place before sbatch runs, because a task may start at
    // once.
    if ((erreur = remplacerFichier(o.dossier + "/" + fichierDuLot(lot), lignes))) return false;
    const std::string script = o.dossier + "/" + LOTS + "/lot.sbatch";
    if ((erreur = remplacerFichier(script, SCRIPT))) return false;
    std::vector<std::string> mots = {"sbatch", "--parsable",
                                     "--array=1-" + std::to_string(o.tranches),
                                     "--export=ALL,ARBITRE=" + cheminDuProgramme()};
    // The order of the words matters: sbatch takes the options before the script as its own and
    // passes what follows to the script, which expects the folder, the batch, then the playing
    // options.
    mots.insert(mots.end(), o.sbatch.begin(), o.sbatch.end());
    mots.insert(mots.end(), {script, o.dossier, std::to_string(lot)});
    mots.insert(mots.end(), o.mots.begin(), o.mots.end());
    std::string sortie;
    if (!executer(mots, sortie)) {
        erreur =
            echec(langue::formater(_("sbatch refused the batch %ld: %s"), lot, sortie.c_str()));
        return false;
    }
    // --parsable prints the job id, followed by a semicolon and the cluster's name when there is
    // one: "1234;nom" gives 1234, the form squeue is asked with.
    const std::string travail = sortie.substr(0, sortie.find_first_of(";\n"));
    soumis.push_back({lot, travail});
    printf(_("Batch %ld submitted to Slurm: job %s, %d slices.\n"), lot, travail.c_str(),
           o.tranches);
    fflush(stdout);
    return true;
}

} // namespace

Erreur jouerLot(const OptionsArene &o) {
    const std::string lot = o.dossier + "/" + fichierDuLot(o.lot);
    std::vector<std::string> lignes;
    if (Erreur e = lireLignes(lot, lignes)) return e;
    const std::string chemin =
        o.dossier + "/" + fichierDeTranche(o.lot, o.jeu.tranche, o.jeu.tranches);
    Ecriture sortie;
    // The share's file is taken first, then its end repaired, then its games read: reading before
    // the repair could meet a line cut short by a stopped task.
    if (Erreur e = verrouiller(chemin, sortie)) return e;
    long coupes = 0;
    if (Erreur e = reparerFin(chemin, coupes)) return e;
    // A task run again plays only the games its file lacks: each game's seed comes from its
    // number.
    std::vector<Partie> faites;
    if (Erreur e = lireParties(chemin, faites)) return e;
    std::set<uint64_t> graines;
    for (const Partie &p : faites) graines.insert(p.graine);
    Suite suite;
    if (!o.jeu.fichierOuvertures.empty())
        if (Erreur e = lireSuite(o.jeu.fichierOuvertures, suite)) return echecUsage(e.raison);
    Atelier atelier(o.jeu, suite);
    atelier.places.journauxDesJoueurs = journauxDe(o.dossier);
    Part part(atelier);
    for (size_t k = 0; k < lignes.size(); ++k) {
        if (int(k % size_t(o.jeu.tranches)) != o.jeu.tranche - 1) continue;
        const auto j = nlohmann::json::parse(lignes[k], nullptr, false);
        if (!j.is_object() || !j.contains("numero") || !j.contains("ordre"))
            return echec(langue::formater(_("%s, line %zu: unreadable order"), lot.c_str(), k + 1));
        const size_t numero = j["numero"].get<size_t>();
        // The remainder keeps the number within an int: 3000000007 becomes 7. The seed also
        // depends on o.jeu.graine, so a rerun needs the same one to recognise the games already
        // played.
        if (graines.count(graineDePartie(o.jeu.graine, int(numero % 1000000000)))) continue;
        part.ordres.emplace_back(numero, j["ordre"].dump());
    }
    // Comes before faireJouer starts any game, and faucherOrphelins comes ahead of the returns
    // below, so the cleanup also happens after an error or an interruption.
    devenirFaucheur();
    Recueil recueil(sortie);
    const Distribution bilan = faireJouer(part.ordres.size(), o.jeu.jobs, part, recueil);
    faucherOrphelins();
    if (bilan.erreur) return bilan.erreur;
    if (bilan.interrompu) return interruption(signalRecu());
    // Recueil has already warned of the games refused or lost, hence a failure that adds no
    // message.
    return bilan.echecs ? echecDejaDit() : Erreur{};
}

Erreur jouerSurSlurm(const OptionsArene &o, Base &base, Guide &guide) {
    std::vector<Soumis> soumis;
    const int signal = descripteurInterruption();
    for (bool fin = false; !fin;) {
        // What the shares recorded since the last look.
        for (const std::string &f : fichiersDeTranches(o.dossier)) {
            int n = 0;
            if (Erreur e = importerParties(base, o.dossier, f, n)) avertir(e.raison);
            guide.recues += n;
            guide.aRefaire = guide.aRefaire || n > 0;
        }
        // New versions are checked here, one at a time, before they are sent anywhere.
        for (const Version &v : guide.aVerifier) {
            std::string message;
            const std::string etat =
                verifierDepot(v.config, o.jeu.limites, o.jeu.bacASable, message);
            if (Erreur e = marquerVersion(base, v.id, etat, message)) avertir(e.raison);
        }
        guide.veiller();
        std::erase_if(soumis, [](const Soumis &s) { return !enFile(s.travail); });
        // A partiesMax of 0 sets no limit. Once it is reached no batch is added, but the loop goes
        // on until those submitted leave the queue, so the total may exceed it.
        const bool assez = o.partiesMax && guide.recues >= o.partiesMax;
        if (assez && soumis.empty()) break;
        Erreur erreur;
        // At most two batches are out at a time, so one can wait in the queue while the other
        // plays. soumettre returning false ends the loop, and erreur then tells a failure from a
        // lack of games.
        while (!assez && soumis.size() < 2 && soumettre(o, guide, soumis, erreur)) {}
        if (erreur) return erreur;
        pollfd attente{signal, POLLIN, 0};
        // Serves as both the pause between passes and the wait for an interruption: a signal ends
        // the loop at once, while a timeout or a failed poll leads to another pass.
        if (poll(&attente, 1, 1000) > 0) fin = true;
    }
    // Nothing here cancels the jobs on the way out, which the message tells the user.
    if (int(signalRecu()))
        printf("%s", _("The batches submitted go on in Slurm: their games will be imported at the "
                       "next start.\n"));
    return {};
}

} // namespace arbitre
