/*
 * Writes whole buffers and replaces files on top of POSIX calls, and compares paths.
 * remplacerFichier writes through ecrireTout, to a temporary file or straight to a device, and
 * reports the errno of the step that failed; memeFichier falls back on cheminReel when neither
 * path exists.
 */
#include "commun/fichiers.h"

#include "langue.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace arbitre {

bool ecrireTout(int fd, std::string_view texte) {
    size_t ecrit = 0;
    while (ecrit < texte.size()) {
        const ssize_t n = write(fd, texte.data() + ecrit, texte.size() - ecrit);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // write sets no errno when it returns 0, so one is chosen for the callers that report
            // it.
            if (n == 0) errno = ENOSPC;
            return false;
        }
        ecrit += size_t(n);
    }
    return true;
}

Erreur remplacerFichier(const std::string &chemin, std::string_view texte) {
    const size_t barre = chemin.rfind('/');
    const std::string dossier = barre == std::string::npos ? "." : chemin.substr(0, barre + 1);
    const std::string base = barre == std::string::npos ? chemin : chemin.substr(barre + 1);
    // Beside the target, since rename works only within one file system: a/b.json gives
    // a/.b.json.XXXXXX, and mkostemp fills in the X's in place.
    std::string provisoire =
        dossier + (barre == std::string::npos ? "/" : "") + "." + base + ".XXXXXX";
    struct stat s;
    const bool existe = stat(chemin.c_str(), &s) == 0;
    if (existe && !S_ISREG(s.st_mode)) {
        // A device, a FIFO or a terminal is written through, never put in the place of.
        const int fd = open(chemin.c_str(), O_WRONLY | O_TRUNC | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) return echec(langue::formater(_("%s: %s"), chemin.c_str(), strerror(errno)));
        const bool ecrit = ecrireTout(fd, texte);
        // Saved before close, which may change errno.
        const int erreur = errno;
        close(fd);
        if (!ecrit) return echec(langue::formater(_("%s: %s"), chemin.c_str(), strerror(erreur)));
        return {};
    }
    const mode_t mode = existe ? s.st_mode & 07777 : 0644;
    const int fd = mkostemp(provisoire.data(), O_CLOEXEC);
    if (fd < 0) return echec(langue::formater(_("%s: %s"), chemin.c_str(), strerror(errno)));
    int erreur = 0;
    // mkostemp creates the file with mode 0600, hence fchmod. The data must reach the disk before
    // rename gives it the final name; otherwise a crash could leave that name on an incomplete
    // file.
    if (!ecrireTout(fd, texte) || fchmod(fd, mode) != 0 || fsync(fd) != 0) erreur = errno;
    if (close(fd) != 0 && !erreur) erreur = errno;
    if (!erreur && rename(provisoire.c_str(), chemin.c_str()) != 0) erreur = errno;
    if (erreur) {
        unlink(provisoire.c_str());
        return echec(langue::formater(_("%s: %s"), chemin.c_str(), strerror(erreur)));
    }
    const int d = open(dossier.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (d >= 0) {
        fsync(d);
        close(d);
    }
    return {};
}

std::string cheminReel(const std::string &chemin) {
    const size_t barre = chemin.rfind('/');
    const std::string dossier = barre == std::string::npos ? "." : chemin.substr(0, barre + 1);
    char *reel = realpath(dossier.c_str(), nullptr);
    if (!reel) return chemin;
    // Without a slash, npos + 1 wraps to 0 and the whole name is kept.
    std::string r = std::string(reel) + "/" + chemin.substr(barre + 1);
    free(reel);
    return r;
}

bool memeFichier(const std::string &a, const std::string &b) {
    struct stat x, y;
    const bool ax = stat(a.c_str(), &x) == 0, by = stat(b.c_str(), &y) == 0;
    if (ax && by) return x.st_dev == y.st_dev && x.st_ino == y.st_ino;
    // When only one of the two can be found, they are taken as different.
    return !ax && !by && cheminReel(a) == cheminReel(b);
}

} // namespace arbitre
