// The replay page: one self-contained HTML file that steps through a recorded game. Every position
// is computed here with the rules library, each recorded move checked first; the page embeds them
// as data and only draws them, so it never plays a move itself.
#include "rapports/page.h"

#include "commun/fichiers.h"

#include "langue.h"
#include "plateau.h"
#include "rapports/incidents.h"
#include "rapports/page_commun.h"
#include "registres/deroulement.h"
#include "registres/enregistrement.h"
#include "registres/evaluation.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <nlohmann/json.hpp>
#include <sys/stat.h>

namespace arbitre {

#include "rapports/plateau_modele.inc"
#include "rapports/regles_modele.inc"

namespace {

// The page itself (markup, style and script) with its marks, @TITRE@, @DONNEES@, the board's and
// the rules', the language's and its texts'.
constexpr char MODELE[] =
#include "rapports/page_modele.inc"
    ;

// The colours' names for people, by value (VIDE, JAUNE, ROUGE).
json nomsDesCouleurs() {
    return {P_("colour", "empty"), P_("colour", "yellow"), P_("colour", "red")};
}

// The board's drawing with its texts: a cell's title, empty or with its stack (at most 5 pieces).
std::string dessinDuPlateau() {
    json pieces = json::array();
    for (unsigned long h = 0; h <= 5; ++h)
        pieces.push_back(langue::formater(langue::pluriel("%d piece", "%d pieces", h), int(h)));
    const json textes = {{"vide", _("cell %d: empty")},
                         {"occupee", _("cell %d: %s, %s on top")},
                         {"pieces", pieces},
                         {"couleurs", nomsDesCouleurs()}};
    return remplir(DESSIN_PLATEAU, {{"@TEXTES_PLATEAU@", pourScript(textes)}});
}

// The rules as a list, each item in the reader's language.
std::string reglesDuJeu() {
    std::string s = "<ul>\n";
    for (const char *regle : REGLES_JEU) s += "<li>" + pourHtml(_(regle)) + "</li>\n";
    return s + "</ul>\n";
}

// The script's texts. Their %d and %s are filled by texteAvec, in the order given in the script.
json textesDuScript() {
    // A record's word for each kind of forfeit, and what a person reads for it.
    json forfaits = json::object();
    for (const MotDeForfait &m : MOTS_DES_FORFAITS) forfaits[m.mot] = nomDuForfait(m.genre);
    return {
        {"forfaits", forfaits},
        {"scoreCourt", _("Y %d · R %d")},
        {"refus", _("Move refused to %s: %s (try %d)")},
        {"perdParForfait", _("%s loses by forfeit: %s")},
        {"titre", _("Game %d of %s")},
        {"nulle", _("Drawn game.")},
        {"vainqueur", _("Winner: %s")},
        {"forfaitDe", _(" — forfeit by %s (%s)")},
        // Only the counts of one and of two are needed: one alone is singular in both languages.
        {"tiresUn", langue::pluriel(" — %d move drawn at random for %s",
                                    " — %d moves drawn at random for %s", 1)},
        {"tiresPlusieurs", langue::pluriel(" — %d move drawn at random for %s",
                                           " — %d moves drawn at random for %s", 2)},
        {"depart", P_("replay", "Start")},
        {"ouverture", _("%d opening move(s) played by the referee")},
        {"departApres", _("Start, after %d opening move(s) played by the referee")},
        {"coup", _("Move %d: %s")},
        {"reponsesRefusees", _("%d answer(s) refused")},
        {"tire", P_("move", "drawn at random")},
        {"forfait", _("Forfeit: %s")},
        {"fin", P_("replay", "End")},
        {"joue", _("Move %d: %s plays %d → %d")},
        {"tireParLArbitre", _("Move drawn at random by the referee.")},
        {"finApres", _("End of the game after %d moves. %s")},
        {"trait", _("To move: %s")},
        {"score", _("%s: %d stack(s), %d of them of 5")},
        {"courbe", _("Evaluation over the game, in stacks: above 0, yellow leads; below, red "
                     "leads")},
        {"legendeLigne",
         _("value of the position, in stacks, after each move (numbers at the bottom)")},
        {"legendeJaune", _("above 0: yellow leads (+2: by 2 stacks)")},
        {"legendeRouge", _("below 0: red leads (−2: by 2 stacks)")},
        {"legendeRepere", _("move shown")},
        {"legendeMarque", _("move that loses more than one stack (?!, ?, ?\?)")},
        {"legendeBornes",
         _("At the very top or the very bottom: a proven win, or a lead of 5 stacks or more.")},
        {"evaluation", _("Evaluation: %s")},
        {"meilleur", _("Best move: %d → %d")},
        {"prouve", _("Proven: %s")},
        {"profondeur", _("Depth: %d move(s)")},
        {"marque", _("Move %d %s: %s")},
    };
}

} // namespace

const char *const STYLE_DU_PLATEAU = STYLE_PLATEAU;
const TexteDesPages DESSIN_DU_PLATEAU{dessinDuPlateau};
const TexteDesPages REGLES_DU_JEU{reglesDuJeu};

json positionVersDonnees(const Position &p) {
    json hauteurs = json::array(), sommets = json::array();
    for (const Colonne &c : p.colonnes) {
        hauteurs.push_back(c.hauteur);
        sommets.push_back(c.sommet);
    }
    const Score s = evaluerScore(p);
    return {{"tour", p.tour},
            {"hauteurs", hauteurs},
            {"sommets", sommets},
            {"score", {s.nbJaunes, s.nbJaunes5, s.nbRouges, s.nbRouges5}}};
}

namespace {

json refusVersDonnees(const RefusNote &r) {
    return {{"joueur", r.couleur == ROUGE ? ROUGE : JAUNE},
            {"essai", r.essai},
            {"indice", r.indice},
            {"raison", r.raison}};
}

// The game's analysis as the page draws it, with its texts and marks made here, as the terminal
// makes them; null when the game has none.
json analyseVersDonnees(const Partie &p) {
    if (p.analyse.empty()) return nullptr;
    json a = json::array();
    for (size_t k = 0; k < p.analyse.size(); ++k) {
        const Evaluation &e = p.analyse[k];
        json meilleur = nullptr, prouve = nullptr;
        if (e.aCoup) meilleur = {e.meilleur.origine, e.meilleur.destination};
        if (e.prouve) prouve = texteResultatProuve(e.resultat);
        const std::string marque = marqueDuCoup(p.analyse, p.coups, k);
        // Where the graph draws it: a proven result at the top, the middle or the bottom.
        const int32_t trace = !e.prouve             ? e.valeur
                              : e.resultat == JAUNE ? VALEUR_GAGNEE
                              : e.resultat == ROUGE ? -VALEUR_GAGNEE
                                                    : 0;
        a.push_back({{"valeur", e.valeur},
                     {"trace", trace},
                     {"texte", texteValeurEnMots(e.valeur)},
                     {"meilleur", meilleur},
                     {"prouve", prouve},
                     {"profondeur", e.profondeur},
                     {"marque", marque},
                     {"sens", sensDeLaMarque(marque)}});
    }
    return a;
}

// Everything the page shows, colours as their values (JAUNE, ROUGE, VIDE).
json donnees(const Deroulement &d, const std::string &fichier) {
    const Partie &p = d.partie;
    json cases = json::array();
    for (const plateau::Case &c : plateau::CASES) cases.push_back({c.ligne, c.colonne});
    json ouverture = json::array();
    for (const Coup &c : p.ouverture) ouverture.push_back({c.origine, c.destination});
    json positions = json::array();
    for (const Position &position : d.positions) positions.push_back(positionVersDonnees(position));

    // A refusal belongs to the move it was made on; those of a move never played (the forfeit's)
    // come after the last move, as the terminal replay shows them.
    const int nombre = int(p.coups.size());
    json coups = json::array(), refusFinaux = json::array();
    for (const CoupJoue &c : p.coups)
        coups.push_back({{"joueur", c.couleur},
                         {"origine", c.coup.origine},
                         {"destination", c.coup.destination},
                         {"indice", c.indice},
                         {"hasard", c.hasard},
                         {"refus", json::array()}});
    for (const RefusNote &r : p.refus) {
        if (r.coup > nombre || nombre == 0)
            refusFinaux.push_back(refusVersDonnees(r));
        else
            coups[size_t(std::max(r.coup, 1) - 1)]["refus"].push_back(refusVersDonnees(r));
    }
    json forfait = nullptr;
    if (p.forfait.couleur != VIDE)
        forfait = {{"joueur", p.forfait.couleur},
                   {"genre", p.forfait.mot()},
                   {"detail", p.forfait.detail}};
    return {{"fichier", fichier},
            {"numero", d.numero},
            {"jaune", p.jaune},
            {"rouge", p.rouge},
            {"cote", plateau::COTE},
            {"cases", cases},
            {"ouverture", ouverture},
            {"positions", positions},
            {"coups", coups},
            {"refusFinaux", refusFinaux},
            {"forfait", forfait},
            {"resultat", p.resultat},
            {"analyse", analyseVersDonnees(p)}};
}

} // namespace

// JSON that can stand inside a <script> element: '<', '>' and '&' only occur within strings
// there, where their \u escapes mean the same, so no "</script>" or "<!--" can close it early.
std::string pourScript(const json &j) {
    const std::string texte = j.dump(-1, ' ', false, json::error_handler_t::replace);
    std::string r;
    r.reserve(texte.size());
    for (const char c : texte) {
        if (c == '<')
            r += "\\u003c";
        else if (c == '>')
            r += "\\u003e";
        else if (c == '&')
            r += "\\u0026";
        else
            r += c;
    }
    return r;
}

std::string pourHtml(const std::string &texte) {
    std::string r;
    for (const char c : texte) {
        switch (c) {
        case '&':
            r += "&amp;";
            break;
        case '<':
            r += "&lt;";
            break;
        case '>':
            r += "&gt;";
            break;
        case '"':
            r += "&quot;";
            break;
        case '\'':
            r += "&#39;";
            break;
        default:
            r += c;
        }
    }
    return r;
}

// Fills the marks of the page in one pass over it, so that nothing a value brings in (a name that
// reads "@DONNEES@") is taken for a mark.
std::string remplir(const std::string &modele, const std::vector<Marque> &marques) {
    std::string r;
    size_t debut = 0;
    for (size_t p; (p = modele.find('@', debut)) != std::string::npos;) {
        r.append(modele, debut, p - debut);
        const auto m = std::find_if(marques.begin(), marques.end(), [&](const Marque &m) {
            return modele.compare(p, m.nom.size(), m.nom) == 0;
        });
        if (m == marques.end()) {
            r += '@';
            debut = p + 1;
        } else {
            r += m->valeur;
            debut = p + m->nom.size();
        }
    }
    r.append(modele, debut);
    return r;
}

std::string pageDeRejeu(const Deroulement &d, const std::string &fichier) {
    const Partie &p = d.partie;
    // Names come from the referee's command line: the title is escaped, the page sets every other
    // text from the data as plain text.
    const std::string titre = langue::formater(_("Game %d: %s (yellow) – %s (red)"), d.numero,
                                               p.jaune.c_str(), p.rouge.c_str());
    const auto texte = [](const char *t) { return pourHtml(t); };
    return remplir(MODELE, {{"@TITRE@", pourHtml(titre)},
                            {"@DONNEES@", pourScript(donnees(d, fichier))},
                            {"@STYLE_PLATEAU@", STYLE_PLATEAU},
                            {"@DESSIN_PLATEAU@", dessinDuPlateau()},
                            {"@REGLES@", reglesDuJeu()},
                            {"@LANGUE@", langue::code()},
                            {"@TEXTES@", pourScript(textesDuScript())},
                            {"@ETIQUETTE_JAUNE@", texte(_("yellow:"))},
                            {"@ETIQUETTE_ROUGE@", texte(_("red:"))},
                            {"@SANS_SCRIPT@", texte(_("This page needs JavaScript to step "
                                                      "through the game."))},
                            {"@PLATEAU@", texte(_("Board"))},
                            {"@PREMIER_TOUCHE@", texte(_("First move (Home)"))},
                            {"@PREMIER@", texte(_("First move"))},
                            {"@PRECEDENT_TOUCHE@", texte(_("Previous move (←)"))},
                            {"@PRECEDENT@", texte(_("Previous move"))},
                            {"@SUIVANT_TOUCHE@", texte(_("Next move (→)"))},
                            {"@SUIVANT@", texte(_("Next move"))},
                            {"@DERNIER_TOUCHE@", texte(_("Last move (End)"))},
                            {"@DERNIER@", texte(_("Last move"))},
                            {"@COUPS@", texte(_("Moves"))},
                            {"@COUP@", texte(P_("counter", "Move"))},
                            {"@TITRE_REGLES@", texte(_("Rules of the game"))}});
}

Erreur ecrirePage(const std::string &fichier, int n, const std::string &sortie) {
    // The page never takes the place of the record it shows.
    if (memeFichier(fichier, sortie))
        return echec(
            langue::formater(_("%s is the file of games being read: the page would take its place"),
                             sortie.c_str()));
    Deroulement d;
    if (Erreur e = charger(fichier, n, d)) return e;
    if (Erreur e = remplacerFichier(sortie, pageDeRejeu(d, fichier))) return e;
    printf("%s\n", langue::formater(_("Game %d of %s: page written to %s"), d.numero,
                                    fichier.c_str(), sortie.c_str())
                       .c_str());
    return {};
}

} // namespace arbitre
