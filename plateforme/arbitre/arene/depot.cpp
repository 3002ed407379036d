/*
 * Takes a player's upload from raw bytes to a program ready to play, and removes it again. deposer
 * checks the names and content, makes a new folder depots/player/unique under the arena, fills it
 * through remplirDepot and records in the Joueur how to run it. verifierDepot comes next: it
 * compiles the upload when it is source, then tries the player. Nothing else remembers what an
 * upload is: verifierDepot and retirerDepot recognise one by the paths in its configuration, which
 * must keep the shape deposer gave them.
 */
#include "arene/depot.h"

#include "arene/compilation.h"
#include "arene/deballage.h"
#include "arene/dossiers.h"
#include "arene/inscriptions.h"
#include "commun/fichiers.h"
#include "commun/horodatage.h"
#include "commun/processus.h"
#include "commun/secret.h"
#include "commun/texte.h"
#include "langue.h"
#include "series/verification.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace arbitre {

namespace {

// These names are written by deposer and remplir and matched again by sourcesDuDepot and
// retirerDepot. Changing one makes the uploads already stored unrecognisable to both.
constexpr const char *DEPOTS = "depots";
constexpr const char *FICHIERS = "fichiers";
constexpr const char *PROGRAMME = "programme";
constexpr const char *ARCHIVE = "archive"; // the archive unpacked, before its top is chosen
constexpr const char *JOUEUR = "joueur";   // the name of the program in an upload's files

// PROGRAMME is run directly, the scripts through their interpreter, and C and CPP through the
// program compiled from them.
enum class Genre { PROGRAMME, PYTHON, JAVASCRIPT, C, CPP, ARCHIVE };

struct Extension {
    const char *fin;
    Genre genre;
};
// The order is a priority in choisirProgramme: joueur.py wins over joueur.c. For extensionDe it
// does not matter, since no ending here is the end of another. A new source ending must also be
// known to langageDe and sourcesDuDepot, or the upload would never be compiled.
constexpr Extension EXTENSIONS[] = {{".tar.gz", Genre::ARCHIVE},
                                    {".tgz", Genre::ARCHIVE},
                                    {".py", Genre::PYTHON},
                                    {".js", Genre::JAVASCRIPT},
                                    {".mjs", Genre::JAVASCRIPT},
                                    {".cjs", Genre::JAVASCRIPT},
                                    {".c", Genre::C},
                                    {".cpp", Genre::CPP},
                                    {".cc", Genre::CPP},
                                    {".cxx", Genre::CPP}};

// The name must be longer than the ending, so ".py" alone does not match. Case counts: "bot.PY"
// has no known extension.
bool finit(const std::string &nom, const char *fin) {
    const size_t n = strlen(fin);
    return nom.size() > n && nom.compare(nom.size() - n, n, fin) == 0;
}

// The extension that tells how to run a file, or none (a program).
const Extension *extensionDe(const std::string &nom) {
    for (const Extension &e : EXTENSIONS)
        if (finit(nom, e.fin)) return &e;
    return nullptr;
}

// "/a/b" gives "/a"; "/a", or a path without a slash, gives "/".
std::string parent(const std::string &chemin) {
    const size_t barre = chemin.rfind('/');
    return barre == 0 || barre == std::string::npos ? "/" : chemin.substr(0, barre);
}

// A name no other upload has: the date, then random digits.
std::string nomUnique() {
    std::string date = horodatage();
    std::erase(date, ':');
    std::erase(date, '-');
    // The random part separates uploads made at the same moment; if two names still clash, deposer
    // draws another.
    return date + "-" + jetonAuHasard().substr(0, 12);
}

// How to run the program `nom` of the upload's files.
void remplir(const std::string &depot, const std::string &nom, Genre genre, Joueur &config) {
    const std::string fichiers = depot + "/" + FICHIERS;
    // Only the folder, the program and the arguments are set; the other fields keep what the
    // caller put there.
    config.dossier = fichiers;
    config.arguments.clear();
    switch (genre) {
    case Genre::PYTHON:
    case Genre::JAVASCRIPT:
        config.programme = genre == Genre::PYTHON ? "python3" : "node";
        config.arguments = {fichiers + "/" + nom};
        break;
    case Genre::C:
    case Genre::CPP:
        // This program does not exist yet: verifierDepot has it compiled. It lies beside the
        // files' folder, not in it, so it cannot collide with a name from the upload.
        config.programme = depot + "/" + PROGRAMME;
        break;
    default:
        // Reached for PROGRAMME only: choisirProgramme never answers ARCHIVE, and a lone file
        // reaches remplir only when it is not an archive.
        config.programme = fichiers + "/" + nom;
    }
}

bool fichierOrdinaire(int dossier, const std::string &nom, bool executable) {
    struct stat s;
    // Links are not followed, so a symbolic link is never an ordinary file here, whatever it
    // points to.
    return fstatat(dossier, nom.c_str(), &s, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(s.st_mode) &&
           (!executable || (s.st_mode & 0111));
}

// The names at the top of a folder.
std::vector<std::string> noms(int dossier) {
    std::vector<std::string> r;
    // closedir closes the descriptor it was given, hence a duplicate. The duplicate shares its
    // reading position with dossier, so a descriptor serves for one listing; each caller lists a
    // folder it has just opened.
    const int fd = fcntl(dossier, F_DUPFD_CLOEXEC, 0);
    DIR *d = fd < 0 ? nullptr : fdopendir(fd);
    if (!d) {
        if (fd >= 0) close(fd);
        // A folder that cannot be listed looks empty to the callers.
        return r;
    }
    while (const dirent *e = readdir(d))
        if (strcmp(e->d_name, ".") != 0 && strcmp(e->d_name, "..") != 0) r.push_back(e->d_name);
    closedir(d);
    // readdir promises no order; sorting gives the compiler its sources in the same order each
    // time.
    std::sort(r.begin(), r.end());
    return r;
}

// The program of an archive's folder, by the rule of depot.h.
Erreur choisirProgramme(int dossier, std::string &nom, Genre &genre) {
    // A "joueur" without an execute bit is passed over, and the search goes on with the
    // extensions.
    if (fichierOrdinaire(dossier, JOUEUR, true)) {
        nom = JOUEUR;
        genre = Genre::PROGRAMME;
        return {};
    }
    for (const Extension &e : EXTENSIONS) {
        if (e.genre == Genre::ARCHIVE) continue;
        // No execute bit is asked for: an interpreter or the compiler will read this file.
        if (fichierOrdinaire(dossier, JOUEUR + std::string(e.fin), false)) {
            nom = JOUEUR + std::string(e.fin);
            genre = e.genre;
            return {};
        }
    }
    std::vector<std::string> executables;
    for (const std::string &n : noms(dossier))
        if (fichierOrdinaire(dossier, n, true)) executables.push_back(n);
    // A lone executable is started directly, whatever its extension: "bot.py" with its execute bit
    // is run by its own first line, not through python3.
    if (executables.size() == 1) {
        nom = executables[0];
        genre = Genre::PROGRAMME;
        return {};
    }
    if (executables.empty())
        return echec(_("no program to start in the archive: the top of its folder needs an "
                       "executable file \"joueur\", \"joueur.py\", \"joueur.js\" (or .mjs, .cjs), "
                       "a source \"joueur.c\" or \"joueur.cpp\" (or .cc, .cxx), or a single "
                       "executable file"));
    return echec(langue::formater(
        _("no program to start in the archive (%zu executable files at the top): the top of its "
          "folder needs an executable file \"joueur\", \"joueur.py\", \"joueur.js\" (or .mjs, "
          ".cjs), a source \"joueur.c\" or \"joueur.cpp\" (or .cc, .cxx), or a single "
          "executable file"),
        executables.size()));
}

// Unpacks the archive into the upload's folder as its files: its single top folder, when it
// has one and nothing beside it, becomes the files' folder.
Erreur deballerDans(int depot, std::string_view contenu) {
    bool cree = false;
    const Descripteur archive = ouvrirSousDossier(depot, ARCHIVE, 0755, &cree);
    // The folder must have been made by this call; one found there is refused, since deballer
    // expects it empty.
    if (archive.fd < 0 || !cree)
        return echec(langue::formater(_("%s: %s"), ARCHIVE, strerror(errno)));
    if (Erreur e = deballer(contenu, archive.fd)) return e;
    const std::vector<std::string> dedans = noms(archive.fd);
    struct stat s;
    // Only one level is lifted: "bot/joueur.py" becomes fichiers/joueur.py, but "a/bot/joueur.py"
    // becomes fichiers/bot/joueur.py, where choisirProgramme does not look. A lone file at the top
    // stays where it is, and the whole folder is renamed instead.
    if (dedans.size() == 1 &&
        fstatat(archive.fd, dedans[0].c_str(), &s, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISDIR(s.st_mode)) {
        // The move empties the archive folder, which is what lets it be removed as a plain empty
        // directory.
        if (renameat(archive.fd, dedans[0].c_str(), depot, FICHIERS) != 0 ||
            unlinkat(depot, ARCHIVE, AT_REMOVEDIR) != 0)
            return echec(langue::formater(_("%s: %s"), FICHIERS, strerror(errno)));
    } else if (renameat(depot, ARCHIVE, depot, FICHIERS) != 0) {
        return echec(langue::formater(_("%s: %s"), FICHIERS, strerror(errno)));
    }
    return {};
}

// Stores the upload into its new, empty folder and says how to run it.
Erreur remplirDepot(int depot, const std::string &chemin, const Extension *extension,
                    std::string_view contenu, Joueur &config) {
    if (extension && extension->genre == Genre::ARCHIVE) {
        if (Erreur e = deballerDans(depot, contenu)) return e;
        const Descripteur fichiers(
            openat(depot, FICHIERS, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (fichiers.fd < 0) return echec(langue::formater(_("%s: %s"), FICHIERS, strerror(errno)));
        std::string nom;
        Genre genre;
        // nom and genre have no meaning before this succeeds; each of its successful returns sets
        // both.
        if (Erreur e = choisirProgramme(fichiers.fd, nom, genre)) return e;
        remplir(chemin, nom, genre, config);
        return {};
    }
    bool cree = false;
    const Descripteur fichiers = ouvrirSousDossier(depot, FICHIERS, 0755, &cree);
    if (fichiers.fd < 0 || !cree)
        return echec(langue::formater(_("%s: %s"), FICHIERS, strerror(errno)));
    // The author's file name is dropped and only its extension kept: "my-bot.cpp" is stored as
    // joueur.cpp, a program as joueur.
    const std::string nom = JOUEUR + std::string(extension ? extension->fin : "");
    const Descripteur f(openat(fichiers.fd, nom.c_str(),
                               O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    // The final mode comes once the content is whole. A program needs its execute bits; a script
    // or a source is only read. fsync pushes the content to disk before the upload is reported as
    // stored.
    if (f.fd < 0 || !ecrireTout(f.fd, contenu) || fchmod(f.fd, extension ? 0644 : 0755) != 0 ||
        fsync(f.fd) != 0)
        return echec(langue::formater(_("%s: %s"), nom.c_str(), strerror(errno)));
    remplir(chemin, nom, extension ? extension->genre : Genre::PROGRAMME, config);
    return {};
}

// The sources an upload's program is compiled from, when its configuration is an upload's
// compiled program: every source at the top of its files in the language of its joueur.*.
bool sourcesDuDepot(const Joueur &config, Langage &langage, std::vector<std::string> &sources) {
    const std::string depot = parent(config.dossier);
    // Only remplir's C and C++ case produces this pair of paths. For a script or a ready program
    // the answer is no, and verifierDepot goes straight to the trial.
    if (config.dossier != depot + "/" + FICHIERS || config.programme != depot + "/" + PROGRAMME)
        return false;
    const Descripteur fichiers(
        open(config.dossier.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (fichiers.fd < 0) return false;
    langage = Langage::AUCUN;
    // The first name found decides the language, in the same order as in EXTENSIONS.
    for (const char *source : {"joueur.c", "joueur.cpp", "joueur.cc", "joueur.cxx"})
        if (fichierOrdinaire(fichiers.fd, source, false)) {
            langage = langageDe(source);
            break;
        }
    if (langage == Langage::AUCUN) return false;
    sources.clear();
    // With joueur.cpp, util.cc and old.c, the first two are compiled together and old.c is left
    // out. Sources in subfolders are not looked at.
    for (const std::string &n : noms(fichiers.fd))
        if (langageDe(n) == langage && fichierOrdinaire(fichiers.fd, n, false))
            sources.push_back(n);
    return true;
}

} // namespace

bool nomDeDepotValide(const std::string &nom) {
    // The name never becomes a path: it gives the extension and appears in messages. Once it has
    // passed here, deposer prints it without escaping it.
    if (nom.empty() || nom.size() > NOM_DEPOT_MAX || nom[0] == '.' || nom[0] == '-') return false;
    return std::all_of(nom.begin(), nom.end(), [](char c) {
        // The cast matters: isalnum is undefined for a negative char, which a byte above 0x7f can
        // be.
        return isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '+' ||
               c == '.';
    });
}

Erreur deposer(const std::string &dossierArene, const std::string &nomJoueur,
               const std::string &nomFichier, std::string_view contenu, Joueur &config) {
    // All the checks on names and content come before the disk is touched, so these refusals have
    // nothing to undo. This name becomes a folder's name below.
    if (!nomDeJoueurValide(nomJoueur))
        return echec(langue::formater(_("invalid player name: \"%s\" (1 to 32 letters, digits, "
                                        "\"_\", \"-\" or \".\")"),
                                      affichable(extrait(nomJoueur)).c_str()));
    if (!nomDeDepotValide(nomFichier))
        return echec(langue::formater(_("file name refused: \"%s\" (1 to %zu letters, digits, "
                                        "\"_\", \"-\", \"+\" or \".\", without \".\" or \"-\" "
                                        "at the start)"),
                                      affichable(extrait(nomFichier)).c_str(), NOM_DEPOT_MAX));
    if (contenu.empty()) return echec(langue::formater(_("empty upload: %s"), nomFichier.c_str()));
    if (contenu.size() > size_t(DEPOT_MAX))
        return echec(langue::formater(_("upload too large: %s has %zu bytes, %ld MiB at most"),
                                      nomFichier.c_str(), contenu.size(), DEPOT_MAX >> 20));
    const Extension *extension = extensionDe(nomFichier);
    // Without a known extension, the first bytes must show that the system can start the file. The
    // literal is cut after \x7f because the E of ELF would otherwise be read as one more
    // hexadecimal digit.
    if (!extension &&
        !contenu.starts_with("\x7f"
                             "ELF") &&
        !contenu.starts_with("#!"))
        return echec(langue::formater(_("%s is neither a program (ELF, or a script starting with "
                                        "\"#!\"), nor a Python (.py) or JavaScript (.js, .mjs, "
                                        ".cjs) script, nor a C (.c) or C++ (.cpp, .cc, .cxx) "
                                        "source, nor an archive (.tar.gz, .tgz)"),
                                      nomFichier.c_str()));

    char vrai[PATH_MAX];
    // The configuration needs an absolute path with its links resolved: retirerDepot resolves the
    // arena's folder the same way and compares the two as text.
    if (!realpath(dossierArene.c_str(), vrai))
        return echec(langue::formater(_("%s: %s"), dossierArene.c_str(), strerror(errno)));
    const Descripteur arene(open(vrai, O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (arene.fd < 0)
        return echec(langue::formater(_("%s: %s"), dossierArene.c_str(), strerror(errno)));
    // The folders above it, made when they are missing, go again with a refusal: an upload
    // refused leaves the arena's folder as it found it.
    bool depotsCree = false, joueurCree = false;
    const Descripteur depots = ouvrirSousDossier(arene.fd, DEPOTS, 0755, &depotsCree);
    if (depots.fd < 0)
        return echec(
            langue::formater(_("%s: %s"), (dossierArene + "/" + DEPOTS).c_str(), strerror(errno)));
    const Descripteur joueur = ouvrirSousDossier(depots.fd, nomJoueur, 0755, &joueurCree);
    // Removes only what this call made, the inner folder first. Each removal works on an empty
    // folder only, so a folder that has received another upload meanwhile stays.
    const auto defaire = [&] {
        if (joueurCree) unlinkat(depots.fd, nomJoueur.c_str(), AT_REMOVEDIR);
        if (depotsCree) unlinkat(arene.fd, DEPOTS, AT_REMOVEDIR);
    };
    if (joueur.fd < 0) {
        // Saved first, because the removals in defaire may change errno.
        const int erreur = errno;
        defaire();
        return echec(langue::formater(_("%s: %s"),
                                      (dossierArene + "/" + DEPOTS + "/" + nomJoueur).c_str(),
                                      strerror(erreur)));
    }
    // A folder of its own, new: made here, never one found.
    std::string unique;
    Descripteur depot;
    for (int essai = 0; essai < 8 && depot.fd < 0; ++essai) {
        unique = nomUnique();
        if (mkdirat(joueur.fd, unique.c_str(), 0755) != 0) {
            // Only a name already taken is worth another draw; any other fault of mkdirat ends the
            // loop with its errno kept for the message.
            if (errno == EEXIST) continue;
            break;
        }
        depot = Descripteur(
            openat(joueur.fd, unique.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        // Undoes the umask's effect on mkdirat: under 077 the folder would have been 0700.
        if (depot.fd >= 0) fchmod(depot.fd, 0755);
    }
    const std::string chemin = std::string(vrai) + "/" + DEPOTS + "/" + nomJoueur + "/" + unique;
    if (depot.fd < 0) {
        const int erreur = errno;
        defaire();
        return echec(langue::formater(_("%s: %s"), chemin.c_str(), strerror(erreur)));
    }
    // Filled in a copy, so a refused upload leaves the caller's configuration as it was.
    Joueur rempli = config;
    Erreur e = remplirDepot(depot.fd, chemin, extension, contenu, rempli);
    if (e) {
        // The upload's folder goes first: defaire could not remove the player's folder while it
        // still holds something.
        supprimerArbre(joueur.fd, unique);
        defaire();
        return e;
    }
    config = rempli;
    return {};
}

Erreur retirerDepot(const std::string &dossierArene, const Joueur &config) {
    char vrai[PATH_MAX];
    if (!realpath(dossierArene.c_str(), vrai))
        return echec(langue::formater(_("%s: %s"), dossierArene.c_str(), strerror(errno)));
    // DOSSIER/depots/<player>/<unique>/fichiers, every component checked as deposer made it.
    const std::string depots = std::string(vrai) + "/" + DEPOTS + "/";
    const std::string &d = config.dossier;
    // With depots "/a/depots/" (10 characters) and d "/a/depots/bob/x1/fichiers", barre is 13 and
    // barre2 is 16: the player is "bob", the upload "x1". What follows barre2 must be exactly
    // "/fichiers", so a deeper or shorter path is refused.
    const size_t barre = d.find('/', depots.size());
    const size_t barre2 = barre == std::string::npos ? barre : d.find('/', barre + 1);
    if (d.rfind(depots, 0) != 0 || barre2 == std::string::npos ||
        d.substr(barre2) != "/" + std::string(FICHIERS))
        return echec(langue::formater(_("%s is not an upload of the arena %s"), d.c_str(),
                                      dossierArene.c_str()));
    const std::string joueur = d.substr(depots.size(), barre - depots.size());
    const std::string unique = d.substr(barre + 1, barre2 - barre - 1);
    // The names come from a stored path and will decide what is deleted: a leading dot is refused,
    // which rules out "." and "..".
    if (!nomDeJoueurValide(joueur) || unique.empty() || unique[0] == '.')
        return echec(langue::formater(_("%s is not an upload of the arena %s"), d.c_str(),
                                      dossierArene.c_str()));
    const Descripteur arene(open(vrai, O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // Each step starts from the descriptor of the one before and refuses a symbolic link, so the
    // deletion cannot be led out of the arena. A failure passes down as -1, with errno still that
    // of the step that failed.
    const Descripteur lesDepots(
        arene.fd < 0 ? -1
                     : openat(arene.fd, DEPOTS, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    const Descripteur sien(lesDepots.fd < 0
                               ? -1
                               : openat(lesDepots.fd, joueur.c_str(),
                                        O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (sien.fd < 0) return echec(langue::formater(_("%s: %s"), d.c_str(), strerror(errno)));
    if (Erreur e = supprimerArbre(sien.fd, unique)) return e;
    // Empty folders above go; others stay (ENOTEMPTY is expected).
    if (unlinkat(lesDepots.fd, joueur.c_str(), AT_REMOVEDIR) == 0)
        unlinkat(arene.fd, DEPOTS, AT_REMOVEDIR);
    return {};
}

std::string verifierDepot(const Joueur &config, const Limites &limites, bool bacASable,
                          std::string &message) {
    message.clear();
    const int interruption = descripteurInterruption();
    Langage langage;
    std::vector<std::string> sources;
    std::string messages; // the compiler's
    if (sourcesDuDepot(config, langage, sources)) {
        const Erreur e = compiler(config.dossier, sources, langage, config.programme, bacASable,
                                  interruption, messages);
        // An interruption says nothing about the upload: it stays to be verified, with an empty
        // message.
        if (e.signal) return A_VERIFIER;
        if (e) {
            // The reason comes first, then a blank line and the compiler's own words if it said
            // anything.
            message = e.raison + (messages.empty() ? "" : "\n\n" + messages);
            return REFUSEE;
        }
    }
    // The trial works on a copy, as config is the caller's and must not change. For a source
    // upload it must follow the compilation, which makes the program it starts.
    Joueur joueur = config;
    const Erreur e = verifierJoueur(joueur, bacASable, limites, SALUT_DEPOT_MS, interruption);
    if (e.signal) return A_VERIFIER;
    if (e) {
        // The compiler's warnings are joined here too, since they may explain why a program that
        // compiled fails its trial.
        message = e.raison + (messages.empty() ? "" : "\n\n" + messages);
        return REFUSEE;
    }
    // Warnings reach the author even on success; for an upload that was not compiled this is
    // empty.
    message = messages;
    return PRETE;
}

} // namespace arbitre
