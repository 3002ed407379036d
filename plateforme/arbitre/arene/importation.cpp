/*
 * Copies games from growing text files, one record per line, into the database, and finds the line
 * of a single game again. A mark per file tells how many bytes and games were taken; it is
 * committed together with the rows, so an import that is repeated or interrupted neither loses nor
 * doubles a game. Each row keeps the byte position of its line, which lets relirePartie read it
 * without scanning the file. A mark falls just after a newline, so the cut made by reparerFin does
 * not go below it.
 */
#include "arene/importation.h"

#include "commun/texte.h"
#include "langue.h"
#include "rapports/incidents.h"
#include "registres/enregistrement.h"
#include "registres/registre.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

namespace arbitre {

namespace {

// The bytes of an open file from `debut` to its end.
Erreur lireDepuis(int fd, off_t debut, std::string &contenu) {
    char tampon[65536];
    // Reads until pread returns 0, not up to a size measured before, so bytes appended meanwhile
    // may be taken too.
    for (off_t position = debut;;) {
        const ssize_t lu = pread(fd, tampon, sizeof tampon, position);
        if (lu < 0 && errno == EINTR) continue;
        if (lu < 0) return echec(strerror(errno));
        if (lu == 0) return {};
        contenu.append(tampon, size_t(lu));
        position += lu;
    }
}

// octets is where the next line to import begins, parties the number of the last game counted.
// Both are 0 for a file without a mark, which is then read from its start.
struct Marque {
    int64_t octets = 0, parties = 0;
};

Marque marqueDe(Base &base, const std::string &fichier) {
    Requete r(base, "SELECT octets, parties FROM importations WHERE fichier = ?");
    r.lier(1, fichier);
    return r.ligne() ? Marque{r.entier(0), r.entier(1)} : Marque{};
}

Erreur inserer(Base &base, const std::string &fichier, int64_t numero, int64_t position,
               const Partie &p, int64_t jaune, int64_t rouge) {
    const Incidents ij = incidentsDe(p, JAUNE), ir = incidentsDe(p, ROUGE);
    Requete r(base, "INSERT INTO parties(fichier, numero, position, jaune, rouge, resultat, "
                    "points_jaune, points_rouge, forfait, forfait_couleur, forfait_raison, coups, "
                    "temps_jaune, temps_rouge, hasard_jaune, hasard_rouge, analysee, date) VALUES "
                    "(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    // The places follow the column list above, so a column inserted there shifts all those after
    // it. When the forfeit's colour is VIDE, its word is stored as an empty string.
    r.lier(1, fichier)
        .lier(2, numero)
        .lier(3, position)
        .lier(4, jaune)
        .lier(5, rouge)
        .lier(6, int64_t(p.resultat))
        .lier(7, int64_t(p.score.nbJaunes))
        .lier(8, int64_t(p.score.nbRouges))
        .lier(9, p.forfait.couleur == VIDE ? std::string() : p.forfait.mot())
        .lier(10, int64_t(p.forfait.couleur))
        .lier(11, p.forfait.detail)
        .lier(12, int64_t(p.coups.size()))
        .lier(13, p.temps[JAUNE])
        .lier(14, p.temps[ROUGE])
        .lier(15, int64_t(ij.auHasard))
        .lier(16, int64_t(ir.auHasard))
        .lier(17, int64_t(!p.analyse.empty()))
        .lier(18, p.date);
    return r.executer();
}

} // namespace

Erreur importerParties(Base &base, const std::string &dossier, const std::string &fichier,
                       int &importees) {
    importees = 0;
    const std::string chemin = dossier + "/" + fichier;
    // A file that does not exist yet means nothing to import, not an error. O_NOFOLLOW makes open
    // fail when the last part of the path is a symbolic link.
    const int fd = open(chemin.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return errno == ENOENT
                   ? Erreur{}
                   : echec(langue::formater(_("%s: %s"), chemin.c_str(), strerror(errno)));
    struct stat s;
    std::string contenu;
    // Begun before the mark is read, so that the old mark, the rows and the new mark belong to one
    // transaction. A return before valider commits nothing, and the same bytes are read again next
    // time.
    Transaction t(base);
    const Marque marque = marqueDe(base, fichier);
    Erreur e = t.erreur();
    if (!e && (fstat(fd, &s) != 0 || !S_ISREG(s.st_mode)))
        e = echec(langue::formater(_("%s is not a regular file"), chemin.c_str()));
    // The mark is only meaningful in a file that grows: in a shorter one, it no longer points at
    // the start of a line not yet imported.
    if (!e && s.st_size < marque.octets)
        e = echec(langue::formater(
            langue::pluriel("%s is shorter than the part already imported (%lld byte): it was "
                            "replaced or cut",
                            "%s is shorter than the part already imported (%lld bytes): it was "
                            "replaced or cut",
                            (unsigned long)marque.octets),
            chemin.c_str(), (long long)marque.octets));
    if (!e) e = lireDepuis(fd, off_t(marque.octets), contenu);
    close(fd);
    // Adds the path only to a message that does not begin with it, such as the bare strerror text
    // from lireDepuis.
    if (e)
        return echec(e.raison.rfind(chemin, 0) == 0
                         ? e.raison
                         : langue::formater(_("%s: %s"), chemin.c_str(), e.raison.c_str()));

    std::map<std::string, int64_t> versions;
    {
        Requete r(base, "SELECT nom, id FROM versions");
        while (r.ligne()) versions[r.texte(0)] = r.entier(1);
        if (r.erreur()) return r.erreur();
    }
    int64_t octets = marque.octets, parties = marque.parties;
    // Only text closed by a newline is taken. With the mark at 100, a line of 3 characters, an
    // empty line and an unfinished tail: the first gets position 100 and brings octets to 104, the
    // second brings it to 105, and the tail waits for the next import, which starts at 105.
    for (size_t debut = 0, fin; (fin = contenu.find('\n', debut)) != std::string::npos;
         debut = fin + 1) {
        const std::string ligne = contenu.substr(debut, fin - debut);
        const int64_t position = octets;
        octets += int64_t(ligne.size() + 1);
        if (ligne.find_first_not_of(" \t\r") == std::string::npos) continue;
        Partie p;
        Reglages reglages;
        bool estReglages = false;
        Erreur faute = lireLigne(ligne, p, reglages, estReglages);
        // Blank lines and settings move octets but not parties, whereas a line that lireLigne
        // refuses does take a number.
        if (!faute && estReglages) continue;
        ++parties; // its number in the file, as arbitre rejouer counts
        if (!faute) faute = verifierPartie(p);
        const auto jaune = versions.find(p.jaune), rouge = versions.find(p.rouge);
        if (!faute && (jaune == versions.end() || rouge == versions.end()))
            faute =
                echec(langue::formater(_("its players are not versions of the arena (%s, %s)"),
                                       affichable(p.jaune).c_str(), affichable(p.rouge).c_str()));
        // A faulty game is passed for good: the mark moves beyond it, so it does not hold back the
        // games after it.
        if (faute) {
            avertir(langue::formater(_("%s, game %lld skipped: %s"), chemin.c_str(),
                                     (long long)parties, faute.raison.c_str()));
            continue;
        }
        if (Erreur e = inserer(base, fichier, parties, position, p, jaune->second, rouge->second))
            return e;
        ++importees;
    }
    // Written even when no game was inserted, so that settings and skipped lines are not read
    // again.
    Requete r(base,
              "INSERT OR REPLACE INTO importations(fichier, octets, parties) VALUES (?, ?, ?)");
    if (Erreur e = r.lier(1, fichier).lier(2, octets).lier(3, parties).executer()) return e;
    return t.valider();
}

// Nothing may be writing to the file during this call, as a line still being appended looks just
// like a torn one. Without the cut, the next record appended would join the torn text on one line.
Erreur reparerFin(const std::string &chemin, long &coupes) {
    coupes = 0;
    const int fd = open(chemin.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return errno == ENOENT
                   ? Erreur{}
                   : echec(langue::formater(_("%s: %s"), chemin.c_str(), strerror(errno)));
    struct stat s;
    Erreur e;
    if (fstat(fd, &s) != 0 || !S_ISREG(s.st_mode))
        e = echec(langue::formater(_("%s is not a regular file"), chemin.c_str()));
    off_t fin = e ? 0 : s.st_size;
    // Back to just after the last newline, a block at a time from the end.
    char bloc[65536];
    // fin stays equal to debut + i during the scan, and the loop's step runs once more on the
    // newline itself, hence the ++fin. With "ab", a newline and "cd", the size is 5: the newline
    // is found at i = 3, fin drops to 2 and returns to 3, and 2 bytes are cut. A file without a
    // newline brings fin to 0 and is emptied.
    for (bool trouve = false; !e && !trouve && fin > 0;) {
        const off_t debut = fin > off_t(sizeof bloc) ? fin - off_t(sizeof bloc) : 0;
        const ssize_t lu = pread(fd, bloc, size_t(fin - debut), debut);
        // A short read is an error here, since fin is counted back from the end of a full block.
        if (lu != fin - debut) {
            e = echec(langue::formater(_("%s: cannot be read"), chemin.c_str()));
            break;
        }
        for (ssize_t i = lu; i > 0 && !trouve; --i, --fin) trouve = bloc[i - 1] == '\n';
        if (trouve) ++fin;
    }
    if (!e && fin < s.st_size) {
        if (ftruncate(fd, fin) != 0)
            e = echec(langue::formater(_("%s: %s"), chemin.c_str(), strerror(errno)));
        else
            coupes = long(s.st_size - fin);
    }
    close(fd);
    return e;
}

Erreur relirePartie(Base &base, const std::string &dossier, int64_t id, Partie &partie,
                    std::string &fichier, int &numero, bool &introuvable) {
    // Becomes true only when the database has no such id; a file or line that cannot be read gives
    // an error and leaves it false.
    introuvable = false;
    int64_t position = 0;
    {
        Requete q(base, "SELECT fichier, numero, position FROM parties WHERE id = ?");
        q.lier(1, id);
        if (!q.ligne()) {
            if (q.erreur()) return q.erreur();
            introuvable = true;
            return echec(langue::formater(_("no game %lld in the arena."), (long long)id));
        }
        fichier = q.texte(0);
        numero = int(q.entier(1));
        position = q.entier(2);
    }
    // The database names files inside the arena's folder; nothing else is read.
    if (fichier.empty() || fichier[0] == '/' || fichier.find("..") != std::string::npos ||
        position < 0)
        return echec(langue::formater(_("game %lld: place refused."), (long long)id));
    const std::string chemin = dossier + "/" + fichier;
    // O_NONBLOCK keeps open from waiting on a named pipe before fstat can reject it.
    const int fd = open(chemin.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) return echec(langue::formater(_("%s: %s"), fichier.c_str(), strerror(errno)));
    struct stat s;
    // The extra byte is for the newline of a line of exactly LIGNE_MAX characters. A longer line
    // fills the buffer without one and is refused below.
    std::string ligne(LIGNE_MAX + 1, '\0');
    size_t lu = 0;
    Erreur e;
    if (fstat(fd, &s) != 0 || !S_ISREG(s.st_mode))
        e = echec(langue::formater(_("%s is not a regular file"), fichier.c_str()));
    // pread may return less than asked, so reading resumes at lu until a newline, the end of the
    // file or a full buffer. Only the new bytes are searched each time.
    while (!e && lu < ligne.size()) {
        const ssize_t n =
            pread(fd, ligne.data() + lu, ligne.size() - lu, off_t(position) + off_t(lu));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) e = echec(langue::formater(_("%s: %s"), fichier.c_str(), strerror(errno)));
        if (n <= 0) break;
        if (memchr(ligne.data() + lu, '\n', size_t(n))) {
            lu += size_t(n);
            break;
        }
        lu += size_t(n);
    }
    close(fd);
    if (e) return e;
    const size_t fin = ligne.find('\n');
    if (fin == std::string::npos || fin >= lu)
        return echec(langue::formater(_("%s, game %d: line not found or too long"), fichier.c_str(),
                                      numero));
    // The last read may have brought in the start of the following lines; only the text before the
    // first newline is this game's record.
    ligne.resize(fin);
    if (Erreur f = depuisJson(ligne, partie))
        return echec(
            langue::formater(_("%s, game %d: %s"), fichier.c_str(), numero, f.raison.c_str()));
    return {};
}

} // namespace arbitre
