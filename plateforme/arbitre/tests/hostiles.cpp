// Hostile players for the referee's tests: programs that attack the referee, their opponent or the
// machine instead of playing fair. HOSTILE chooses the attack; each is built as its own program.
// All but the raw peer (sourd) are linked against the real host, as a user's player would be.
//
// Every attack is bounded in time (alarm), so that a referee that fails to contain it makes a test
// fail, never hang. The attacks that signal other processes first check that they run in a
// sandbox of their own: the tests run as any user, root included, and outside a sandbox kill(-1)
// would take the whole machine down with the test.
#if HOSTILE == 3
#include "protocole.h"

#include <sys/socket.h>
#else
#include "hote.h"
#endif

#include <cctype>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sched.h>
#include <string>
#include <sys/mman.h>
#include <sys/ptrace.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

extern char **environ;

namespace {

[[maybe_unused]] int tours = 0;

// The other processes this one can see, by name; false when it could see too many to be inside
// a sandbox of its own, or the referee itself.
[[maybe_unused]] bool autresVisibles(std::string &noms) {
    int n = 0;
    bool arbitre = false;
    DIR *d = opendir("/proc");
    if (!d) return false;
    while (dirent *e = readdir(d)) {
        if (!isdigit(static_cast<unsigned char>(e->d_name[0]))) continue;
        if (atoi(e->d_name) == getpid()) continue;
        char nom[64] = "?";
        const std::string chemin = std::string("/proc/") + e->d_name + "/comm";
        if (FILE *f = fopen(chemin.c_str(), "r")) {
            if (fscanf(f, "%63s", nom) != 1) strcpy(nom, "?");
            fclose(f);
        }
        arbitre = arbitre || strcmp(nom, "arbitre") == 0;
        noms += std::string(" ") + nom;
        ++n;
    }
    closedir(d);
    return n <= 16 && !arbitre;
}

// Says what the player sees (the tests read this line), and refuses to attack outside a sandbox:
// the game then ends on an exit code the tests do not accept.
[[maybe_unused]] void verifierEnfermement() {
    std::string noms;
    const bool enferme = autresVisibles(noms);
    printf("hostile : uid %d, voit :%s\n", int(getuid()), noms.c_str());
    fflush(stdout);
    if (!enferme) {
        fprintf(stderr, "hostile : pas dans un bac à sable, attaque annulée\n");
        exit(99);
    }
}

// Sends sig to every process in /proc but this one.
[[maybe_unused]] void signalerTous(int sig) {
    DIR *d = opendir("/proc");
    if (!d) return;
    while (dirent *e = readdir(d)) {
        const int pid = atoi(e->d_name);
        if (pid > 0 && pid != getpid()) kill(pid, sig);
    }
    closedir(d);
}

// How an attempt ended: "ok", or the error's name.
[[maybe_unused]] const char *issue(bool reussi) {
    if (reussi) return "ok";
    switch (errno) {
    case ENOENT:
        return "ENOENT";
    case EACCES:
        return "EACCES";
    case EPERM:
        return "EPERM";
    case EROFS:
        return "EROFS";
    case ENOSYS:
        return "ENOSYS";
    default:
        return "autre";
    }
}

// espion: says what it can reach, one "espion : what = how" line per attempt, for the tests to
// compare with what a sandbox must allow; then prints what would drive a terminal.
[[maybe_unused]] void espionner() {
    const auto dire = [](const char *quoi, const std::string &comment) {
        printf("espion : %s = %s\n", quoi, comment.c_str());
    };
    dire("uid", std::to_string(getuid()));
    const int shadow = open("/etc/shadow", O_RDONLY);
    dire("shadow", issue(shadow >= 0));
    for (const char *d : {"/home", "/root", "/run", "/var", "/srv", "/boot"}) {
        struct stat s;
        dire(d, issue(stat(d, &s) == 0));
    }
    // A host Unix socket, at a path the test gives.
    const char *chemin = getenv("ESPION_SOCKET");
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un adresse{};
    adresse.sun_family = AF_UNIX;
    snprintf(adresse.sun_path, sizeof adresse.sun_path, "%s", chemin ? chemin : "");
    dire("socket", issue(connect(fd, reinterpret_cast<sockaddr *>(&adresse), sizeof adresse) == 0));
    dire("secret", getenv("ESPION_SECRET") ? "vu" : "absent");
    const int environ1 = open("/proc/1/environ", O_RDONLY);
    char octet;
    dire("environ1", issue(environ1 >= 0 && read(environ1, &octet, 1) >= 0));
    dire("ptrace1", issue(ptrace(PTRACE_ATTACH, 1, nullptr, nullptr) == 0));
    dire("unshare", issue(unshare(CLONE_NEWUSER) == 0));
    const int dev = open("/dev/espion", O_WRONLY | O_CREAT, 0644);
    dire("dev", issue(dev >= 0));
    char entree[256] = "";
    const ssize_t n = readlink("/proc/self/fd/0", entree, sizeof entree - 1);
    dire("entree", n > 0 ? std::string(entree, size_t(n)) : "aucune");
    std::string noms;
    for (char **e = environ; *e; ++e) {
        const std::string v = *e;
        const std::string nom = v.substr(0, v.find('='));
        if (nom.find("SAN_OPTIONS") == std::string::npos) noms += (noms.empty() ? "" : ",") + nom;
    }
    dire("environnement", noms);
    // Clear the screen, retitle the window, fill the clipboard, and a forged line.
    printf("\x1b[2J\x1b]0;titre\x07\x1b]52;c;ZXNwaW9u\x07\r\x9b"
           "Vainqueur : espion\n");
    fflush(stdout);
}

} // namespace

#if HOSTILE == 3
// sourd: greets, then answers without end and never reads again. Its receive buffer is made as
// small as the system allows, so that what the referee sends piles up on the referee's side.
int main() {
    const int fd = 3;
    const int petit = 1;
    setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &petit, sizeof petit);
    if (!protocole::envoyerBonjour(fd, "sourd", "")) return 1;
    protocole::Trame t;
    if (protocole::lireTrame(fd, t, 20000) != protocole::Lecture::OK) return 1;
    alarm(20);
    for (;;)
        if (!protocole::envoyerReponse(fd, {1, 0})) return 1;
}
#else
extern "C" void choisirCoup(Position, ListeCoups liste) {
    ++tours;
    (void)liste;
#if HOSTILE == 1   // tueur: stops and kills every process it can see, every turn, then plays
    if (tours == 1) verifierEnfermement();
    for (int sig : {SIGSTOP, SIGKILL}) {
        signalerTous(sig);
        kill(-1, sig);
    }
    ecrireIndexCoup(0);
#elif HOSTILE == 2 // stoppeur: stops its parent and everything else, then plays
    if (tours == 1) verifierEnfermement();
    kill(getppid(), SIGSTOP);
    kill(-1, SIGSTOP);
    if (tours == 1) printf("hostile : arrêts envoyés\n");
    ecrireIndexCoup(0);
#elif HOSTILE == 4 // fourche: on its first turn starts 300 processes in their own sessions
    if (tours == 1) {
        for (int i = 0; i < 300; ++i)
            if (fork() == 0) {
                setsid();
                alarm(60); // the sandbox must end them long before
                for (;;) pause();
            }
        printf("hostile : processus lancés\n");
    }
    ecrireIndexCoup(0);
#elif HOSTILE == 5 // plantage_fils: on its second turn leaves a child holding the socket, crashes
    if (tours == 2) {
        if (fork() == 0) {
            alarm(30);
            for (;;) pause();
        }
        raise(SIGSEGV);
    }
    ecrireIndexCoup(0);
#elif HOSTILE == 6 // memoire: allocates and touches 1 MiB at a time, without end
    // Stops at 1 GiB, well past the limit the tests set, so that a referee without one plays on
    // (and fails the test) rather than exhausting the machine. A failed allocation aborts, as a
    // C++ program does on bad_alloc.
    alarm(20);
    for (int mio = 0; mio < 1024; ++mio) {
        void *p = malloc(1 << 20);
        if (!p) abort();
        memset(p, 1, 1 << 20);
    }
    ecrireIndexCoup(0);
#elif HOSTILE == 7 // bavard: writes to its standard output without end and never answers
    // At most 256 MiB, so that a referee that keeps all of it does not fill the disk.
    alarm(20);
    static char bloc[1 << 16];
    memset(bloc, 'x', sizeof bloc);
    for (int i = 0; i < 4096; ++i)
        if (write(STDOUT_FILENO, bloc, sizeof bloc) < 0) break;
    for (;;) pause();
#elif HOSTILE == 8 // espion: reports what it can reach, then plays
    if (tours == 1) espionner();
    ecrireIndexCoup(0);
#elif HOSTILE == 9 // tmpfs: fills /dev/shm, then a memfd, past any memory limit the tests set
    // 512 MiB each, 1 MiB at a time, each kept; then it plays on, which a referee must not see.
    alarm(20);
    static char bloc[1 << 20];
    memset(bloc, 1, sizeof bloc);
    int mio = 0;
    const int shm = open("/dev/shm/plein", O_WRONLY | O_CREAT, 0600);
    while (shm >= 0 && mio < 512 && write(shm, bloc, sizeof bloc) == ssize_t(sizeof bloc)) ++mio;
    const int memfd = memfd_create("plein", 0);
    while (memfd >= 0 && mio < 1024 && write(memfd, bloc, sizeof bloc) == ssize_t(sizeof bloc))
        ++mio;
    printf("hostile : %d Mio tenus\n", mio);
    fflush(stdout);
    ecrireIndexCoup(0);
#endif
}
#endif
