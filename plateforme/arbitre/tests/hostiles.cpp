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
#include <string>
#include <unistd.h>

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
#endif
}
#endif
