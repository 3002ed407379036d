#include "commun/lecture.h"

#include "commun/processus.h"
#include "commun/texte.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace arbitre {

namespace {

const char *genre(mode_t mode) {
    if (S_ISDIR(mode)) return "un dossier";
    if (S_ISFIFO(mode)) return "un tube";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "un périphérique";
    if (S_ISSOCK(mode)) return "une prise réseau";
    return "autre chose";
}

} // namespace

std::string pasUnFichierOrdinaire(const std::string &fichier) {
    struct stat s;
    const std::string quoi = stat(fichier.c_str(), &s) == 0 ? genre(s.st_mode) : "autre chose";
    return affichable(fichier) + " n'est pas un fichier ordinaire (c'est " + quoi +
           ") : un fichier ordinaire est attendu";
}

bool autreQueFichierOrdinaire(const std::string &fichier) {
    struct stat s;
    return stat(fichier.c_str(), &s) == 0 && !S_ISREG(s.st_mode);
}

Erreur ouvrirFichierOrdinaire(const std::string &fichier, int &fd, int drapeaux) {
    // Without blocking: opening a FIFO would otherwise wait for the other end.
    fd = open(fichier.c_str(), drapeaux | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0644);
    if (fd < 0) return echec(affichable(fichier) + " : " + strerror(errno));
    struct stat s;
    if (fstat(fd, &s) != 0 || !S_ISREG(s.st_mode)) {
        close(fd);
        fd = -1;
        return echec(pasUnFichierOrdinaire(fichier));
    }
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
    const auto interrompue = [&] { return echec(affichable(fichier) + " : lecture interrompue"); };
    for (;;) {
        if (signalRecu()) return interrompue();
        const ssize_t n = read(fd, morceau, sizeof morceau);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return echec(affichable(fichier) + " : " + strerror(errno));
        if (n == 0) break;
        for (size_t i = 0; i < size_t(n);) {
            const char *nl = static_cast<const char *>(memchr(morceau + i, '\n', size_t(n) - i));
            const size_t fin = nl ? size_t(nl - morceau) : size_t(n);
            if (!sautee) {
                ligne.append(morceau + i, std::min(fin - i, limite + 1 - ligne.size()));
                if (ligne.size() > limite) {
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
            if (signalRecu()) return interrompue();
        }
    }
    if (!ligne.empty() && !sautee) traiter(Ligne{ligne, debut, numero + 1, false, false});
    return {};
}

} // namespace arbitre
