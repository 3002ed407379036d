// Starting a local program: in its sandbox or with resource limits alone, its connection on
// descriptor 3, its standard input /dev/null (or the referee's, for a person who types to it), its
// output through pipes the referee relays.
#include "sieges/siege.h"

#include "commun/processus.h"
#include "langue.h"
#include "sieges/bac_a_sable.h"
#include "sieges/variables.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace arbitre {

namespace {

int pidfdOuvrir(pid_t pid) {
    return int(syscall(SYS_pidfd_open, pid, 0));
}

// The argv or envp of the strings, for exec.
std::vector<char *> pointeurs(std::vector<std::string> &mots) {
    std::vector<char *> p;
    for (std::string &m : mots) p.push_back(m.data());
    p.push_back(nullptr);
    return p;
}

} // namespace

bool bacASableDisponible() {
    // Tried once with the very options a player gets: a kernel without user namespaces, or a
    // bubblewrap that cannot start here, is found before any game.
    static const bool disponible = [] {
        const std::string bwrap = programmeBwrap();
        std::string pourquoi;
        if (bwrap.empty()) {
            const char *choix = getenv("VASKOR_BWRAP");
            pourquoi =
                langue::formater(_("bubblewrap not found: %s"), choix && *choix ? choix : "bwrap");
        } else {
            Lancement essai;
            essai.programme = "/bin/true";
            CommandeBac commande;
            if (const Erreur e = commandeBac(bwrap, "/bin/true", essai, false, commande))
                pourquoi = e.raison;
            std::vector<std::string> &args = commande.arguments;
            args.resize(size_t(std::find(args.begin(), args.end(), "--") - args.begin()));
            args.insert(args.end(), {"--", "/bin/true"});
            std::vector<std::string> env = environnementDeBwrap();
            const std::vector<char *> argv = pointeurs(args), envp = pointeurs(env);
            const pid_t pid = pourquoi.empty() ? fork() : -1;
            if (pid == 0) {
                const int nulle = open("/dev/null", O_RDWR);
                dup2(nulle, 0);
                dup2(nulle, 1);
                dup2(nulle, 2);
                for (const int fd : commande.descripteurs) fcntl(fd, F_SETFD, 0);
                execve(argv[0], argv.data(), envp.data());
                _exit(127);
            }
            fermer(commande);
            int statut = -1;
            while (pid > 0 && waitpid(pid, &statut, 0) < 0 && errno == EINTR) {}
            if (pourquoi.empty() && (pid < 0 || !WIFEXITED(statut) || WEXITSTATUS(statut) != 0))
                pourquoi = langue::formater(_("%s does not start here"), bwrap.c_str());
        }
        if (pourquoi.empty()) return true;
        avertir(langue::formater(_("sandbox unavailable (%s): the players run without one, with "
                                   "resource limits alone"),
                                 pourquoi.c_str()));
        return false;
    }();
    return disponible;
}

Erreur lancer(const Lancement &lancement, Siege &siege) {
    siege = Siege{};
    siege.lancement = lancement;
    const bool bac = lancement.bacASable && bacASableDisponible();
    std::vector<std::string> args, environnement;
    CommandeBac commande;
    if (bac) {
        // Its memory, tmpfs included, is bounded by a group of its own where the machine allows.
        const Limites &m = lancement.limites;
        const bool groupe =
            groupesDisponibles() && !creerGroupe(m.memoireMio, m.processus, siege.groupe);
        if (const Erreur e =
                commandeBac(programmeBwrap(), cheminDuProgramme(), lancement, groupe, commande)) {
            supprimerGroupe(siege.groupe);
            return e;
        }
        args = commande.arguments;
        environnement = environnementDeBwrap();
    } else {
        // Its environment: the referee's, with its own variables in place of the referee's of
        // the same name. In a sanitizer build, the sanitizer's runtime enforces the memory
        // limit, told through its options (the sandbox's first process does the same inside).
        args = commandeDuJoueur(lancement);
        for (char **e = environ; *e; ++e) environnement.push_back(*e);
        for (const auto &[nom, valeur] : variablesDuJoueur(lancement, true)) {
            std::erase_if(environnement, [&](const std::string &e) {
                return e.size() > nom.size() && e[nom.size()] == '=' &&
                       e.compare(0, nom.size(), nom) == 0;
            });
            environnement.push_back(nom + "=" + valeur);
        }
#if defined(__SANITIZE_ADDRESS__)
        const char *options = getenv("ASAN_OPTIONS");
        std::erase_if(environnement,
                      [](const std::string &e) { return e.rfind("ASAN_OPTIONS=", 0) == 0; });
        environnement.push_back(
            std::string("ASAN_OPTIONS=") + (options ? options : "") +
            ":hard_rss_limit_mb=" + std::to_string(lancement.limites.memoireMio));
#endif
    }
    const std::vector<char *> argv = pointeurs(args), envp = pointeurs(environnement);
    // Only a person types to a program (humain); any other reads nothing.
    const int entree = lancement.clavier ? STDIN_FILENO : open("/dev/null", O_RDONLY | O_CLOEXEC);
    const auto abandonner = [&](const std::string &quoi, int erreur,
                                std::initializer_list<int> fds) {
        for (int fd : fds)
            if (fd >= 0) close(fd);
        if (entree != STDIN_FILENO && entree >= 0) close(entree);
        fermer(commande);
        supprimerGroupe(siege.groupe);
        return echec(langue::formater(_("%s: %s"), quoi.c_str(), strerror(erreur)));
    };
    if (entree < 0) return abandonner("/dev/null", errno, {});

    // Output to nowhere goes straight to /dev/null, but for the end of its error output, which
    // its forfeit may show; to a log, both outputs share one pipe so that the log keeps their
    // order; on a terminal, each has its own.
    int paire[2], tube[2] = {-1, -1}, tubeErreurs[2] = {-1, -1};
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, paire) != 0)
        return abandonner("socketpair", errno, {});
    const int nulle =
        lancement.destination == VERS_NULLE_PART ? open("/dev/null", O_WRONLY | O_CLOEXEC) : -1;
    if ((nulle < 0 && pipe2(tube, O_CLOEXEC) != 0) ||
        (lancement.destination < 0 && pipe2(tubeErreurs, O_CLOEXEC) != 0))
        return abandonner(
            "pipe", errno,
            {paire[0], paire[1], tube[0], tube[1], tubeErreurs[0], tubeErreurs[1], nulle});
    const int sortieEnfant = nulle >= 0 ? nulle : tube[1];
    const int erreursEnfant = tubeErreurs[1] >= 0 ? tubeErreurs[1] : sortieEnfant;
    const Limites &m = lancement.limites;
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid == 0) {
        // In the child: only async-signal-safe calls until exec. It dies with its parent; but
        // bubblewrap is left to arm that itself, once it has started the sandbox's first process:
        // killed before, it would leave that process waiting forever for the go-ahead. A sandbox
        // that starts after its referee is gone ends there on its own.
        if (!bac) prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent) _exit(127);
        sigset_t tous;
        sigemptyset(&tous);
        sigprocmask(SIG_SETMASK, &tous, nullptr);
        signal(SIGINT, SIG_DFL);
        signal(SIGTERM, SIG_DFL);
        signal(SIGPIPE, SIG_DFL);
        dup2(entree, 0);
        dup2(sortieEnfant, 1);
        dup2(erreursEnfant, 2);
        dup2(paire[1], FD_ARBITRE); // dup2 clears close-on-exec on the copy
        if (paire[1] == FD_ARBITRE) fcntl(FD_ARBITRE, F_SETFD, 0);
        // The sandbox joins its groups, and bubblewrap reads what it is given to set it up.
        if (!rejoindre(siege.groupe)) _exit(126);
        for (const int fd : commande.descripteurs) fcntl(fd, F_SETFD, 0);
        // Without the sandbox, the limits are the program's own; the number of processes is
        // left out, as it would count every process of the user.
        if (!bac) poserLimites(m.memoireMio, 0, m.fichierMio, m.processeurSecondes);
        // Outside the sandbox, it starts in its own folder when it has one (inside, bubblewrap
        // takes it there).
        if (!bac && !lancement.dossier.empty() && chdir(lancement.dossier.c_str()) != 0) _exit(127);
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    if (pid < 0)
        return abandonner(
            "fork", errno,
            {paire[0], paire[1], tube[0], tube[1], tubeErreurs[0], tubeErreurs[1], nulle});
    for (int fd : {paire[1], tube[1], tubeErreurs[1], nulle})
        if (fd >= 0) close(fd);
    if (entree != STDIN_FILENO) close(entree);
    fermer(commande);
    fermerEntrees(siege.groupe);
    // On a terminal, what it writes is shown with its control characters escaped.
    siege.echapper[0] = lancement.destination == VERS_L_ARBITRE && isatty(STDOUT_FILENO);
    siege.echapper[1] = lancement.destination == VERS_L_ARBITRE && isatty(STDERR_FILENO);
    siege.pid = pid;
    siege.pidfd = pidfdOuvrir(pid);
    siege.fd = paire[0];
    siege.sortie = tube[0];
    siege.erreurs = tubeErreurs[0];
    return {};
}

} // namespace arbitre
