#include "banc.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <pthread.h>
#include <stdio_ext.h>
#include <sys/mman.h>
#include <thread>
#include <unistd.h>

// Present when a sanitizer is linked in: where its reports go.
extern "C" void __sanitizer_set_report_fd(void *fd) __attribute__((weak));

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    banc::initialiser();
    return 0;
}

namespace banc {

namespace {

// Copies of the descriptors as they were before any silence, and /dev/null.
struct Descripteurs {
    int sortie = -1, erreur = -1, entree = -1, nul = -1;
};

Descripteurs ouvrir() {
    Descripteurs d;
    d.sortie = fcntl(1, F_DUPFD_CLOEXEC, 3);
    d.erreur = fcntl(2, F_DUPFD_CLOEXEC, 3);
    d.entree = fcntl(0, F_DUPFD_CLOEXEC, 3);
    d.nul = open("/dev/null", O_RDWR | O_CLOEXEC);
    if (d.nul < 0) abort();
    // A descriptor that was closed is replaced by /dev/null, so that restoring it is harmless.
    if (d.sortie < 0) d.sortie = d.nul;
    if (d.erreur < 0) d.erreur = d.nul;
    if (d.entree < 0) d.entree = d.nul;
    if (__sanitizer_set_report_fd)
        __sanitizer_set_report_fd(reinterpret_cast<void *>(intptr_t(d.erreur)));
    return d;
}

const Descripteurs &descripteurs() {
    static const Descripteurs d = ouvrir();
    return d;
}

void ecrireTout(int fd, const char *texte, size_t n) {
    while (n > 0) {
        const ssize_t e = write(fd, texte, n);
        if (e < 0 && errno == EINTR) continue;
        if (e <= 0) return;
        texte += e;
        n -= size_t(e);
    }
}

// "fuzz : ", the message and a line end, in one write.
void direVraiment(const char *format, va_list args) {
    char texte[1024] = "fuzz : ";
    const size_t debut = std::strlen(texte);
    const int n = vsnprintf(texte + debut, sizeof texte - debut - 1, format, args);
    size_t longueur = debut + (n < 0 ? 0 : std::min(size_t(n), sizeof texte - debut - 2));
    texte[longueur++] = '\n';
    ecrireTout(descripteurs().erreur, texte, longueur);
}

// The watchdog's state: the deadline of the call under way (0: none), what it is and its thread.
std::atomic<int64_t> echeance{0};
std::atomic<const char *> surveille{nullptr};
std::atomic<int> secondesPermises{0};
pthread_t filSurveille;

int64_t maintenant() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void surveiller() {
    for (;;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        const int64_t e = echeance.load();
        if (e == 0 || maintenant() < e) continue;
        char texte[256];
        const int n = snprintf(texte, sizeof texte,
                               "fuzz : %s n'a pas rendu la main en %d s : boucle sans fin ?\n",
                               surveille.load(), secondesPermises.load());
        ecrireTout(descripteurs().erreur, texte, size_t(std::max(n, 0)));
        // The fuzzer's own messages and the replay's go to standard error again.
        dup2(descripteurs().erreur, 2);
        pthread_kill(filSurveille, SIGABRT);
        std::this_thread::sleep_for(std::chrono::seconds(5));
        abort();
    }
}

// FUZZ_BAVARD=1 leaves the output of the code under test where it goes, to look at one input.
bool bavard() {
    static const bool b = getenv("FUZZ_BAVARD") != nullptr;
    return b;
}

} // namespace

uint8_t Lecteur::octet() {
    return lu < taille ? donnees[lu++] : 0;
}

void Lecteur::lire(void *destination, size_t n) {
    const size_t k = std::min(n, reste());
    if (k) std::memcpy(destination, donnees + lu, k);
    std::memset(static_cast<uint8_t *>(destination) + k, 0, n - k);
    lu += k;
}

void lireTopologie(Lecteur &lecteur, Voisins (&table)[NB_COLONNES]) {
    for (Voisins &v : table) {
        lecteur.lire(&v, sizeof v);
        v.nombre = uint8_t(v.nombre % (MAX_VOISINS + 1));
        for (int k = 0; k < v.nombre; ++k) v.cases[k] = uint8_t(v.cases[k] % NB_COLONNES);
    }
}

void initialiser() {
    descripteurs();
}

void echec(const char *format, ...) {
    va_list args;
    va_start(args, format);
    direVraiment(format, args);
    va_end(args);
    dup2(descripteurs().erreur, 2);
    abort();
}

Silence::Silence(const uint8_t *entree, size_t taille) : entreeRemplacee(entree != nullptr) {
    const Descripteurs &d = descripteurs();
    fflush(stdout);
    fflush(stderr);
    if (!bavard()) {
        dup2(d.nul, 1);
        dup2(d.nul, 2);
    }
    if (!entreeRemplacee) return;
    // The bytes are read from a file in memory: no pipe to fill, no blocking.
    const int fd = memfd_create("entree", MFD_CLOEXEC);
    if (fd < 0) echec("fuzz : memfd_create : %s", strerror(errno));
    for (size_t ecrit = 0; ecrit < taille;) {
        const ssize_t n = write(fd, entree + ecrit, taille - ecrit);
        if (n <= 0) echec("fuzz : écriture de l'entrée : %s", strerror(errno));
        ecrit += size_t(n);
    }
    lseek(fd, 0, SEEK_SET);
    dup2(fd, 0);
    close(fd);
    // Nothing that an earlier input left in the buffer of stdin may be read.
    __fpurge(stdin);
    clearerr(stdin);
}

Silence::~Silence() {
    const Descripteurs &d = descripteurs();
    fflush(stdout);
    fflush(stderr);
    dup2(d.sortie, 1);
    dup2(d.erreur, 2);
    if (entreeRemplacee) {
        __fpurge(stdin);
        clearerr(stdin);
        dup2(d.entree, 0);
    }
}

Chien::Chien(const char *quoi, int secondes) {
    static std::once_flag lancement;
    std::call_once(lancement, [] { std::thread(surveiller).detach(); });
    filSurveille = pthread_self();
    surveille = quoi;
    secondesPermises = secondes;
    echeance = maintenant() + int64_t(secondes) * 1000;
}

Chien::~Chien() {
    echeance = 0;
}

int delai(int parDefaut) {
    const char *texte = getenv("FUZZ_DELAI");
    const int n = texte ? atoi(texte) : 0;
    return n > 0 ? n : parDefaut;
}

} // namespace banc
