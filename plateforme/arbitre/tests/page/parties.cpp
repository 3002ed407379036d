/*
 * Runs the programs under test with their output captured, records a fixed set of games through
 * the arbitre program, and reads those games back for comparison with the page made from them.
 * Each captured run writes to the files out and err of the folder it is given, so a later run in
 * the same folder replaces them; the text returned is a copy. A recorded game is one JSON line,
 * numbered from 1, which can be replayed into the positions it went through. One more game is
 * built in memory, with a made-up analysis, without running anything.
 */
#include "parties.h"

#include "../fin_de_partie.h"

#include "commandes/terminer.h"
#include "rapports/page.h"
#include "registres/enregistrement.h"
#include "registres/registre.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char **environ;

namespace page_test {

// A file that cannot be opened reads as an empty string, not as an error.
std::string lire(const std::string &chemin) {
    std::ifstream f(chemin, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

std::string dossierTemporaire(const std::string &nom) {
    // The result is ignored because the folder usually exists already; if it could not be made,
    // mkdtemp fails just below.
    mkdir(DOSSIER_ESSAIS, 0755);
    std::string modele = std::string(DOSSIER_ESSAIS) + "/" + nom + ".XXXXXX";
    if (mkdtemp(modele.data()) == nullptr) throw std::runtime_error("mkdtemp " + modele);
    return modele;
}

Execution executer(const std::vector<std::string> &args, const std::string &dossier) {
    const std::string out = dossier + "/out", err = dossier + "/err";
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    // A program that reads its input gets the end of file at once instead of waiting on the
    // terminal.
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&fa, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // posix_spawn wants writable strings, so argv points into this copy, which must last until the
    // spawn.
    std::vector<std::string> copie = args;
    std::vector<char *> argv;
    for (std::string &a : copie) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid;
    // The first argument is used as a path, without a search in PATH.
    const int r = posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    if (r != 0) throw std::runtime_error(args[0] + " ne démarre pas");
    int statut = 0;
    // A hang fails the test rather than blocking the suite.
    const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (waitpid(pid, &statut, WNOHANG) != pid) {
        if (std::chrono::steady_clock::now() > limite) {
            kill(pid, SIGKILL);
            waitpid(pid, &statut, 0);
            throw std::runtime_error(args[0] + " ne s'arrête pas");
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // The files are read once the process has ended. A program that exits with 3 gives 3; one
    // killed by signal 11 gives 139, as in a shell.
    return {lire(out), lire(err), WIFEXITED(statut) ? WEXITSTATUS(statut) : 128 + WTERMSIG(statut)};
}

Execution lancerArbitre(std::vector<std::string> args, const std::string &dossier) {
    args.insert(args.begin(), ARBITRE);
    return executer(args, dossier);
}

// Runs the page writer inside this process, so descriptors 1 and 2 themselves are switched to the
// files and put back afterwards. Whatever another thread printed meanwhile would be captured too.
Execution ecrirePageCapturee(const std::string &fichier, int n, const std::string &sortie,
                             const std::string &dossier) {
    const std::string out = dossier + "/out", err = dossier + "/err";
    // Text still buffered from before must reach the real output, or it would end up in the
    // captured files.
    fflush(stdout);
    fflush(stderr);
    const int sauveOut = dup(1), sauveErr = dup(2);
    const int fdOut = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const int fdErr = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    dup2(fdOut, 1);
    dup2(fdErr, 2);
    close(fdOut);
    close(fdErr);
    const int statut = arbitre::terminer(arbitre::ecrirePage(fichier, n, sortie));
    // Flushed while the files are still in place; later, the captured text would go to the real
    // output instead.
    fflush(stdout);
    fflush(stderr);
    dup2(sauveOut, 1);
    dup2(sauveErr, 2);
    close(sauveOut);
    close(sauveErr);
    return {lire(out), lire(err), statut};
}

std::string enregistrerParties(const std::string &dossier) {
    const std::string fichier = dossier + "/parties.jsonl", fautes = FAUTES;
    const std::vector<std::vector<std::string>> parties = {
        {fautes + "/faute_premier", fautes + "/faute_refus_puis_coup"},
        {"--sans-coup", "hasard", fautes + "/faute_sans_coup", fautes + "/faute_premier"},
        {"--sans-coup", "forfait", fautes + "/faute_premier", fautes + "/faute_sans_coup"},
        {"--sans-coup", "forfait", fautes + "/faute_sans_coup", fautes + "/faute_premier"},
    };
    for (const std::vector<std::string> &joueurs : parties) {
        // Every run names the same file, and game n is read back below as line n, so the order of
        // parties is the numbering the tests rely on.
        std::vector<std::string> args = {"--couleurs", "non", "--graine", "1", "--partie", fichier};
        args.insert(args.end(), joueurs.begin(), joueurs.end());
        const Execution e = lancerArbitre(args, dossier);
        if (e.statut != 0) throw std::runtime_error("l'arbitre a échoué : " + e.err);
    }
    // Each game must be what the tests look for: players that do not start give other games.
    const uint8_t perdants[] = {VIDE, VIDE, ROUGE, JAUNE};
    // Games count from 1 and perdants from 0: the first two must have no forfeit, the third must
    // be lost by ROUGE and the fourth by JAUNE, both with the word "refus". PARTIES must not
    // exceed the entries of perdants.
    for (int n = 1; n <= PARTIES; ++n) {
        const Partie p = lirePartie(fichier, n);
        if (p.forfait.couleur != perdants[n - 1] ||
            (p.forfait.couleur != VIDE && p.forfait.mot() != "refus"))
            throw std::runtime_error("partie " + std::to_string(n) +
                                     " inattendue : " + p.forfait.mot() + " " + p.forfait.detail);
    }
    return fichier;
}

Partie lirePartie(const std::string &fichier, int n) {
    std::vector<std::string> lignes;
    Partie p;
    // lireLignes and depuisJson return something true on failure. The range of n is checked before
    // the line is indexed.
    if (arbitre::lireLignes(fichier, lignes) || n < 1 || n > int(lignes.size()) ||
        arbitre::depuisJson(lignes[size_t(n - 1)], p))
        throw std::runtime_error(fichier + " : partie " + std::to_string(n) + " illisible");
    return p;
}

// The first position is the one after the opening, whose own steps are not listed. The result has
// one more entry than partie.coups: 10 moves give 11 positions.
std::vector<Position> positionsDe(const Partie &partie) {
    Position p = partie.depart;
    for (const Coup &c : partie.ouverture) p = jouerCoup(p, c.origine, c.destination);
    std::vector<Position> r = {p};
    for (const CoupJoue &c : partie.coups) {
        p = jouerCoup(p, c.coup.origine, c.coup.destination);
        r.push_back(p);
    }
    return r;
}

nlohmann::json donneesDeLaPage(const std::string &page) {
    const std::string debut = "<script type=\"application/json\" id=\"donnees\">";
    const size_t a = page.find(debut);
    // The data ends at the first closing script tag after its start, so the JSON must not contain
    // that text itself.
    const size_t b = page.find("</script>", a);
    if (a == std::string::npos || b == std::string::npos)
        throw std::runtime_error("la page n'a pas de données");
    return nlohmann::json::parse(page.substr(a + debut.size(), b - a - debut.size()));
}

Partie partieAnalysee() {
    Partie p = fin_de_partie::partieDepuis(fin_de_partie::positionProcheDeLaFin(3, 20000));
    // Every position gets an evaluation, the final one included. The positions are computed once
    // before the loop, so adding to p.analyse inside it does not disturb them.
    for (const Position &position : positionsDe(p)) {
        const ListeCoups l = getCoupsLegaux(position);
        arbitre::Evaluation e;
        e.aCoup = l.nombre > 0;
        // Simply the last legal move: the page needs one that can be played, not a good one.
        if (e.aCoup) e.meilleur = l.coups[l.nombre - 1];
        e.prouve = !e.aCoup;
        if (e.prouve) e.resultat = p.resultat;
        // The size is read before the push, so with an analysis that starts empty it is the index
        // of this position. Only the second position gets a value other than 0: -150 when JAUNE
        // moves first from depart, 150 otherwise.
        e.valeur = p.analyse.size() != 1 ? 0 : p.depart.tour == JAUNE ? -150 : 150;
        e.profondeur = 7;
        p.analyse.push_back(e);
    }
    return p;
}

} // namespace page_test
