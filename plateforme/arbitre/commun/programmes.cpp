#include "commun/programmes.h"

#include "commun/processus.h"
#include "langue.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace arbitre {

namespace {

// Interpreters that read their own options before the script's name. A version may follow the
// name: python3.11, lua5.4.
constexpr const char *INTERPRETES[] = {
    "python", "pypy",    "node",  "nodejs", "bun", "deno", "ruby", "perl", "php", "lua",
    "luajit", "Rscript", "julia", "java",   "sh",  "bash", "dash", "zsh",  "ksh", "tclsh"};

// Scripts run by an interpreter when they have no run bit, by the ending of their name.
struct Langage {
    const char *fin;
    const char *interprete;
};
constexpr Langage LANGAGES[] = {
    {".py", "python3"}, {".js", "node"}, {".mjs", "node"}, {".cjs", "node"}};

// What a sandbox shows of the system's programs, in the order its PATH gives.
constexpr const char *SYSTEME = "/usr/local/bin:/usr/bin:/bin";

bool fichier(const std::string &chemin) {
    struct stat s;
    return stat(chemin.c_str(), &s) == 0 && S_ISREG(s.st_mode);
}

bool executable(const std::string &chemin) {
    return fichier(chemin) && access(chemin.c_str(), X_OK) == 0;
}

std::string absolu(const std::string &chemin, const std::string &depuis = "") {
    if (chemin.empty() || chemin[0] == '/') return chemin;
    if (!depuis.empty()) return depuis + "/" + chemin;
    char ici[PATH_MAX];
    return getcwd(ici, sizeof ici) ? std::string(ici) + "/" + chemin : chemin;
}

// The first executable NOM of the folders of a PATH.
std::string chercher(const std::string &nom, const std::string &chemins) {
    size_t debut = 0;
    while (debut <= chemins.size()) {
        const size_t fin = std::min(chemins.find(':', debut), chemins.size());
        const std::string dossier = chemins.substr(debut, fin - debut);
        if (!dossier.empty() && dossier[0] == '/' && executable(dossier + "/" + nom))
            return dossier + "/" + nom;
        debut = fin + 1;
    }
    return "";
}

const Langage *langageDe(const std::string &nom) {
    for (const Langage &l : LANGAGES) {
        const size_t n = strlen(l.fin);
        if (nom.size() > n && nom.compare(nom.size() - n, n, l.fin) == 0) return &l;
    }
    return nullptr;
}

} // namespace

Erreur trouverProgramme(const std::string &nom, std::string &chemin) {
    if (nom.empty()) return echec(_("empty player name"));
    if (nom.find('/') != std::string::npos) {
        chemin = absolu(nom);
    } else {
        chemin = dossierDuProgramme() + "/" + nom;
        if (!executable(chemin)) {
            const char *path = getenv("PATH");
            const std::string trouve =
                chercher(nom, std::string(SYSTEME) + ":" + (path ? path : ""));
            if (!trouve.empty()) chemin = trouve;
        }
    }
    if (fichier(chemin) && !executable(chemin))
        return echec(langue::formater(_("%s may not be executed: chmod +x %s, or name its "
                                        "interpreter before it"),
                                      chemin.c_str(), chemin.c_str()));
    if (!executable(chemin)) {
        // A program of the current folder is named by its path, as a shell would have it.
        const bool ici = nom.find('/') == std::string::npos && fichier(absolu(nom));
        if (ici)
            return echec(langue::formater(_("%s is not a program; the one of the current folder "
                                            "is written ./%s"),
                                          chemin.c_str(), nom.c_str()));
        return echec(langue::formater(_("%s is not a program"), chemin.c_str()));
    }
    return {};
}

bool estInterprete(const std::string &chemin) {
    const std::string nom = chemin.substr(chemin.rfind('/') + 1);
    const size_t version = nom.find_last_not_of("0123456789.");
    const std::string base = version == std::string::npos ? "" : nom.substr(0, version + 1);
    return std::any_of(std::begin(INTERPRETES), std::end(INTERPRETES),
                       [&](const char *i) { return base == i; });
}

Erreur trouverCommande(const std::string &programme, const std::vector<std::string> &arguments,
                       const std::string &dossier, Commande &c) {
    c = Commande{};
    c.arguments = arguments;
    // A script without its run bit, named as the program: its language's interpreter runs it.
    const Langage *langage = langageDe(programme);
    const std::string script = absolu(programme);
    if (langage && fichier(script) && !executable(script)) {
        if (trouverProgramme(langage->interprete, c.programme))
            return echec(langue::formater(_("%s is run by %s, which cannot be found here"),
                                          script.c_str(), langage->interprete));
        c.arguments.insert(c.arguments.begin(), script);
        c.script = script;
        c.interprete = true;
        return {};
    }
    if (const Erreur e = trouverProgramme(programme, c.programme)) return e;
    c.interprete = estInterprete(c.programme);
    if (!c.interprete) return {};
    for (std::string &a : c.arguments) {
        if (a.empty() || a[0] == '-') continue;
        const std::string chemin = absolu(a, dossier);
        // A script that is not there is said now, not by its interpreter in the sandbox, whose
        // folders are not the user's.
        if (!fichier(chemin) && langageDe(a))
            return echec(langue::formater(_("%s does not exist"), chemin.c_str()));
        if (!fichier(chemin)) continue;
        a = c.script = chemin;
        break;
    }
    return {};
}

} // namespace arbitre
