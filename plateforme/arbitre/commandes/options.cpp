#include "commandes/options.h"

#include "commun/processus.h"
#include "partie/modele.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <unistd.h>

namespace arbitre {

namespace {

const CLI::Validator EVENEMENT(
    [](const std::string &texte) -> std::string {
        return texte.size() <= 256 ? "" : "nom d'événement de 256 octets au plus attendu";
    },
    "EVENEMENT");

} // namespace

const CLI::Validator FINI(
    [](const std::string &texte) -> std::string {
        char *fin = nullptr;
        const double x = strtod(texte.c_str(), &fin);
        return fin != texte.c_str() && *fin == 0 && std::isfinite(x) ? "" : "nombre fini attendu";
    },
    "FINI");

const CLI::Validator GRAINE(
    [](const std::string &texte) -> std::string {
        if (texte.empty() || texte.size() > 20 ||
            texte.find_first_not_of("0123456789") != std::string::npos)
            return "entier de 0 à 18446744073709551615 attendu";
        errno = 0;
        strtoull(texte.c_str(), nullptr, 10);
        return errno == ERANGE ? "entier de 0 à 18446744073709551615 attendu" : "";
    },
    "GRAINE");

const CLI::Validator NUMERO(
    [](const std::string &texte) -> std::string {
        if (texte.empty() || texte.size() > 9 ||
            texte.find_first_not_of("0123456789") != std::string::npos ||
            texte.find_first_not_of('0') == std::string::npos)
            return "le numéro de partie est un entier de 1 à 999999999, 1 pour la première "
                   "partie du fichier (sans numéro : la dernière)";
        return "";
    },
    "NUMERO");

const CLI::Validator CADENCE(
    [](const std::string &texte) -> std::string {
        Cadence c;
        return lireCadence(texte, c) ? "" : "BASE+INC attendu, en secondes (par exemple 60+0.5)";
    },
    "BASE+INC");

void declarerEvenement(CLI::App &app, std::string &evenement, const char *aide) {
    app.add_option("--evenement", evenement, aide)->check(EVENEMENT);
}

void declarerCsv(CLI::App &app, SortiesCsv &csv) {
    app.add_flag("--csv{-}", csv.classement,
                 "le classement en CSV ; seul : sur la sortie standard, sans autre texte ; "
                 "--csv=FICHIER : dans ce fichier");
    app.add_flag("--csv-matrice{-}", csv.matrice,
                 "la matrice des points en CSV ; seul : sur la sortie standard (après le "
                 "classement avec --csv) ; --csv-matrice=FICHIER : dans ce fichier");
}

Erreur verifierCsvColle(const SortiesCsv &csv, const std::vector<std::string> &mots) {
    const std::pair<const char *, const std::string *> sorties[] = {
        {"--csv", &csv.classement}, {"--csv-matrice", &csv.matrice}};
    for (const std::string &mot : mots) {
        if (mot.size() <= 4 || mot.compare(mot.size() - 4, 4, ".csv") != 0) continue;
        for (const auto &[option, valeur] : sorties)
            if (*valeur == "-")
                return echecUsage("« " + mot +
                                  " » est pris pour un fichier de parties ou un "
                                  "joueur : pour écrire le CSV dans ce fichier, collez-le à "
                                  "l'option : " +
                                  option + "=" + mot);
    }
    return {};
}

void declarerLimites(CLI::App &app, Limites &limites, bool &sansBac) {
    app.add_option("--memoire", limites.memoireMio, "mémoire permise à chaque joueur, en Mio")
        ->check(CLI::Range(16L, 1L << 20));
    app.add_option("--sortie-max", limites.sortieOctets,
                   "octets de sortie gardés par joueur et par partie (le reste est coupé)")
        ->check(CLI::Range(0L, 1L << 40));
    app.add_flag("--sans-bac-a-sable", sansBac,
                 "lance les joueurs hors de leur bac à sable (pour des joueurs qui ont besoin du "
                 "réseau ou de plus de ressources ; à vos risques : ils voient alors tout ce que "
                 "vous voyez)");
}

bool enCouleurs(const std::string &choix) {
    if (choix == "oui") return true;
    if (choix == "non") return false;
    return terminalEnCouleurs(STDOUT_FILENO);
}

} // namespace arbitre
