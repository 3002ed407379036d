/*
 * Finds the folders installed beside the referee's own program and builds a local player's
 * environment from them. Each call looks on disk again and keeps nothing. A missing folder gives
 * an empty string, so an absent kit is left out without an error.
 */
#include "sieges/variables.h"

#include "commun/processus.h"

#include <climits>
#include <cstdlib>
#include <sys/stat.h>

namespace arbitre {

namespace {

struct Kit {
    const char *variable;
    const char *dossier;
};
constexpr Kit KITS[] = {{"PYTHONPATH", "python"}, {"NODE_PATH", "javascript"}};

// The kit's folder, or "" when it is not there.
std::string dossierDuKit(const Kit &k) {
    const std::string chemin = dossierDuProgramme() + "/../share/vaskor/" + k.dossier;
    char vrai[PATH_MAX];
    struct stat s;
    // realpath resolves the ".." and symbolic links and fails on a missing path; the stat then
    // rules out a plain file.
    if (!realpath(chemin.c_str(), vrai) || stat(vrai, &s) != 0 || !S_ISDIR(s.st_mode)) return "";
    return vrai;
}

} // namespace

std::vector<std::string> dossiersDesKits() {
    std::vector<std::string> r;
    for (const Kit &k : KITS)
        if (const std::string d = dossierDuKit(k); !d.empty()) r.push_back(d);
    return r;
}

std::string dossierDesCatalogues() {
    const std::string chemin = dossierDuProgramme() + "/../share/locale";
    char vrai[PATH_MAX];
    struct stat s;
    if (!realpath(chemin.c_str(), vrai) || stat(vrai, &s) != 0 || !S_ISDIR(s.st_mode)) return "";
    const std::string dossier = vrai;
    // A share/locale that lacks this one catalogue counts as absent, even if it holds other
    // programs' messages.
    return stat((dossier + "/fr/LC_MESSAGES/vaskor.mo").c_str(), &s) == 0 ? dossier : "";
}

std::map<std::string, std::string> variablesDuJoueur(const Lancement &l, bool heriter) {
    std::map<std::string, std::string> v = l.environnement;
    v["VASKOR_ARBITRE_FD"] = std::to_string(FD_ARBITRE);
    for (const Kit &k : KITS) {
        const std::string kit = dossierDuKit(k);
        if (kit.empty()) continue;
        const char *herite = heriter ? getenv(k.variable) : nullptr;
        // A value the player sets, even an empty one, hides the inherited one: "/a" becomes "/a:"
        // and the kit, while an empty value gives the kit alone.
        std::string avant = v.count(k.variable) ? v[k.variable] : herite ? herite : "";
        v[k.variable] = avant.empty() ? kit : avant + ":" + kit;
    }
    return v;
}

} // namespace arbitre
