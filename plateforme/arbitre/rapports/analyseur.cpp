/*
 * Replays one recorded game, has each position judged by the function it is given, and stores the
 * judgments in the game's JSON. analyser does its work in a callback passed to modifierPartie:
 * derouler supplies the positions, enteteAnalyse the heading, then each evaluation is appended
 * before ligneAnalyse prints it. That order is required, since the line for position k reads
 * evaluations k and k - 1. The JSON is changed only after the last position.
 */
#include "rapports/analyseur.h"

#include "commun/texte.h"
#include "langue.h"
#include "registres/evaluation.h"
#include "registres/reecriture.h"

#include <csignal>
#include <cstdio>
#include <cstring>

namespace arbitre {

namespace {

std::string coupTexte(const Coup &c) {
    return std::to_string(c.origine) + "-" + std::to_string(c.destination);
}

// Pads to n columns; the texts padded here are ASCII but for "Départ", counted as one column.
std::string caler(const std::string &t, size_t n) {
    // Counts the bytes that are not UTF-8 continuations (10xxxxxx). A text already wider than n is
    // returned whole, and the test keeps the unsigned subtraction from wrapping.
    size_t colonnes = 0;
    for (unsigned char c : t) colonnes += (c & 0xC0) != 0x80;
    return t + std::string(colonnes < n ? n - colonnes : 0, ' ');
}

// Seconds as "%g" writes them, with the reader's decimal separator.
std::string secondes(int32_t ms) {
    char t[32];
    snprintf(t, sizeof t, "%g", ms / 1000.0);
    const char *point = std::strchr(t, '.');
    // The decimals "%g" kept are counted and passed on: 500 ms gives "0.5", so one decimal. 2000
    // ms gives "2", which has no point and is used as it is, like a text with an exponent.
    const std::string nombre = point && !std::strpbrk(t, "eEin")
                                   ? langue::nombre(ms / 1000.0, int(std::strlen(point + 1)))
                                   : std::string(t);
    return langue::formater(_("%s s"), nombre.c_str());
}

} // namespace

std::string enteteAnalyse(const Deroulement &d, const std::string &fichier,
                          const ReglageAnalyse &r) {
    std::string recherche;
    // A zero setting is left out; with both set, the heading reads like "depth 12, 0.5 s per
    // position".
    if (r.profondeur > 0) recherche = langue::formater(_("depth %d"), r.profondeur);
    if (r.budgetMs > 0)
        recherche += (recherche.empty() ? "" : ", ") +
                     langue::formater(_("%s per position"), secondes(r.budgetMs).c_str());
    return langue::formater(_("Analysis of game %d of %s: %s (yellow) against %s (red), %s"),
                            d.numero, affichable(fichier).c_str(),
                            affichable(d.partie.jaune).c_str(), affichable(d.partie.rouge).c_str(),
                            recherche.c_str()) +
           "\n" + _("Values in stacks, for yellow; best: the best move the player had.") + "\n";
}

// Needs a[k] to be filled already. Position k is the one reached by move k, stored at index k - 1.
std::string ligneAnalyse(const Deroulement &d, size_t k) {
    const std::vector<Evaluation> &a = d.partie.analyse;
    std::string t;
    // 21 is the width of the move columns below: 5 for the number, 1 blank, 6 for the colour and 9
    // for the move, so the values line up.
    if (k == 0)
        t = caler(P_("replay", "Start"), 21);
    else {
        const CoupJoue &c = d.partie.coups[k - 1];
        const std::string numero = std::to_string(k) + ".";
        t = std::string(numero.size() < 5 ? 5 - numero.size() : 0, ' ') + numero + " " +
            caler(nomCouleur(c.couleur), 6) + caler(coupTexte(c.coup), 9);
    }
    t += caler(texteValeur(a[k].valeur), 19) + caler(marqueDuCoup(a, d.partie.coups, k), 3);
    // The best move comes from the evaluation before the move, when its player still had the
    // choice.
    if (k > 0 && a[k - 1].aCoup)
        t += langue::formater(_("best %s"), caler(coupTexte(a[k - 1].meilleur), 6).c_str());
    if (a[k].prouve)
        t += (k > 0 ? " " : "") +
             langue::formater(_("proven: %s"), texteResultatProuve(a[k].resultat).c_str());
    while (!t.empty() && t.back() == ' ') t.pop_back();
    return t + "\n";
}

Erreur analyser(const std::string &fichier, int n, const ReglageAnalyse &reglage,
                Analyseur analyseur) {
    // Checked before the record is opened, so this error comes back without the "file unchanged"
    // suffix.
    if (analyseur == nullptr)
        return echec(_("the analysis is not built into this referee: it comes from ia_fort, "
                       "which must be among the players built (VASKOR_JOUEURS)"));
    Erreur e = modifierPartie(
        fichier, n, [&](const Partie &partie, int numero, nlohmann::json &ligne) -> Erreur {
            Deroulement d;
            if (Erreur e = derouler(partie, numero, d)) return e;
            // An earlier analysis is dropped so that evaluation k belongs to position k as the new
            // ones are appended.
            d.partie.analyse.clear();
            fputs(enteteAnalyse(d, fichier, reglage).c_str(), stdout);
            // A search cannot be cut short: while they run, a signal ends the referee at once,
            // before anything is written; the file is then as it was.
            struct sigaction defaut {
            }, avant[3];
            // The empty braces zero the structure, leaving no flags. The former actions go into
            // avant, to be put back after the searches.
            defaut.sa_handler = SIG_DFL;
            const int signaux[3] = {SIGINT, SIGTERM, SIGHUP};
            for (int i = 0; i < 3; ++i) sigaction(signaux[i], &defaut, &avant[i]);
            for (size_t k = 0; k < d.positions.size(); ++k) {
                d.partie.analyse.push_back(analyseur(d.positions[k], reglage));
                fputs(ligneAnalyse(d, k).c_str(), stdout);
                // Flushed line by line so that progress shows even when the output is a pipe or a
                // file.
                fflush(stdout);
            }
            // Restored before the callback returns, so that what modifierPartie does next runs
            // under the caller's signal handling again.
            for (int i = 0; i < 3; ++i) sigaction(signaux[i], &avant[i], nullptr);
            ligne["analyse"] = analyseVersJson(d.partie.analyse);
            return {};
        });
    if (e) {
        // The lines printed so far come before the error, which says the file was kept.
        fflush(stdout);
        e.raison = langue::formater(_("%s; file unchanged"), e.raison.c_str());
        return e;
    }
    printf("%s\n",
           langue::formater(_("Analysis written to %s."), affichable(fichier).c_str()).c_str());
    return {};
}

} // namespace arbitre
