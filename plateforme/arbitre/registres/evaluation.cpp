#include "registres/evaluation.h"

#include "commun/texte.h"
#include "plateau.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>

namespace arbitre {

using nlohmann::json;

json analyseVersJson(const std::vector<Evaluation> &analyse) {
    json liste = json::array();
    for (const Evaluation &e : analyse) {
        json coup = nullptr, resultat = nullptr;
        if (e.aCoup) coup = {e.meilleur.origine, e.meilleur.destination};
        if (e.prouve)
            resultat = e.resultat == JAUNE ? "jaune" : e.resultat == ROUGE ? "rouge" : "nulle";
        liste.push_back({{"valeur", e.valeur},
                         {"coup", coup},
                         {"resultat", resultat},
                         {"profondeur", e.profondeur}});
    }
    return liste;
}

namespace {

int32_t entierDans(const json &j, int32_t min, int32_t max, const char *quoi) {
    if (!j.is_number_integer() || (j.is_number_unsigned() && j.get<uint64_t>() > uint64_t(max)) ||
        j.get<int64_t>() < min || j.get<int64_t>() > max)
        throw std::runtime_error(std::string("analyse : ") + quoi +
                                 " invalide : " + extrait(j.dump()));
    return int32_t(j.get<int64_t>());
}

} // namespace

std::vector<Evaluation> analyseDepuisJson(const json &j) {
    if (!j.is_array()) throw std::runtime_error("analyse : liste attendue");
    std::vector<Evaluation> analyse;
    for (const json &v : j) {
        if (!v.is_object()) throw std::runtime_error("analyse : objet attendu");
        Evaluation e;
        e.valeur = entierDans(v.at("valeur"), -VALEUR_GAGNEE, VALEUR_GAGNEE, "valeur");
        e.profondeur = entierDans(v.at("profondeur"), 0, PROFONDEUR_ANALYSE_MAX, "profondeur");
        const json &coup = v.at("coup");
        if (!coup.is_null()) {
            if (!coup.is_array() || coup.size() != 2)
                throw std::runtime_error("analyse : coup invalide : " + extrait(coup.dump()));
            e.aCoup = true;
            e.meilleur = Coup{uint8_t(entierDans(coup[0], 0, NB_COLONNES - 1, "case")),
                              uint8_t(entierDans(coup[1], 0, NB_COLONNES - 1, "case"))};
        }
        const json &resultat = v.at("resultat");
        if (!resultat.is_null()) {
            const std::string mot = resultat.is_string() ? resultat.get<std::string>() : "";
            if (mot != "jaune" && mot != "rouge" && mot != "nulle")
                throw std::runtime_error("analyse : résultat inconnu : " +
                                         extrait(resultat.dump()));
            e.prouve = true;
            e.resultat = mot == "jaune" ? JAUNE : mot == "rouge" ? ROUGE : VIDE;
        }
        analyse.push_back(e);
    }
    return analyse;
}

Erreur verifierAnalyse(const std::vector<Evaluation> &analyse,
                       const std::vector<Position> &positions) {
    if (analyse.size() != positions.size())
        return echec("l'analyse a " + std::to_string(analyse.size()) + " position(s), la partie " +
                     std::to_string(positions.size()));
    for (size_t k = 0; k < analyse.size(); ++k) {
        const Evaluation &e = analyse[k];
        const ListeCoups l = getCoupsLegaux(positions[k]);
        const std::string ou = "analyse, position " + std::to_string(k) + " : ";
        if (l.nombre == 0) {
            const int vainqueur = plateau::vainqueur(evaluerScore(positions[k]));
            if (e.aCoup) return echec(ou + "un meilleur coup là où aucun coup n'est permis");
            if (!e.prouve || e.resultat != vainqueur)
                return echec(ou + "le résultat ne suit pas la position finale");
            continue;
        }
        if (!e.aCoup) return echec(ou + "meilleur coup manquant");
        const bool legal = std::any_of(l.coups, l.coups + l.nombre, [&](const Coup &c) {
            return c.origine == e.meilleur.origine && c.destination == e.meilleur.destination;
        });
        if (!legal)
            return echec(ou + "meilleur coup " + std::to_string(e.meilleur.origine) + "-" +
                         std::to_string(e.meilleur.destination) + " illégal");
    }
    return {};
}

namespace {

// The value for one colour, bounded.
int32_t valeurPour(const Evaluation &e, uint8_t couleur) {
    const int32_t v = std::clamp(e.valeur, -VALEUR_BORNEE, VALEUR_BORNEE);
    return couleur == ROUGE ? -v : v;
}

// +1 a proven win for this colour, 0 a proven draw, -1 a proven loss, 2 nothing proven.
int issuePour(const Evaluation &e, uint8_t couleur) {
    if (!e.prouve) return 2;
    if (e.resultat == VIDE) return 0;
    return e.resultat == couleur ? 1 : -1;
}

} // namespace

std::string marqueDuCoup(const std::vector<Evaluation> &analyse, const std::vector<CoupJoue> &coups,
                         size_t k) {
    if (k == 0 || k > coups.size() || k >= analyse.size()) return "";
    const uint8_t joueur = coups[k - 1].couleur;
    const Evaluation &avant = analyse[k - 1], &apres = analyse[k];
    const int issueAvant = issuePour(avant, joueur), issueApres = issuePour(apres, joueur);
    if ((issueAvant == 1 || issueAvant == 0) && issueApres == -1) return "??";
    const int32_t perte = valeurPour(avant, joueur) - valeurPour(apres, joueur);
    if (perte > PERTE_GRAVE) return "?";
    if (perte > PERTE_DOUTEUSE) return "?!";
    return "";
}

std::string sensDeLaMarque(const std::string &marque) {
    if (marque == "??") return "un gain ou une nulle prouvés devenus une perte prouvée";
    static_assert(PERTE_GRAVE == 200 && PERTE_DOUTEUSE == 100, "the words below say these");
    if (marque == "?") return "perd plus de deux piles";
    if (marque == "?!") return "perd plus d'une pile";
    return "";
}

std::string texteValeur(int32_t valeur) {
    if (valeur > VALEUR_GAGNEE_SEUIL || valeur < -VALEUR_GAGNEE_SEUIL) {
        const std::string qui = valeur > 0 ? "jaune" : "rouge";
        const int32_t coups = VALEUR_GAGNEE - std::abs(valeur);
        return coups == 0 ? qui + " a gagné" : qui + " gagne en " + std::to_string(coups);
    }
    char t[32];
    snprintf(t, sizeof t, "%c%d.%02d", valeur < 0 ? '-' : '+', std::abs(valeur) / 100,
             std::abs(valeur) % 100);
    return t;
}

std::string texteValeurEnMots(int32_t valeur) {
    const std::string qui = valeur > 0 ? "jaune" : "rouge";
    const int32_t v = std::abs(valeur);
    if (v > VALEUR_GAGNEE_SEUIL) {
        const int32_t coups = VALEUR_GAGNEE - v;
        return coups == 0
                   ? qui + " a gagné"
                   : qui + " gagne en " + std::to_string(coups) + (coups > 1 ? " coups" : " coup");
    }
    if (v == 0) return "égalité";
    // Hundredths of a stack, with a decimal comma and no trailing zero: 1,5 ; 0,25 ; 2.
    std::string piles = std::to_string(v / 100);
    if (v % 100) {
        char centiemes[4];
        snprintf(centiemes, sizeof centiemes, "%02d", int(v % 100));
        piles += "," + std::string(centiemes, centiemes[1] == '0' ? 1 : 2);
    }
    return qui + " mène de " + piles + (v >= 200 ? " piles" : " pile");
}

std::string texteResultatProuve(int resultat) {
    return resultat == JAUNE ? "jaune gagne" : resultat == ROUGE ? "rouge gagne" : "nulle";
}

} // namespace arbitre
