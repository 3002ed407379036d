#include "arene/deballage.h"

#include "arene/dossiers.h"
#include "commun/fichiers.h"
#include "commun/texte.h"

#include <archive.h>
#include <archive_entry.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace arbitre {

namespace {

Erreur refus(const std::string &quoi) {
    return echec("archive refusée : " + quoi);
}

std::string entree(const std::string &nom) {
    return "« " + affichable(extrait(nom, 120)) + " »";
}

// The components of an entry's path, or the reason it is refused. "." and empty components
// ("./a", "a/") are left out; a path that names nothing but the top ("./") has none.
Erreur composantes(const std::string &chemin, std::vector<std::string> &parties) {
    parties.clear();
    if (chemin.empty()) return refus("une entrée n'a pas de nom");
    if (chemin.size() > CHEMIN_MAX)
        return refus(entree(chemin) + " : chemin de plus de " + std::to_string(CHEMIN_MAX) +
                     " octets");
    if (!utf8Valide(chemin)) return refus(entree(chemin) + " : nom qui n'est pas en UTF-8");
    for (unsigned char c : chemin)
        if (c < 0x20 || c == 0x7f)
            return refus(entree(chemin) + " : caractère de contrôle dans le nom");
    if (chemin[0] == '/') return refus(entree(chemin) + " : chemin absolu");
    size_t debut = 0;
    while (debut <= chemin.size()) {
        const size_t fin = std::min(chemin.find('/', debut), chemin.size());
        const std::string partie = chemin.substr(debut, fin - debut);
        debut = fin + 1;
        if (partie.empty() || partie == ".") continue;
        if (partie == "..") return refus(entree(chemin) + " sort de son dossier (« .. »)");
        if (partie.size() > COMPOSANTE_MAX)
            return refus(entree(chemin) + " : nom de plus de " + std::to_string(COMPOSANTE_MAX) +
                         " octets");
        parties.push_back(partie);
    }
    if (parties.size() > size_t(PROFONDEUR_MAX))
        return refus(entree(chemin) + " : plus de " + std::to_string(PROFONDEUR_MAX) +
                     " dossiers imbriqués");
    return {};
}

// The folder of the first n components below the top, made as needed.
Erreur ouvrirChemin(int racine, const std::vector<std::string> &parties, size_t n,
                    const std::string &chemin, Descripteur &dossier) {
    dossier = Descripteur(fcntl(racine, F_DUPFD_CLOEXEC, 0));
    for (size_t k = 0; k < n && dossier.fd >= 0; ++k) {
        Descripteur sous = ouvrirSousDossier(dossier.fd, parties[k], 0755);
        if (sous.fd < 0)
            return refus(entree(chemin) + " : " +
                         (errno == ENOTDIR || errno == ELOOP
                              ? "« " + affichable(parties[k]) + " » y est déjà un fichier"
                              : std::string(strerror(errno))));
        dossier = std::move(sous);
    }
    if (dossier.fd < 0) return echec(std::string("dossier de l'archive : ") + strerror(errno));
    return {};
}

struct Lecteur {
    archive *a = archive_read_new();
    ~Lecteur() { archive_read_free(a); }
};

} // namespace

Erreur deballer(std::string_view contenu, int racine) {
    Lecteur lecteur;
    archive *a = lecteur.a;
    if (!a) return echec("libarchive : mémoire insuffisante");
    archive_read_support_filter_gzip(a);
    archive_read_support_format_tar(a);
    if (archive_read_open_memory(a, contenu.data(), contenu.size()) != ARCHIVE_OK)
        return refus(std::string("illisible (") + archive_error_string(a) + ")");
    long octets = 0;
    int entrees = 0;
    std::vector<std::string> parties;
    for (;;) {
        archive_entry *e = nullptr;
        const int r = archive_read_next_header(a, &e);
        if (r == ARCHIVE_EOF) break;
        if (r < ARCHIVE_WARN) {
            const char *pourquoi = archive_error_string(a);
            return refus(std::string("illisible (") + (pourquoi ? pourquoi : "?") + ")");
        }
        if (++entrees > ENTREES_MAX)
            return refus("plus de " + std::to_string(ENTREES_MAX) + " entrées");
        const char *nom = archive_entry_pathname(e);
        const std::string chemin = nom ? nom : "";
        if (Erreur f = composantes(chemin, parties)) return f;
        const mode_t genre = archive_entry_filetype(e);
        if (archive_entry_hardlink(e))
            return refus(entree(chemin) + " est un lien physique (les liens ne sont pas acceptés)");
        if (genre == AE_IFLNK)
            return refus(entree(chemin) +
                         " est un lien symbolique (les liens ne sont pas acceptés)");
        if (genre != AE_IFREG && genre != AE_IFDIR)
            return refus(entree(chemin) +
                         " n'est ni un fichier ni un dossier (périphérique, tube ou socket)");
        if (genre == AE_IFDIR) {
            Descripteur d;
            if (Erreur f = ouvrirChemin(racine, parties, parties.size(), chemin, d)) return f;
            continue;
        }
        if (parties.empty()) return refus(entree(chemin) + " : fichier sans nom");
        if (archive_entry_size_is_set(e) && archive_entry_size(e) > DEBALLE_MAX - octets)
            return refus("plus de " + std::to_string(DEBALLE_MAX >> 20) + " Mio une fois dépliée");
        Descripteur dossier;
        if (Erreur f = ouvrirChemin(racine, parties, parties.size() - 1, chemin, dossier)) return f;
        const int mode = (archive_entry_perm(e) & 0111) ? 0755 : 0644;
        const Descripteur fichier(openat(dossier.fd, parties.back().c_str(),
                                         O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                                         0600));
        if (fichier.fd < 0)
            return refus(entree(chemin) + (errno == EEXIST ? std::string(" y est deux fois")
                                                           : " : " + std::string(strerror(errno))));
        char tampon[65536];
        for (;;) {
            const la_ssize_t n = archive_read_data(a, tampon, sizeof tampon);
            if (n == 0) break;
            if (n < 0) {
                const char *pourquoi = archive_error_string(a);
                return refus(entree(chemin) + " illisible (" + (pourquoi ? pourquoi : "?") + ")");
            }
            if ((octets += long(n)) > DEBALLE_MAX)
                return refus("plus de " + std::to_string(DEBALLE_MAX >> 20) +
                             " Mio une fois dépliée");
            if (!ecrireTout(fichier.fd, std::string_view(tampon, size_t(n))))
                return echec(affichable(chemin) + " : " + strerror(errno));
        }
        if (fchmod(fichier.fd, mode_t(mode)) != 0)
            return echec(affichable(chemin) + " : " + strerror(errno));
    }
    return {};
}

} // namespace arbitre
