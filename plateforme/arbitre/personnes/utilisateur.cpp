/*
 * Works out the name a person plays under and the file where games are saved when none is given.
 * Both look at the environment first and fall back on the account's entry; the name has a last
 * resort, while the file gives an error that tells the user which options to use. Asking for the
 * default file also creates its folders.
 */
#include "personnes/utilisateur.h"

#include "commun/texte.h"
#include "langue.h"
#include "protocole.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace arbitre {

namespace {

// The account's entry, or nothing.
const passwd *compte() {
    // The entry lives in storage that the C library owns and may overwrite at the next lookup: use
    // it at once and do not free it.
    return getpwuid(getuid());
}

// Creates chemin and the folders above it that are missing, each 0700.
Erreur creerDossiers(const std::string &chemin) {
    // Each prefix that ends before a slash or at the end is handled in turn: "/home/a/x" gives
    // "/home", "/home/a", then "/home/a/x". Folders already there keep their mode.
    for (size_t fin = 1; fin <= chemin.size(); ++fin) {
        if (fin < chemin.size() && chemin[fin] != '/') continue;
        const std::string dossier = chemin.substr(0, fin);
        struct stat st;
        if (stat(dossier.c_str(), &st) == 0) {
            if (!S_ISDIR(st.st_mode))
                return echec(
                    langue::formater(_("%s is not a folder"), affichable(dossier).c_str()));
            continue;
        }
        // EEXIST is accepted because another process may create the folder between the stat and
        // this call.
        if (mkdir(dossier.c_str(), 0700) != 0 && errno != EEXIST)
            return echec(langue::formater(_("cannot create the folder %s: %s"),
                                          affichable(dossier).c_str(), strerror(errno)));
    }
    return {};
}

} // namespace

Erreur nomDePersonneValide(const std::string &nom) {
    // A name is printable when affichable leaves it unchanged; the size counts bytes, not
    // characters.
    if (nom.empty() || nom.size() > protocole::TAILLE_TEXTE_MAX || affichable(nom) != nom)
        return echec(langue::formater(_("\"%s\": a name has 1 to %d bytes, in printable "
                                        "characters"),
                                      affichable(extrait(nom)).c_str(),
                                      int(protocole::TAILLE_TEXTE_MAX)));
    return {};
}

std::string nomDeConnexion() {
    // An Erreur tests true on failure, so the negation means a valid name; an unfit LOGNAME falls
    // through to the account.
    if (const char *n = getenv("LOGNAME"); n && !nomDePersonneValide(n)) return n;
    if (const passwd *p = compte(); p && p->pw_name && !nomDePersonneValide(p->pw_name))
        return p->pw_name;
    return "vous";
}

// With HOME=/home/a and no XDG_DATA_HOME, gives "/home/a/.local/share/vaskor/parties.jsonl".
// Relative paths in either variable are ignored, and chemin is set only on success.
Erreur fichierDesPartiesParDefaut(std::string &chemin) {
    std::string donnees;
    if (const char *x = getenv("XDG_DATA_HOME"); x && x[0] == '/') {
        donnees = x;
    } else {
        const char *h = getenv("HOME");
        // The account is looked up only when HOME is missing or relative.
        const passwd *p = (h && h[0] == '/') ? nullptr : compte();
        const std::string maison = (h && h[0] == '/') ? h : (p && p->pw_dir ? p->pw_dir : "");
        if (maison.empty() || maison[0] != '/')
            return echec(_("no home folder to save the game in (neither XDG_DATA_HOME nor "
                           "HOME): choose a file with --partie, or --sans-enregistrer"));
        donnees = maison + "/.local/share";
    }
    while (donnees.size() > 1 && donnees.back() == '/') donnees.pop_back();
    const std::string dossier = donnees + "/vaskor";
    if (Erreur e = creerDossiers(dossier))
        return echec(langue::formater(_("%s: choose a file with --partie, or --sans-enregistrer"),
                                      e.raison.c_str()));
    chemin = dossier + "/parties.jsonl";
    return {};
}

} // namespace arbitre
