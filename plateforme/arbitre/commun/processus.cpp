#include "commun/processus.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

namespace arbitre {

std::string cheminDuProgramme() {
    char chemin[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", chemin, sizeof chemin - 1);
    if (n <= 0) return "";
    chemin[n] = 0;
    return chemin;
}

std::string dossierDuProgramme() {
    const std::string chemin = cheminDuProgramme();
    if (chemin.empty()) return ".";
    return chemin.substr(0, chemin.rfind('/'));
}

namespace {

// The signal pipe: written by the handler, watched by every wait of the referee.
int tubeSignal[2] = {-1, -1};
volatile sig_atomic_t signalArrive = 0;

void surSignal(int numero) {
    signalArrive = numero;
    const int e = errno;
    const char octet = 1;
    [[maybe_unused]] ssize_t n = write(tubeSignal[1], &octet, 1);
    errno = e;
}

} // namespace

bool terminalEnCouleurs(int fd) {
    const char *terme = getenv("TERM");
    return isatty(fd) && getenv("NO_COLOR") == nullptr && terme && *terme &&
           strcmp(terme, "dumb") != 0;
}

void devenirFaucheur() {
    prctl(PR_SET_CHILD_SUBREAPER, 1);
}

namespace {

// The referee's children: read from the one file where the kernel lists them, or else found
// among every process.
std::vector<pid_t> enfants() {
    std::vector<pid_t> r;
    char chemin[64], texte[4096];
    snprintf(chemin, sizeof chemin, "/proc/self/task/%d/children", int(getpid()));
    if (FILE *f = fopen(chemin, "re")) {
        int pid;
        while (fscanf(f, "%d", &pid) == 1) r.push_back(pid);
        fclose(f);
        return r;
    }
    const pid_t moi = getpid();
    if (DIR *d = opendir("/proc")) {
        while (dirent *e = readdir(d)) {
            char *fin;
            const long pid = strtol(e->d_name, &fin, 10);
            if (*fin || pid <= 0) continue;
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
            char etat;
            int parent;
            if (p && sscanf(p + 1, " %c %d", &etat, &parent) == 2 && parent == moi)
                r.push_back(pid_t(pid));
        }
        closedir(d);
    }
    return r;
}

} // namespace

void faucherOrphelins(const std::vector<pid_t> &connus) {
    // As the reaper of its descendants, the referee's children are the ones it started and
    // those that outlived their parent: the latter are killed and reaped, by their pid only, so
    // that no status of a known child is lost.
    for (int tour = 0; tour < 50; ++tour) {
        std::vector<pid_t> orphelins = enfants();
        std::erase_if(orphelins, [&](pid_t p) {
            return std::find(connus.begin(), connus.end(), p) != connus.end();
        });
        if (orphelins.empty()) return;
        for (pid_t e : orphelins) kill(e, SIGKILL);
        for (pid_t e : orphelins)
            while (waitpid(e, nullptr, 0) < 0 && errno == EINTR) {}
    }
}

int descripteurInterruption() {
    if (tubeSignal[0] < 0) {
        if (pipe2(tubeSignal, O_CLOEXEC | O_NONBLOCK) != 0) return -1;
        struct sigaction sa {};
        sa.sa_handler = surSignal;
        sigemptyset(&sa.sa_mask);
        sigaction(SIGINT, &sa, nullptr);
        sigaction(SIGTERM, &sa, nullptr);
        sigaction(SIGHUP, &sa, nullptr);
    }
    return tubeSignal[0];
}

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
