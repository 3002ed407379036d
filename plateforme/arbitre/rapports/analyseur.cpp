#include "rapports/analyseur.h"

#include "commun/texte.h"
#include "registres/evaluation.h"
#include "registres/reecriture.h"

#include <csignal>
#include <cstdio>

namespace arbitre {

namespace {

std::string coupTexte(const Coup &c) {
    return std::to_string(c.origine) + "-" + std::to_string(c.destination);
}

// Pads to n columns; the texts padded here are ASCII but for "Départ", counted as one column.
std::string caler(const std::string &t, size_t n) {
    size_t colonnes = 0;
    for (unsigned char c : t) colonnes += (c & 0xC0) != 0x80;
    return t + std::string(colonnes < n ? n - colonnes : 0, ' ');
}

std::string secondes(int32_t ms) {
    char t[32];
    snprintf(t, sizeof t, "%g s", ms / 1000.0);
    return t;
}

} // namespace

std::string enteteAnalyse(const Deroulement &d, const std::string &fichier,
                          const ReglageAnalyse &r) {
    std::string recherche;
    if (r.profondeur > 0) recherche = "profondeur " + std::to_string(r.profondeur);
    if (r.budgetMs > 0)
        recherche += (recherche.empty() ? "" : ", ") + secondes(r.budgetMs) + " par position";
    return "Analyse de la partie " + std::to_string(d.numero) + " de " + affichable(fichier) +
           " : " + affichable(d.partie.jaune) + " (jaune) contre " + affichable(d.partie.rouge) +
           " (rouge), " + recherche +
           "\nValeurs en piles, pour jaune ; meilleur : le meilleur coup qu'avait le joueur.\n";
}

std::string ligneAnalyse(const Deroulement &d, size_t k) {
    const std::vector<Evaluation> &a = d.partie.analyse;
    std::string t;
    if (k == 0)
        t = caler("Départ", 21);
    else {
        const CoupJoue &c = d.partie.coups[k - 1];
        const std::string numero = std::to_string(k) + ".";
        t = std::string(numero.size() < 5 ? 5 - numero.size() : 0, ' ') + numero + " " +
            caler(nomCouleur(c.couleur), 6) + caler(coupTexte(c.coup), 9);
    }
    t += caler(texteValeur(a[k].valeur), 19) + caler(marqueDuCoup(a, d.partie.coups, k), 3);
    if (k > 0 && a[k - 1].aCoup) t += "meilleur " + caler(coupTexte(a[k - 1].meilleur), 6);
    if (a[k].prouve)
        t += (k > 0 ? " " : "") + std::string("prouvé : ") + texteResultatProuve(a[k].resultat);
    while (!t.empty() && t.back() == ' ') t.pop_back();
    return t + "\n";
}

Erreur analyser(const std::string &fichier, int n, const ReglageAnalyse &reglage,
                Analyseur analyseur) {
    if (analyseur == nullptr)
        return echec("l'analyse n'est pas construite dans cet arbitre : elle vient de ia_fort, "
                     "qui doit être parmi les joueurs construits (VASKOR_JOUEURS)");
    Erreur e = modifierPartie(
        fichier, n, [&](const Partie &partie, int numero, nlohmann::json &ligne) -> Erreur {
            Deroulement d;
            if (Erreur e = derouler(partie, numero, d)) return e;
            d.partie.analyse.clear();
            fputs(enteteAnalyse(d, fichier, reglage).c_str(), stdout);
            // A search cannot be cut short: while they run, a signal ends the referee at once,
            // before anything is written; the file is then as it was.
            struct sigaction defaut {
            }, avant[3];
            defaut.sa_handler = SIG_DFL;
            const int signaux[3] = {SIGINT, SIGTERM, SIGHUP};
            for (int i = 0; i < 3; ++i) sigaction(signaux[i], &defaut, &avant[i]);
            for (size_t k = 0; k < d.positions.size(); ++k) {
                d.partie.analyse.push_back(analyseur(d.positions[k], reglage));
                fputs(ligneAnalyse(d, k).c_str(), stdout);
                fflush(stdout);
            }
            for (int i = 0; i < 3; ++i) sigaction(signaux[i], &avant[i], nullptr);
            ligne["analyse"] = analyseVersJson(d.partie.analyse);
            return {};
        });
    if (e) {
        // The lines printed so far come before the error, which says the file was kept.
        fflush(stdout);
        e.raison += " ; fichier inchangé";
        return e;
    }
    printf("Analyse écrite dans %s.\n", affichable(fichier).c_str());
    return {};
}

} // namespace arbitre
