#include "personnes/navigateur_niveaux.h"

#include "langue.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace arbitre {

namespace {

// ia_fort's options that take a value, each as one word (--budget=2) or two (--budget 2).
constexpr const char *OPTIONS_FORT[] = {"--budget", "--niveau", "--evaluation"};

// The option of ia_fort that a word is, and where its value is: in the word after '=', or in the
// next word (valeurSuivante). nullptr for any other word.
const char *optionFort(const std::string &mot, bool &valeurSuivante, std::string &valeur) {
    for (const char *o : OPTIONS_FORT) {
        const size_t n = std::strlen(o);
        if (mot == o) {
            valeurSuivante = true;
            return o;
        }
        if (mot.size() > n && mot.compare(0, n, o) == 0 && mot[n] == '=') {
            valeurSuivante = false;
            valeur = mot.substr(n + 1);
            return o;
        }
    }
    return nullptr;
}

// A level as the player reads it: an integer from 1 to 8, in digits ("05" included); else 0.
int lireNiveau(const std::string &v) {
    if (v.empty() || v.find_first_not_of("0123456789") != std::string::npos) return 0;
    const std::string chiffres = v.substr(std::min(v.find_first_not_of('0'), v.size()));
    if (chiffres.size() != 1) return 0;
    const int n = chiffres[0] - '0';
    return n >= NIVEAU_FORT_MIN && n <= NIVEAU_FORT_MAX ? n : 0;
}

// Whether ia_fort takes that value of --budget (a number of seconds above 0, an hour at most) or
// of --evaluation (manuelle or apprise).
bool valeurAdmise(const char *option, const std::string &valeur) {
    if (std::strcmp(option, "--evaluation") == 0)
        return valeur == "manuelle" || valeur == "apprise";
    char *fin = nullptr;
    const double v = std::strtod(valeur.c_str(), &fin);
    return !valeur.empty() && *fin == 0 && std::isfinite(v) && v > 0 && v <= 3600;
}

bool estFort(const std::string &programme) {
    const size_t barre = programme.rfind('/');
    return programme.compare(barre == std::string::npos ? 0 : barre + 1, std::string::npos,
                             "ia_fort") == 0;
}

} // namespace

int niveauFort(const std::string &programme, const std::vector<std::string> &arguments) {
    if (!estFort(programme)) return 0;
    int niveau = NIVEAU_FORT_MAX;
    for (size_t i = 0; i < arguments.size(); ++i) {
        bool suivante = false;
        std::string valeur;
        const char *o = optionFort(arguments[i], suivante, valeur);
        if (!o) return 0;
        if (suivante) {
            if (i + 1 >= arguments.size()) return 0;
            valeur = arguments[++i];
        }
        if (std::strcmp(o, "--niveau") == 0) {
            niveau = lireNiveau(valeur);
            if (niveau == 0) return 0;
        } else if (!valeurAdmise(o, valeur)) {
            return 0;
        }
    }
    return niveau;
}

std::vector<std::string> avecNiveau(const std::vector<std::string> &arguments, int niveau) {
    std::vector<std::string> r;
    for (size_t i = 0; i < arguments.size(); ++i) {
        bool suivante = false;
        std::string valeur;
        const char *o = optionFort(arguments[i], suivante, valeur);
        const bool unNiveau = o && std::strcmp(o, "--niveau") == 0;
        if (!unNiveau) r.push_back(arguments[i]);
        if (o && suivante && i + 1 < arguments.size()) {
            ++i;
            if (!unNiveau) r.push_back(arguments[i]);
        }
    }
    r.push_back("--niveau");
    r.push_back(std::to_string(niveau));
    return r;
}

const char *nomDuNiveau(int niveau) {
    switch (niveau) {
    case 1:
        return P_("level of ia_fort", "beginner");
    case 2:
        return P_("level of ia_fort", "novice");
    case 3:
        return P_("level of ia_fort", "apprentice");
    case 4:
        return P_("level of ia_fort", "amateur");
    case 5:
        return P_("level of ia_fort", "seasoned");
    case 6:
        return P_("level of ia_fort", "strong");
    case 7:
        return P_("level of ia_fort", "expert");
    case 8:
        return P_("level of ia_fort", "master");
    default:
        return "";
    }
}

std::string nomAvecNiveau(const std::string &nom, int niveau) {
    if (niveau < NIVEAU_FORT_MIN || niveau > NIVEAU_FORT_MAX) return nom;
    return langue::formater(_("%s, level %d (%s)"), nom.c_str(), niveau, nomDuNiveau(niveau));
}

} // namespace arbitre
