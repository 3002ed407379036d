/*
 * Works on names relative to an open folder's descriptor, so that a link found in place of a name
 * is refused or removed, not entered. supprimerArbre removes one entry and, when it is a folder,
 * hands its descriptor to vider, which calls itself for the folders below. copierFichier completes
 * a copy beside its target before the target changes. Failures come back as an Erreur, except from
 * ouvrirSousDossier, which returns an empty Descripteur and leaves the reason in errno.
 */
#include "arene/dossiers.h"

#include "commun/fichiers.h"
#include "langue.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace arbitre {

// The source is left at -1 so that its destructor does not close the descriptor taken over; the
// test keeps a self-move from closing it.
Descripteur &Descripteur::operator=(Descripteur &&autre) noexcept {
    if (this != &autre) {
        if (fd >= 0) close(fd);
        fd = autre.fd;
        autre.fd = -1;
    }
    return *this;
}

Descripteur::~Descripteur() {
    if (fd >= 0) close(fd);
}

Descripteur ouvrirSousDossier(int parent, const std::string &nom, int mode, bool *cree) {
    if (cree) *cree = false;
    constexpr int DRAPEAUX = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
    int fd = openat(parent, nom.c_str(), DRAPEAUX);
    if (fd < 0 && errno == ENOENT) {
        const bool fait = mkdirat(parent, nom.c_str(), mode_t(mode)) == 0;
        // EEXIST means that another process made the folder after the first openat: it is opened
        // as one found there, its mode untouched and cree still false.
        if (!fait && errno != EEXIST) return {};
        fd = openat(parent, nom.c_str(), DRAPEAUX);
        if (fait && fd >= 0) {
            if (cree) *cree = true;
            fchmod(fd, mode_t(mode)); // the mode asked for, whatever the umask
        }
    }
    return Descripteur(fd);
}

namespace {

// Empties the folder behind fd (which it closes), depth first; depth bounds a folder nested
// beyond reason.
Erreur vider(int fd, int profondeur) {
    DIR *d = fdopendir(fd);
    if (!d) {
        close(fd);
        return echec(langue::formater(_("reading a folder: %s"), strerror(errno)));
    }
    // The names are collected before any is removed, since removing entries while readdir goes
    // through them can upset the reading.
    std::vector<std::string> noms;
    while (const dirent *e = readdir(d))
        if (strcmp(e->d_name, ".") != 0 && strcmp(e->d_name, "..") != 0) noms.push_back(e->d_name);
    Erreur erreur;
    for (const std::string &nom : noms) {
        // Plain unlinkat removes files and links themselves; for a folder it fails with EISDIR on
        // Linux, EPERM by POSIX, which leads to the descent below.
        if (unlinkat(dirfd(d), nom.c_str(), 0) == 0 || errno == ENOENT) continue;
        if (errno != EISDIR && errno != EPERM) {
            erreur = echec(langue::formater(_("%s: %s"), nom.c_str(), strerror(errno)));
            continue;
        }
        const int sous =
            openat(dirfd(d), nom.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        // supprimerArbre starts at 256 and each level passes one less, so a folder found inside
        // the 257th nested one is refused with ELOOP. This also bounds the descriptors held open,
        // one per level.
        if (sous < 0 || profondeur <= 0) {
            if (sous >= 0) close(sous);
            erreur = echec(
                langue::formater(_("%s: %s"), nom.c_str(), strerror(sous < 0 ? errno : ELOOP)));
            continue;
        }
        if (Erreur e = vider(sous, profondeur - 1)) erreur = e;
        if (unlinkat(dirfd(d), nom.c_str(), AT_REMOVEDIR) != 0 && errno != ENOENT)
            erreur = echec(langue::formater(_("%s: %s"), nom.c_str(), strerror(errno)));
    }
    // Closes fd too, which fdopendir took over. After a failed entry the others are still tried,
    // and the last failure is the one returned.
    closedir(d);
    return erreur;
}

} // namespace

Erreur supprimerArbre(int parent, const std::string &nom) {
    if (unlinkat(parent, nom.c_str(), 0) == 0 || errno == ENOENT) return {};
    if (errno != EISDIR && errno != EPERM)
        return echec(langue::formater(_("%s: %s"), nom.c_str(), strerror(errno)));
    const int fd = openat(parent, nom.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return echec(langue::formater(_("%s: %s"), nom.c_str(), strerror(errno)));
    Erreur e = vider(fd, 256);
    if (unlinkat(parent, nom.c_str(), AT_REMOVEDIR) != 0 && errno != ENOENT && !e)
        e = echec(langue::formater(_("%s: %s"), nom.c_str(), strerror(errno)));
    return e;
}

Erreur copierFichier(int de, const std::string &nom, int vers, const std::string &cible, int mode,
                     long max) {
    const Descripteur source(openat(de, nom.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    struct stat s;
    if (source.fd < 0 || fstat(source.fd, &s) != 0)
        return echec(langue::formater(_("%s: %s"), nom.c_str(), strerror(errno)));
    if (!S_ISREG(s.st_mode))
        return echec(langue::formater(_("%s is not a regular file"), nom.c_str()));
    if (s.st_size > max)
        return echec(langue::formater(_("%s: more than %ld bytes"), nom.c_str(), max));
    const std::string provisoire = "." + cible + ".nouveau";
    unlinkat(vers, provisoire.c_str(), 0);
    const Descripteur copie(openat(vers, provisoire.c_str(),
                                   O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (copie.fd < 0) return echec(langue::formater(_("%s: %s"), cible.c_str(), strerror(errno)));
    char tampon[65536];
    long total = 0;
    for (;;) {
        const ssize_t n = read(source.fd, tampon, sizeof tampon);
        if (n < 0 && errno == EINTR) continue;
        // The size is counted again because the file may grow after fstat. The order of the tests
        // matters: a failed read (n is -1) must reach neither the sum nor size_t(n).
        if (n < 0 || (total += n) > max ||
            !ecrireTout(copie.fd, std::string_view(tampon, size_t(n)))) {
            const int erreur = n < 0 ? errno : total > max ? EFBIG : errno;
            unlinkat(vers, provisoire.c_str(), 0);
            return echec(langue::formater(_("%s: %s"), cible.c_str(), strerror(erreur)));
        }
        if (n == 0) break;
    }
    // The final mode is set, then the data flushed, before the rename makes the copy visible:
    // whoever opens cible finds the former file or the complete new one.
    if (fchmod(copie.fd, mode_t(mode)) != 0 || fsync(copie.fd) != 0 ||
        renameat(vers, provisoire.c_str(), vers, cible.c_str()) != 0) {
        // Saved first, since unlinkat may overwrite errno.
        const int erreur = errno;
        unlinkat(vers, provisoire.c_str(), 0);
        return echec(langue::formater(_("%s: %s"), cible.c_str(), strerror(erreur)));
    }
    return {};
}

} // namespace arbitre
