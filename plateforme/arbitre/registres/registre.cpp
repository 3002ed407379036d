#include "registres/registre.h"

#include "commun/fichiers.h"

#include "commun/lecture.h"
#include "commun/processus.h"
#include "commun/texte.h"
#include "langue.h"
#include "partie/regles.h"
#include "plateau.h"
#include "registres/enregistrement.h"
#include "registres/evaluation.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace arbitre {

Erreur verifierPartie(const Partie &p) {
    Position position = p.depart;
    for (const Coup &c : p.ouverture) {
        if (!estLegal(position, c))
            return echec(langue::formater(_("opening move %d -> %d illegal"), int(c.origine),
                                          int(c.destination)));
        position = jouerCoup(position, c.origine, c.destination);
    }
    std::vector<Position> positions{position}; // for the analysis, when the game has one
    for (size_t k = 0; k < p.coups.size(); ++k) {
        const CoupJoue &c = p.coups[k];
        if (!estLegal(position, c.coup) || position.tour != c.couleur)
            return echec(langue::formater(_("move %zu (%d -> %d) illegal"), k + 1,
                                          int(c.coup.origine), int(c.coup.destination)));
        const ListeCoups l = getCoupsLegaux(position);
        if (l.coups[c.indice].origine != c.coup.origine ||
            l.coups[c.indice].destination != c.coup.destination)
            return echec(
                langue::formater(_("move %zu: index %d is not this move"), k + 1, int(c.indice)));
        position = jouerCoup(position, c.coup.origine, c.coup.destination);
        if (!p.analyse.empty()) positions.push_back(position);
    }
    if (!p.analyse.empty())
        if (Erreur e = verifierAnalyse(p.analyse, positions)) return e;
    const Score s = evaluerScore(position);
    if (memcmp(&s, &p.score, sizeof s) != 0)
        return echec(_("the score does not match the final position"));
    if (p.forfait.couleur != VIDE) {
        if (p.resultat != (p.forfait.couleur == JAUNE ? ROUGE : JAUNE))
            return echec(_("the result contradicts the forfeit"));
    } else {
        if (getCoupsLegaux(position).nombre != 0)
            return echec(_("unfinished game without a forfeit"));
        if (p.resultat != plateau::vainqueur(s))
            return echec(_("the result contradicts the final position"));
    }
    return {};
}

namespace {

// A path as it can be pasted into a shell, and shown safely.
std::string pourLeShell(const std::string &chemin) {
    if (!chemin.empty() &&
        chemin.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTU"
                                 "VWXYZ0123456789/._-+=:,@%") == std::string::npos)
        return affichable(chemin);
    std::string r = "'";
    for (char c : chemin) r += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return affichable(r + "'");
}

bool blanc(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

// Whether a line from offset debut to the end of the file starts a record (after blanks and NUL
// bytes). Looks no further than a bound: past it, the answer is yes (the safe one: nothing is
// said to be cut that might hold a game).
bool recordApres(int fd, uint64_t debut) {
    constexpr uint64_t BORNE = uint64_t(64) << 20;
    char morceau[65536];
    bool enDebut = true;
    for (uint64_t lu = 0; lu < BORNE;) {
        const ssize_t n = pread(fd, morceau, sizeof morceau, off_t(debut + lu));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return n < 0;
        for (ssize_t i = 0; i < n; ++i) {
            const char c = morceau[i];
            if (c == '\n')
                enDebut = true;
            else if (enDebut && c == '{')
                return true;
            else if (!blanc(c) && c != '\0')
                enDebut = false;
        }
        lu += uint64_t(n);
        if (signalRecu()) return true;
    }
    return true;
}

// How to repair a file with nothing readable from offset debut to its end: cut it there.
std::string couper(const std::string &fichier, uint64_t debut, bool nul) {
    const std::string x = std::to_string(debut), f = pourLeShell(fichier);
    return langue::formater(nul ? _("nothing is readable from byte %s to the end of the file (null "
                                    "bytes, as a sudden stop of the machine leaves): cut the file "
                                    "at that byte with \"truncate -s %s %s\", then run again")
                                : _("nothing is readable from byte %s to the end of the file: cut "
                                    "the file at that byte with \"truncate -s %s %s\", then run "
                                    "again"),
                            x.c_str(), x.c_str(), f.c_str());
}

// How to repair a file damaged from offset debut, where a line holds bytes no record has: a
// tail with nothing readable is cut; NUL bytes in the middle are taken out; anything else is
// for a person to fix.
std::string reparation(int fd, const std::string &fichier, uint64_t debut, bool nul) {
    const std::string f = pourLeShell(fichier);
    if (!recordApres(fd, debut)) return couper(fichier, debut, nul);
    if (nul)
        return langue::formater(_("a record never holds a null byte: take them out with \"tr -d "
                                  "'\\000' < %s > %s.repare\", check %s.repare, put it in the "
                                  "place of %s, then run again"),
                                f.c_str(), f.c_str(), f.c_str(), f.c_str());
    return _("fix or remove this line, then run again");
}

// What a damaged line starts with, in words.
std::string premierOctet(char c) {
    if (c == '\0') return _("a null byte");
    char t[8];
    snprintf(t, sizeof t, "0x%02x", unsigned(uint8_t(c)));
    return uint8_t(c) < 0x80 && c >= ' '
               ? langue::formater(P_("quoted", "'%s'"), std::string(1, c).c_str())
               : langue::formater(_("the byte %s"), t);
}

} // namespace

Erreur lireRegistre(const std::string &fichier, Registre &registre) {
    int fd = -1;
    if (Erreur e = ouvrirFichierOrdinaire(fichier, fd)) return e;
    Erreur erreur;
    const auto traiter = [&](const Ligne &l) {
        size_t k = 0;
        while (k < l.texte.size() && blanc(l.texte[k])) ++k;
        // A record's line starts with '{': any other byte (a NUL of a crashed machine's tail, a
        // fragment) is damage, refused with a way to repair it rather than passed over.
        if (k < l.texte.size() && l.texte[k] != '{') {
            erreur = echec(langue::formater(
                _("%s, line %ld: damaged line: it starts with %s instead of '{'; %s"),
                fichier.c_str(), l.numero, premierOctet(l.texte[k]).c_str(),
                reparation(fd, fichier, l.debut, l.texte.find('\0') != std::string_view::npos)
                    .c_str()));
            return false;
        }
        if (l.tropLongue) {
            erreur = echec(langue::formater(_("%s, line %ld: line longer than %zu bytes"),
                                            fichier.c_str(), l.numero, LIGNE_MAX));
            return false;
        }
        if (k == l.texte.size()) return true;
        Partie p;
        Reglages r;
        bool estReglages = false;
        if (Erreur e = lireLigne(std::string(l.texte), p, r, estReglages)) {
            if (!l.complete)
                erreur = echec(langue::formater(
                    _("%s, line %ld: record unfinished at the end of the file (%s); %s"),
                    fichier.c_str(), l.numero, e.raison.c_str(),
                    couper(fichier, l.debut, false).c_str()));
            else
                erreur = echec(langue::formater(_("%s, line %ld: invalid record: %s"),
                                                fichier.c_str(), l.numero, e.raison.c_str()));
        } else if (estReglages) {
            if (registre.aReglages || !registre.parties.empty())
                erreur = echec(langue::formater(
                    _("%s, line %ld: tournament settings elsewhere than at the head of the file"),
                    fichier.c_str(), l.numero));
            registre.aReglages = true;
            registre.reglages = r;
        } else if (Erreur e = verifierPartie(p)) {
            erreur = echec(langue::formater(_("%s, line %ld: inconsistent game: %s"),
                                            fichier.c_str(), l.numero, e.raison.c_str()));
        } else {
            registre.parties.push_back(std::move(p));
        }
        return !erreur;
    };
    try {
        const Erreur lecture = parcourirLignes(fd, fichier, LIGNE_MAX, traiter);
        if (!erreur) erreur = lecture;
    } catch (const std::bad_alloc &) {
        erreur = echec(langue::formater(_("%s: out of memory while reading"), fichier.c_str()));
    }
    close(fd);
    return erreur;
}

Erreur lireParties(const std::string &fichier, std::vector<Partie> &parties) {
    Registre r;
    if (Erreur e = lireRegistre(fichier, r)) return e;
    parties.insert(parties.end(), r.parties.begin(), r.parties.end());
    return {};
}

namespace {

// Checks that the file ends with a whole line, so that what is appended starts a line of its
// own: a line cut short (by a crash of the machine) would otherwise swallow the next record.
Erreur verifierFin(const Ecriture &e) {
    struct stat s;
    if (fstat(e.fd, &s) != 0)
        return echec(langue::formater(_("%s: %s"), e.fichier.c_str(), strerror(errno)));
    const uint64_t taille = uint64_t(s.st_size);
    char dernier = '\n';
    if (taille == 0 || (pread(e.fd, &dernier, 1, off_t(taille - 1)) == 1 && dernier == '\n'))
        return {};
    // The last line: from the byte after the last newline, looked for backwards.
    char morceau[65536];
    uint64_t debut = 0;
    for (uint64_t fin = taille; fin > 0 && debut == 0;) {
        const uint64_t n = std::min<uint64_t>(fin, sizeof morceau);
        if (pread(e.fd, morceau, size_t(n), off_t(fin - n)) != ssize_t(n))
            return echec(langue::formater(_("%s: %s"), e.fichier.c_str(), strerror(errno)));
        for (uint64_t i = n; i > 0 && debut == 0; --i)
            if (morceau[i - 1] == '\n') debut = fin - n + i;
        fin -= n;
    }
    std::string ligne;
    if (taille - debut <= LIGNE_MAX) {
        ligne.resize(size_t(taille - debut));
        if (pread(e.fd, ligne.data(), ligne.size(), off_t(debut)) != ssize_t(ligne.size()))
            return echec(langue::formater(_("%s: %s"), e.fichier.c_str(), strerror(errno)));
    }
    // Its number, counted only here, where something is wrong.
    long numero = 1;
    for (uint64_t lu = 0; lu < debut;) {
        const ssize_t n =
            pread(e.fd, morceau, size_t(std::min<uint64_t>(sizeof morceau, debut - lu)), off_t(lu));
        if (n <= 0) break;
        numero += std::count(morceau, morceau + n, '\n');
        lu += uint64_t(n);
    }
    Partie p;
    Reglages r;
    bool estReglages = false;
    const bool entiere = !ligne.empty() && !lireLigne(ligne, p, r, estReglages);
    const std::string f = pourLeShell(e.fichier);
    if (entiere)
        return echec(langue::formater(
            _("%s, line %ld: the last line has no end of line: nothing is added after it; it is "
              "whole: add its end of line with \"echo >> %s\", then run again"),
            e.fichier.c_str(), numero, f.c_str()));
    return echec(langue::formater(
        _("%s, line %ld: the last line has no end of line: nothing is added after it; %s"),
        e.fichier.c_str(), numero,
        couper(e.fichier, debut, ligne.find('\0') != std::string::npos).c_str()));
}

} // namespace

Erreur verrouiller(const std::string &fichier, Ecriture &e, int attenteMs) {
    e.fichier = fichier;
    const auto limite = std::chrono::steady_clock::now() + std::chrono::milliseconds(attenteMs);
    for (;;) {
        if (Erreur r = ouvrirFichierOrdinaire(fichier, e.fd, O_RDWR | O_APPEND | O_CREAT)) return r;
        struct stat ouvert;
        if (fstat(e.fd, &ouvert) != 0) {
            const int n = errno;
            fermerEcriture(e);
            return echec(langue::formater(_("%s: %s"), fichier.c_str(), strerror(n)));
        }
        // Another referee may hold the file for a moment (arbitre analyser rewriting it): it is
        // waited for, a bounded time.
        int n = 0;
        while (flock(e.fd, LOCK_EX | LOCK_NB) != 0) {
            n = errno;
            if (n != EWOULDBLOCK && n != EINTR) break;
            if (signalRecu()) {
                n = EINTR;
                break;
            }
            if (std::chrono::steady_clock::now() >= limite) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            n = 0;
        }
        if (n != 0) {
            fermerEcriture(e);
            if (n == EINTR)
                return echec(langue::formater(_("%s: wait interrupted"), fichier.c_str()));
            return echec(
                n == EWOULDBLOCK
                    ? langue::formater(_("%s is already used by another referee"), fichier.c_str())
                    : langue::formater(_("%s: %s"), fichier.c_str(), strerror(n)));
        }
        // The lock holds the file that was opened: if the one that held it before put a new
        // file in its place (a rewrite renames), appending to the old one would lose the
        // records; the new one is opened and locked instead.
        struct stat chemin;
        if (stat(fichier.c_str(), &chemin) == 0 && chemin.st_dev == ouvert.st_dev &&
            chemin.st_ino == ouvert.st_ino)
            break;
        fermerEcriture(e);
        if (std::chrono::steady_clock::now() >= limite)
            return echec(
                langue::formater(_("%s is already used by another referee"), fichier.c_str()));
    }
    return {};
}

Erreur ouvrirEcriture(const std::string &fichier, Ecriture &e, int attenteMs) {
    if (Erreur r = verrouiller(fichier, e, attenteMs)) return r;
    if (Erreur r = verifierFin(e)) {
        fermerEcriture(e);
        return r;
    }
    return {};
}

Erreur ecrireLigne(Ecriture &e, const std::string &ligne) {
    struct stat avant;
    if (fstat(e.fd, &avant) != 0)
        return echec(langue::formater(_("%s: %s"), e.fichier.c_str(), strerror(errno)));
    const std::string texte = ligne + "\n";
    if (ecrireTout(e.fd, texte)) return {};
    const int erreur = errno;
    // What was written of the line goes: the file keeps whole records only.
    const bool defait = ftruncate(e.fd, avant.st_size) == 0;
    return echec(langue::formater(defait ? _("%s: %s; the incomplete record was removed")
                                         : _("%s: %s; the incomplete record could not be removed"),
                                  e.fichier.c_str(), strerror(erreur)));
}

void fermerEcriture(Ecriture &e) {
    if (e.fd >= 0) close(e.fd);
    e.fd = -1;
}

Ecriture::Ecriture(Ecriture &&autre) noexcept
    : fd(std::exchange(autre.fd, -1)), fichier(std::move(autre.fichier)) {}

Ecriture &Ecriture::operator=(Ecriture &&autre) noexcept {
    if (this != &autre) {
        fermerEcriture(*this);
        fd = std::exchange(autre.fd, -1);
        fichier = std::move(autre.fichier);
    }
    return *this;
}

Ecriture::~Ecriture() {
    fermerEcriture(*this);
}

Erreur ajouterLigne(const std::string &fichier, const std::string &ligne) {
    Ecriture e;
    if (Erreur r = ouvrirEcriture(fichier, e)) return r;
    return ecrireLigne(e, ligne);
}

Erreur lireLignes(const std::string &fichier, std::vector<std::string> &lignes) {
    if (autreQueFichierOrdinaire(fichier)) return echec(pasUnFichierOrdinaire(fichier));
    std::ifstream f(fichier);
    if (!f) return echec(langue::formater(_("%s: %s"), fichier.c_str(), strerror(errno)));
    std::string ligne;
    while (std::getline(f, ligne))
        if (!ligne.empty()) lignes.push_back(ligne);
    return {};
}

} // namespace arbitre
