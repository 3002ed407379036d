/*
 * Opens regular files and cuts them into lines without loading them whole. A descriptor from
 * ouvrirFichierOrdinaire can be passed to parcourirLignes, which reads blocks of 64 KiB, rebuilds
 * the lines that straddle them and gives each to a callback. The descriptor stays open at the end:
 * closing it is the caller's task.
 */
#include "commun/lecture.h"

#include "commun/processus.h"
#include "commun/texte.h"
#include "langue.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace arbitre {

namespace {

// What a file that is not a regular one is, said of the file (%s).
const char *genre(mode_t mode) {
    if (S_ISDIR(mode))
        return _("%s is not a regular file (it is a folder): a regular file is expected");
    if (S_ISFIFO(mode))
        return _("%s is not a regular file (it is a pipe): a regular file is expected");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return _("%s is not a regular file (it is a device): a regular file is expected");
    if (S_ISSOCK(mode))
        return _("%s is not a regular file (it is a socket): a regular file is expected");
    return _("%s is not a regular file (it is something else): a regular file is expected");
}

} // namespace

std::string pasUnFichierOrdinaire(const std::string &fichier) {
    struct stat s;
    // If stat fails, mode 0 matches no kind and the last text is used.
    const mode_t mode = stat(fichier.c_str(), &s) == 0 ? s.st_mode : 0;
    return langue::formater(genre(mode), affichable(fichier).c_str());
}

bool autreQueFichierOrdinaire(const std::string &fichier) {
    struct stat s;
    return stat(fichier.c_str(), &s) == 0 && !S_ISREG(s.st_mode);
}

Erreur ouvrirFichierOrdinaire(const std::string &fichier, int &fd, int drapeaux) {
    // Without blocking: opening a FIFO would otherwise wait for the other end.
    fd = open(fichier.c_str(), drapeaux | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0644);
    if (fd < 0)
        return echec(langue::formater(_("%s: %s"), affichable(fichier).c_str(), strerror(errno)));
    struct stat s;
    // The open descriptor is examined, not the path, which could name another file by now.
    if (fstat(fd, &s) != 0 || !S_ISREG(s.st_mode)) {
        close(fd);
        fd = -1;
        return echec(pasUnFichierOrdinaire(fichier));
    }
    // O_NONBLOCK served only for the opening; later reads and writes are ordinary.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return {};
}

Erreur parcourirLignes(int fd, const std::string &fichier, size_t limite,
                       const std::function<bool(const Ligne &)> &traiter) {
    char morceau[65536];
    std::string ligne;
    bool sautee = false; // the rest of a line already handed out as too long
    uint64_t position = 0, debut = 0;
    long numero = 0;
    const auto interrompue = [&] {
        return echec(langue::formater(_("%s: reading interrupted"), affichable(fichier).c_str()));
    };
    for (;;) {
        if (signalRecu()) return interrompue();
        const ssize_t n = read(fd, morceau, sizeof morceau);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0)
            return echec(
                langue::formater(_("%s: %s"), affichable(fichier).c_str(), strerror(errno)));
        if (n == 0) break;
        for (size_t i = 0; i < size_t(n);) {
            const char *nl = static_cast<const char *>(memchr(morceau + i, '\n', size_t(n) - i));
            const size_t fin = nl ? size_t(nl - morceau) : size_t(n);
            if (!sautee) {
                // ligne never holds more than limite bytes here, so the subtraction cannot wrap.
                // With a limit of 4, abcdefg is handed out as abcde, marked too long, and fg is
                // skipped; the next line still starts at offset 8, as position counts skipped
                // bytes.
                ligne.append(morceau + i, std::min(fin - i, limite + 1 - ligne.size()));
                if (ligne.size() > limite) {
                    // The view points into ligne, which is cleared and reused: it is valid only
                    // during the call to traiter.
                    if (!traiter(Ligne{ligne, debut, numero + 1, false, true})) return {};
                    sautee = true;
                    ligne.clear();
                }
            }
            position += fin - i;
            i = fin;
            if (!nl) break;
            ++i;
            ++position;
            ++numero;
            if (!sautee && !traiter(Ligne{ligne, debut, numero, true, false})) return {};
            ligne.clear();
            sautee = false;
            debut = position;
            // Checked after every line too, as one block can hold many lines and traiter may be
            // slow.
            if (signalRecu()) return interrompue();
        }
    }
    // A file that ends with a newline leaves ligne empty, so no extra line is handed out. The
    // number is one more because no newline has counted this line.
    if (!ligne.empty() && !sautee) traiter(Ligne{ligne, debut, numero + 1, false, false});
    return {};
}

} // namespace arbitre
