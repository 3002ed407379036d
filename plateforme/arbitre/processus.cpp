/*
 * Starts child programs over Unix socket pairs and sees them through to the collection of their
 * exit status. The path found by trouverProgramme goes to lancer, which fills a Processus; arreter
 * later closes its socket, waits, kills if it must and stores the status that decrireFin puts into
 * words. faucherDescendants finds orphaned grandchildren only if devenirFaucheur was called before
 * they lost their parent. Separately, the signal handler shares tubeSignal and signalArrive with
 * the functions that expose or renew them.
 */
#include "processus.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>
#include <vector>

namespace arbitre {

namespace {

// readlink writes no terminating zero, hence the byte kept free for it. "/opt/jeu/arbitre" gives
// "/opt/jeu".
std::string dossierDuProgramme() {
    char chemin[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", chemin, sizeof chemin - 1);
    if (n <= 0) return ".";
    chemin[n] = 0;
    std::string s(chemin);
    return s.substr(0, s.rfind('/'));
}

// The regular-file test matters because a folder with search permission also passes access with
// X_OK.
bool executable(const std::string &chemin) {
    struct stat s;
    return stat(chemin.c_str(), &s) == 0 && S_ISREG(s.st_mode) && access(chemin.c_str(), X_OK) == 0;
}

// The signal pipe: written by the handler, watched by every wait of the referee.
int tubeSignal[2] = {-1, -1};
volatile sig_atomic_t signalArrive = 0;

// The write may change errno under the code that was interrupted, so it is saved and put back. A
// write refused by a full pipe loses nothing, as the pipe is then readable already.
void surSignal(int numero) {
    signalArrive = numero;
    const int e = errno;
    const char octet = 1;
    [[maybe_unused]] ssize_t n = write(tubeSignal[1], &octet, 1);
    errno = e;
}

} // namespace

std::string trouverProgramme(const std::string &nom, std::string &erreur) {
    if (nom.empty()) {
        erreur = "nom de joueur vide";
        return "";
    }
    const std::string chemin =
        nom.find('/') != std::string::npos ? nom : dossierDuProgramme() + "/" + nom;
    if (!executable(chemin)) {
        erreur = "joueur introuvable : " + nom + " (" + chemin + " n'est pas un programme)";
        return "";
    }
    return chemin;
}

bool lancer(const std::string &programme, int entree, int sortie, int erreurs, Processus &p,
            std::string &erreur) {
    int paire[2];
    // Close-on-exec keeps both ends out of other programs started later; a copy held there would
    // delay end-of-file on this socket.
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, paire) != 0) {
        erreur = std::string("socketpair : ") + strerror(errno);
        return false;
    }
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid < 0) {
        erreur = std::string("fork : ") + strerror(errno);
        close(paire[0]);
        close(paire[1]);
        return false;
    }
    if (pid == 0) {
        // In the child: only async-signal-safe calls until exec.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        // If the parent died before prctl took effect, no death signal will come; a changed parent
        // pid reveals that case.
        if (getppid() != parent) _exit(127);
        // exec resets handled signals to their default but leaves ignored ones ignored, so the
        // defaults are set by hand.
        signal(SIGINT, SIG_DFL);
        signal(SIGTERM, SIG_DFL);
        signal(SIGPIPE, SIG_DFL);
        if (entree >= 0) dup2(entree, 0);
        if (sortie >= 0) dup2(sortie, 1);
        if (erreurs >= 0) dup2(erreurs, 2);
        dup2(paire[1], 3); // dup2 clears close-on-exec on the copy
        // When the socket already is descriptor 3, dup2 does nothing and close-on-exec stays set;
        // it has to be cleared here or exec would close the socket.
        if (paire[1] == 3) fcntl(3, F_SETFD, 0);
        const char *argv[] = {programme.c_str(), "--arbitre-fd", "3", nullptr};
        execv(programme.c_str(), const_cast<char *const *>(argv));
        // A failed exec shows only as exit code 127, since lancer has already returned true in the
        // parent.
        _exit(127);
    }
    // With the parent's copy of the child's end closed, reading p.fd reaches end-of-file once the
    // child's side is gone.
    close(paire[1]);
    p = Processus{};
    p.pid = pid;
    p.fd = paire[0];
    return true;
}

// Closing the socket first gives a child that reads it an end-of-file, and so a chance to leave by
// itself within the delay. A second call returns early because termine is set.
void arreter(Processus &p, int delaiMs) {
    if (p.fd >= 0) {
        close(p.fd);
        p.fd = -1;
    }
    if (p.pid < 0 || p.termine) return;
    // Waits for the end itself rather than polling for it: a pidfd becomes readable when the
    // process ends.
    if (delaiMs > 0) {
        const int pidfd = int(syscall(SYS_pidfd_open, p.pid, 0));
        if (pidfd >= 0) {
            pollfd f{pidfd, POLLIN, 0};
            while (poll(&f, 1, delaiMs) < 0 && errno == EINTR) {}
            close(pidfd);
        } else {
            // Without a pidfd, waitpid is tried every 2 ms until the deadline. This loop may
            // itself reap the child and fill p.statut.
            const auto fin = std::chrono::steady_clock::now() + std::chrono::milliseconds(delaiMs);
            while (waitpid(p.pid, &p.statut, WNOHANG) == 0 &&
                   std::chrono::steady_clock::now() < fin)
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    pid_t r;
    // If the fallback loop already reaped the child, this call fails with ECHILD, r is -1, and the
    // status stored earlier stands without any kill.
    while ((r = waitpid(p.pid, &p.statut, WNOHANG)) < 0 && errno == EINTR) {}
    if (r == 0) {
        // The pid cannot have been reused, because the child has not been reaped yet.
        kill(p.pid, SIGKILL);
        p.tue = true;
        while (waitpid(p.pid, &p.statut, 0) < 0 && errno == EINTR) {}
    }
    p.termine = true;
}

std::string decrireFin(const Processus &p) {
    if (!p.termine) return "toujours en cours";
    if (WIFSIGNALED(p.statut)) {
        const int s = WTERMSIG(p.statut);
        const char *nom = strsignal(s);
        return "tué par le signal " + std::to_string(s) +
               (nom ? std::string(" (") + nom + ")" : "");
    }
    if (WIFEXITED(p.statut)) return "terminé avec le code " + std::to_string(WEXITSTATUS(p.statut));
    return "fin inconnue";
}

void devenirFaucheur() {
    prctl(PR_SET_CHILD_SUBREAPER, 1);
}

// Killing a process hands its own children to this one, so each round may uncover a new
// generation; 50 rounds bound the search. The waitpid on -1 takes any child, including one started
// by lancer, whose status arreter could then no longer read: stop those first.
void faucherDescendants() {
    const pid_t moi = getpid();
    for (int tour = 0; tour < 50; ++tour) {
        // As the reaper of its descendants, the referee has children left only when something
        // outlived its parent: reap those that ended, and look further only when some live on.
        pid_t r;
        while ((r = waitpid(-1, nullptr, WNOHANG)) > 0) {}
        if (r < 0) return; // no child at all
        std::vector<pid_t> enfants;
        if (DIR *d = opendir("/proc")) {
            while (dirent *e = readdir(d)) {
                char *fin;
                const long pid = strtol(e->d_name, &fin, 10);
                // Keeps only the entries of /proc whose whole name is a positive number, which are
                // the processes.
                if (*fin || pid <= 0) continue;
                char chemin[64], texte[512];
                snprintf(chemin, sizeof chemin, "/proc/%ld/stat", pid);
                const int fd = open(chemin, O_RDONLY | O_CLOEXEC);
                if (fd < 0) continue;
                const ssize_t n = read(fd, texte, sizeof texte - 1);
                close(fd);
                if (n <= 0) continue;
                texte[n] = 0;
                // The parent follows the command name, which is in parentheses and may hold any
                // character: read after the last ')'.
                const char *p = strrchr(texte, ')');
                // For "42 (a) b) S 17 ...", reading resumes after the second ')' and gives state S
                // and parent 17.
                char etat;
                int parent;
                if (p && sscanf(p + 1, " %c %d", &etat, &parent) == 2 && parent == moi)
                    enfants.push_back(pid_t(pid));
            }
            closedir(d);
        }
        if (enfants.empty()) return;
        for (pid_t e : enfants) kill(e, SIGKILL);
        for (pid_t e : enfants)
            while (waitpid(e, nullptr, 0) < 0 && errno == EINTR) {}
    }
}

// The pipe exists before the handlers are installed, so the handler has somewhere to write. Being
// non-blocking, it cannot stall the handler.
int descripteurInterruption() {
    if (tubeSignal[0] < 0) {
        if (pipe2(tubeSignal, O_CLOEXEC | O_NONBLOCK) != 0) return -1;
        struct sigaction sa {};
        sa.sa_handler = surSignal;
        sigemptyset(&sa.sa_mask);
        sigaction(SIGINT, &sa, nullptr);
        sigaction(SIGTERM, &sa, nullptr);
    }
    return tubeSignal[0];
}

// After a fork both processes share one pipe, and a signal to the worker would wake the parent
// too. Closing affects only the worker's copies; signalArrive is cleared so that a signal noted
// before the fork is not taken for the worker's.
void reprendreInterruption() {
    if (tubeSignal[0] >= 0) {
        close(tubeSignal[0]);
        close(tubeSignal[1]);
        tubeSignal[0] = tubeSignal[1] = -1;
    }
    signalArrive = 0;
    descripteurInterruption();
}

int signalRecu() {
    return signalArrive;
}

} // namespace arbitre
