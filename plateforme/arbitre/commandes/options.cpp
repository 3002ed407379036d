/*
 * Supplies the checks and option groups that several sub-commands share. A validator runs during
 * parsing and returns an empty string to accept a value, or the message to show. What depends on
 * several words, such as a CSV file name detached from its flag, is checked after parsing by
 * verifierCsvColle.
 */
#include "commandes/options.h"

#include "commun/processus.h"
#include "langue.h"
#include "partie/modele.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <unistd.h>

namespace arbitre {

namespace {

const CLI::Validator EVENEMENT(
    [](const std::string &texte) -> std::string {
        // Counts bytes, not characters: an accented letter in UTF-8 takes two or more.
        return texte.size() <= 256 ? "" : _("event name of at most 256 bytes expected");
    },
    "EVENEMENT");

} // namespace

const CLI::Validator FINI(
    [](const std::string &texte) -> std::string {
        char *fin = nullptr;
        const double x = strtod(texte.c_str(), &fin);
        // Refuses text with no number, text after the number ("12s") and what overflows to
        // infinity ("1e999").
        return fin != texte.c_str() && *fin == 0 && std::isfinite(x) ? ""
                                                                     : _("finite number expected");
    },
    "FINI");

const CLI::Validator GRAINE(
    [](const std::string &texte) -> std::string {
        // The largest seed has 20 digits, so longer text is refused at once, leading zeros
        // included.
        if (texte.empty() || texte.size() > 20 ||
            texte.find_first_not_of("0123456789") != std::string::npos)
            return _("whole number from 0 to 18446744073709551615 expected");
        // strtoull does not clear errno, so an old ERANGE would refuse a good seed. The length
        // test alone is not enough: 99999999999999999999 has 20 digits and overflows.
        errno = 0;
        strtoull(texte.c_str(), nullptr, 10);
        return errno == ERANGE ? _("whole number from 0 to 18446744073709551615 expected") : "";
    },
    "GRAINE");

const CLI::Validator NUMERO(
    [](const std::string &texte) -> std::string {
        // Nine digits fit in an int. Zero in any length, such as "000", is refused, since rejouer
        // keeps 0 for the last game.
        if (texte.empty() || texte.size() > 9 ||
            texte.find_first_not_of("0123456789") != std::string::npos ||
            texte.find_first_not_of('0') == std::string::npos)
            return _("the game's number is a whole number from 1 to 999999999, 1 for the first "
                     "game of the file (without a number: the last)");
        return "";
    },
    "NUMERO");

const CLI::Validator CADENCE(
    [](const std::string &texte) -> std::string {
        Cadence c;
        return lireCadence(texte, c) ? "" : _("BASE+INC expected, in seconds (for example 60+0.5)");
    },
    "BASE+INC");

void declarerEvenement(CLI::App &app, std::string &evenement, const char *aide) {
    app.add_option("--evenement", evenement, aide)->check(EVENEMENT);
}

void declarerCsv(CLI::App &app, SortiesCsv &csv) {
    // "{-}" is the value stored when the flag stands alone; verifierCsvColle looks for that same
    // "-".
    app.add_flag("--csv{-}", csv.classement,
                 _("the standings in CSV; alone: on standard output, with no other text; "
                   "--csv=FICHIER: into this file"));
    app.add_flag("--csv-matrice{-}", csv.matrice,
                 _("the matrix of points in CSV; alone: on standard output (after the "
                   "standings with --csv); --csv-matrice=FICHIER: into this file"));
}

Erreur verifierCsvColle(const SortiesCsv &csv, const std::vector<std::string> &mots) {
    const std::pair<const char *, const std::string *> sorties[] = {
        {"--csv", &csv.classement}, {"--csv-matrice", &csv.matrice}};
    for (const std::string &mot : mots) {
        // The length test comes first, as the subtraction would wrap around on a shorter word. A
        // word that is just ".csv" is let through.
        if (mot.size() <= 4 || mot.compare(mot.size() - 4, 4, ".csv") != 0) continue;
        // With --csv alone and the word "res.csv", the message proposes --csv=res.csv. If both
        // flags stand alone, --csv is the one named.
        for (const auto &[option, valeur] : sorties)
            if (*valeur == "-")
                return echecUsage(langue::formater(
                    _("\"%s\" is taken for a file of games or a player: to write the CSV into "
                      "this file, join it to the option: %s=%s"),
                    mot.c_str(), option, mot.c_str()));
    }
    return {};
}

void declarerLimites(CLI::App &app, Limites &limites, bool &sansBac) {
    app.add_option("--memoire", limites.memoireMio, _("memory allowed to each player, in MiB"))
        ->check(CLI::Range(16L, 1L << 20));
    app.add_option("--sortie-max", limites.sortieOctets,
                   _("bytes of output kept per player and per game (the rest is cut)"))
        ->check(CLI::Range(0L, 1L << 40));
    app.add_flag("--sans-bac-a-sable", sansBac,
                 _("runs the players outside their sandbox (for players that need the network "
                   "or more resources; at your own risk: they then see all that you see)"));
}

bool enCouleurs(const std::string &choix) {
    if (choix == "oui") return true;
    if (choix == "non") return false;
    // Reached for "auto"; standard output is the one examined.
    return terminalEnCouleurs(STDOUT_FILENO);
}

} // namespace arbitre
