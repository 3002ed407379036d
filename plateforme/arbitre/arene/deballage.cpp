/*
 * Unpacks an archive held in memory into a folder known only by its descriptor. For each entry,
 * deballer has composantes split the name into checked components, refuses by type, then has
 * ouvrirChemin walk down from the root one folder at a time before the file is created in the last
 * one. Two running counts, entries and bytes, span the whole archive. The first refusal ends the
 * work and leaves what was already written.
 */
#include "arene/deballage.h"

#include "arene/dossiers.h"
#include "commun/fichiers.h"
#include "commun/texte.h"
#include "langue.h"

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
    return echec(langue::formater(_("archive refused: %s"), quoi.c_str()));
}

// A refusal about one entry: the reason's format takes the entry's name (quoted by the reason).
std::string entree(const std::string &nom) {
    // Names come from the archive, so they are shortened and escaped before any message shows
    // them.
    return affichable(extrait(nom, 120));
}

// The components of an entry's path, or the reason it is refused. "." and empty components
// ("./a", "a/") are left out; a path that names nothing but the top ("./") has none.
Erreur composantes(const std::string &chemin, std::vector<std::string> &parties) {
    parties.clear();
    if (chemin.empty()) return refus(_("an entry has no name"));
    if (chemin.size() > CHEMIN_MAX)
        return refus(langue::formater(_("\"%s\": path of more than %zu bytes"),
                                      entree(chemin).c_str(), size_t(CHEMIN_MAX)));
    if (!utf8Valide(chemin))
        return refus(langue::formater(_("\"%s\": name not in UTF-8"), entree(chemin).c_str()));
    for (unsigned char c : chemin)
        if (c < 0x20 || c == 0x7f)
            return refus(langue::formater(_("\"%s\": control character in the name"),
                                          entree(chemin).c_str()));
    if (chemin[0] == '/')
        return refus(langue::formater(_("\"%s\": absolute path"), entree(chemin).c_str()));
    size_t debut = 0;
    // The bound is <= so that the empty piece after a final slash is visited too, then skipped.
    // "a//b/./c" gives a, b, c, and "a/" gives a alone.
    while (debut <= chemin.size()) {
        const size_t fin = std::min(chemin.find('/', debut), chemin.size());
        const std::string partie = chemin.substr(debut, fin - debut);
        debut = fin + 1;
        if (partie.empty() || partie == ".") continue;
        if (partie == "..")
            return refus(langue::formater(_("\"%s\" goes out of its folder (\"..\")"),
                                          entree(chemin).c_str()));
        if (partie.size() > COMPOSANTE_MAX)
            return refus(langue::formater(_("\"%s\": name of more than %zu bytes"),
                                          entree(chemin).c_str(), size_t(COMPOSANTE_MAX)));
        parties.push_back(partie);
    }
    // Counted after "." and empty pieces are dropped. The file's own name counts, so a file sits
    // under 15 folders at most.
    if (parties.size() > size_t(PROFONDEUR_MAX))
        return refus(langue::formater(_("\"%s\": more than %d nested folders"),
                                      entree(chemin).c_str(), int(PROFONDEUR_MAX)));
    return {};
}

// The folder of the first n components below the top, made as needed.
Erreur ouvrirChemin(int racine, const std::vector<std::string> &parties, size_t n,
                    const std::string &chemin, Descripteur &dossier) {
    // A duplicate of the root, so that dossier owns what it holds and the caller's descriptor
    // stays open. With n at 0 this is the answer: the top itself.
    dossier = Descripteur(fcntl(racine, F_DUPFD_CLOEXEC, 0));
    for (size_t k = 0; k < n && dossier.fd >= 0; ++k) {
        Descripteur sous = ouvrirSousDossier(dossier.fd, parties[k], 0755);
        // ENOTDIR or ELOOP means that an earlier entry put something other than a folder where
        // this path needs one, as with "a" followed by "a/b".
        if (sous.fd < 0)
            return refus(
                errno == ENOTDIR || errno == ELOOP
                    ? langue::formater(_("\"%s\": \"%s\" is a file there already"),
                                       entree(chemin).c_str(), affichable(parties[k]).c_str())
                    : langue::formater(_("\"%s\": %s"), entree(chemin).c_str(), strerror(errno)));
        dossier = std::move(sous);
    }
    if (dossier.fd < 0)
        return echec(langue::formater(_("the archive's folder: %s"), strerror(errno)));
    return {};
}

// Frees the reader on each of deballer's many returns.
struct Lecteur {
    archive *a = archive_read_new();
    ~Lecteur() { archive_read_free(a); }
};

} // namespace

Erreur deballer(std::string_view contenu, int racine) {
    Lecteur lecteur;
    archive *a = lecteur.a;
    if (!a) return echec(langue::formater(_("%s: %s"), "libarchive", _("not enough memory")));
    // Only gzip and tar are enabled; any other compression or format fails as unreadable.
    archive_read_support_filter_gzip(a);
    archive_read_support_format_tar(a);
    if (archive_read_open_memory(a, contenu.data(), contenu.size()) != ARCHIVE_OK)
        return refus(langue::formater(_("unreadable (%s)"), archive_error_string(a)));
    long octets = 0;
    int entrees = 0;
    std::vector<std::string> parties;
    for (;;) {
        archive_entry *e = nullptr;
        const int r = archive_read_next_header(a, &e);
        if (r == ARCHIVE_EOF) break;
        // libarchive's failures are below ARCHIVE_WARN, so an entry that only earned a warning is
        // still taken.
        if (r < ARCHIVE_WARN) {
            const char *pourquoi = archive_error_string(a);
            return refus(langue::formater(_("unreadable (%s)"), pourquoi ? pourquoi : "?"));
        }
        if (++entrees > ENTREES_MAX)
            return refus(langue::formater(_("more than %d entries"), int(ENTREES_MAX)));
        const char *nom = archive_entry_pathname(e);
        // A missing name becomes the empty string, which composantes refuses.
        const std::string chemin = nom ? nom : "";
        if (Erreur f = composantes(chemin, parties)) return f;
        const mode_t genre = archive_entry_filetype(e);
        // Asked before the type, because a hard link can present itself as a regular file.
        if (archive_entry_hardlink(e))
            return refus(langue::formater(_("\"%s\" is a hard link (links are not accepted)"),
                                          entree(chemin).c_str()));
        if (genre == AE_IFLNK)
            return refus(langue::formater(_("\"%s\" is a symbolic link (links are not accepted)"),
                                          entree(chemin).c_str()));
        if (genre != AE_IFREG && genre != AE_IFDIR)
            return refus(langue::formater(_("\"%s\" is neither a file nor a folder (a device, "
                                            "pipe or socket)"),
                                          entree(chemin).c_str()));
        if (genre == AE_IFDIR) {
            Descripteur d;
            // All the components are folders here, the last included. "./" has none and only opens
            // the top, and a folder listed twice is simply opened again.
            if (Erreur f = ouvrirChemin(racine, parties, parties.size(), chemin, d)) return f;
            continue;
        }
        if (parties.empty())
            return refus(
                langue::formater(_("\"%s\": file without a name"), entree(chemin).c_str()));
        // Refuses on the announced size before anything is created: with 60 MiB written, an entry
        // announcing 5 MiB is over the 4 MiB left. The size may be absent, so the count kept while
        // reading is the one that binds.
        if (archive_entry_size_is_set(e) && archive_entry_size(e) > DEBALLE_MAX - octets)
            return refus(
                langue::formater(_("more than %ld MiB once unpacked"), long(DEBALLE_MAX >> 20)));
        Descripteur dossier;
        if (Erreur f = ouvrirChemin(racine, parties, parties.size() - 1, chemin, dossier)) return f;
        // One execute bit for anyone is enough: 0700 becomes 0755, 0640 becomes 0644, and
        // set-user-ID bits are lost.
        const int mode = (archive_entry_perm(e) & 0111) ? 0755 : 0644;
        // O_EXCL makes a second entry of the same name fail instead of overwriting the first. The
        // file stays private at 0600 until its content is complete.
        const Descripteur fichier(openat(dossier.fd, parties.back().c_str(),
                                         O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                                         0600));
        if (fichier.fd < 0)
            return refus(
                errno == EEXIST
                    ? langue::formater(_("\"%s\" is there twice"), entree(chemin).c_str())
                    : langue::formater(_("\"%s\": %s"), entree(chemin).c_str(), strerror(errno)));
        char tampon[65536];
        for (;;) {
            const la_ssize_t n = archive_read_data(a, tampon, sizeof tampon);
            if (n == 0) break;
            // Stricter than for headers: here even a warning refuses the archive.
            if (n < 0) {
                const char *pourquoi = archive_error_string(a);
                return refus(langue::formater(_("\"%s\" unreadable (%s)"), entree(chemin).c_str(),
                                              pourquoi ? pourquoi : "?"));
            }
            // Added and compared before the write, so no byte past the bound reaches the disk.
            // Holes of a sparse file are read as zeros and count as well.
            if ((octets += long(n)) > DEBALLE_MAX)
                return refus(langue::formater(_("more than %ld MiB once unpacked"),
                                              long(DEBALLE_MAX >> 20)));
            if (!ecrireTout(fichier.fd, std::string_view(tampon, size_t(n))))
                return echec(
                    langue::formater(_("%s: %s"), affichable(chemin).c_str(), strerror(errno)));
        }
        // fchmod, unlike the mode given to openat, is not reduced by the umask.
        if (fchmod(fichier.fd, mode_t(mode)) != 0)
            return echec(
                langue::formater(_("%s: %s"), affichable(chemin).c_str(), strerror(errno)));
    }
    return {};
}

} // namespace arbitre
