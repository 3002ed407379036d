/*
 * Compares two tournaments' settings and puts every difference into one comma-separated phrase, in
 * a fixed order. Plain values go through comparer, which words them with texte and adds them to d;
 * player configurations, openings and the share have their own rules, as plain equality of their
 * fields would not do. Callers can take an empty result as "same tournament", so a setting added
 * to Reglages but not compared in difference would go unnoticed.
 */
#include "registres/reglages.h"

#include "commun/texte.h"
#include "langue.h"

#include <algorithm>
#include <cstdio>
#include <type_traits>

namespace arbitre {

namespace {

std::string mot(bool b) {
    return b ? P_("answer", "yes") : P_("answer", "no");
}

// The wording is chosen at compile time by type. An empty string becomes the word for "none", so
// that the phrase never has a blank where a value should be.
template <class T> std::string texte(const T &v) {
    if constexpr (std::is_same_v<T, std::string>)
        return v.empty() ? std::string(P_("setting", "none"))
                         : langue::formater(P_("quoted", "'%s'"), affichable(v).c_str());
    else if constexpr (std::is_same_v<T, std::vector<std::string>>) {
        std::string r;
        // The names share one pair of quotes: a list of a and b reads 'a b'.
        for (const std::string &s : v) r += (r.empty() ? "" : " ") + affichable(s);
        return langue::formater(P_("quoted", "'%s'"), r.c_str());
    } else if constexpr (std::is_same_v<T, double>) {
        char t[32];
        snprintf(t, sizeof t, "%g", v);
        return t;
    } else
        return std::to_string(v);
}

} // namespace

std::string difference(const Reglages &ici, const Reglages &fichier, bool avecTranche) {
    std::string d;
    // One setting that differs, its name as the command line or the file writes it.
    auto dire = [&](const char *nom, const std::string &a, const std::string &b) {
        d += (d.empty() ? "" : ", ") +
             langue::formater(_("%s: %s here, %s in the file"), nom, a.c_str(), b.c_str());
    };
    auto comparer = [&](const char *nom, const auto &a, const auto &b) {
        if (a == b) return;
        dire(nom, texte(a), texte(b));
    };
    comparer("joueurs", ici.joueurs, fichier.joueurs);
    // Each player's configuration, for the players on both sides (the others are told above): one
    // without a configuration is a program under its own name.
    auto configuration = [](const Reglages &r, const std::string &nom) {
        for (const Joueur &j : r.configurations)
            if (j.nom == nom) return j;
        // Lets a player configured on one side only be compared: for x, the other side counts as a
        // Joueur whose name and program are both x, the rest at its defaults.
        Joueur simple;
        simple.nom = simple.programme = nom;
        return simple;
    };
    // Names come from both sides, since either may hold a configuration the other lacks; the first
    // search keeps a player configured on both from being told twice.
    std::vector<std::string> noms;
    for (const Reglages *r : {&ici, &fichier})
        for (const Joueur &j : r->configurations)
            if (std::find(noms.begin(), noms.end(), j.nom) == noms.end() &&
                std::find(ici.joueurs.begin(), ici.joueurs.end(), j.nom) != ici.joueurs.end() &&
                std::find(fichier.joueurs.begin(), fichier.joueurs.end(), j.nom) !=
                    fichier.joueurs.end())
                noms.push_back(j.nom);
    for (const std::string &nom : noms) {
        const std::string e =
            differenceJoueur(configuration(ici, nom), configuration(fichier, nom));
        if (!e.empty())
            d += (d.empty() ? "" : ", ") +
                 langue::formater(
                     _("player %s: %s"),
                     langue::formater(P_("quoted", "'%s'"), affichable(nom).c_str()).c_str(),
                     e.c_str());
    }
    comparer("gauntlet", ici.gauntlet, fichier.gauntlet);
    comparer("parties", ici.parties, fichier.parties);
    comparer("plis", ici.plis, fichier.plis);
    comparer("graine", ici.graine, fichier.graine);
    comparer("temps", ici.temps, fichier.temps);
    // Not through comparer: std::to_string would show a bool as 1 or 0.
    if (ici.hasardSansCoup != fichier.hasardSansCoup)
        dire("sans-coup hasard", mot(ici.hasardSansCoup), mot(fichier.hasardSansCoup));
    comparer("memoire", ici.memoireMio, fichier.memoireMio);
    comparer("sprt", ici.sprt, fichier.sprt);
    comparer("evenement", ici.evenement, fichier.evenement);
    comparer("cadence", ici.cadence, fichier.cadence);
    // The digest and the shuffling decide, never the path, which is only shown. An empty digest
    // means drawn openings.
    if (ici.empreinte != fichier.empreinte || ici.melanger != fichier.melanger) {
        const auto suite = [](const Reglages &r) {
            if (r.empreinte.empty()) return std::string(P_("openings", "drawn at random"));
            return langue::formater(r.melanger ? _("'%s' (%s, shuffled)") : _("'%s' (%s)"),
                                    affichable(r.ouvertures).c_str(), r.empreinte.c_str());
        };
        dire("ouvertures", suite(ici), suite(fichier));
    }
    // Without avecTranche, shares 1/4 and 2/4 of one tournament count as equal.
    if (avecTranche && (ici.tranche != fichier.tranche || ici.tranches != fichier.tranches))
        dire("tranche", std::to_string(ici.tranche) + "/" + std::to_string(ici.tranches),
             std::to_string(fichier.tranche) + "/" + std::to_string(fichier.tranches));
    return d;
}

} // namespace arbitre
