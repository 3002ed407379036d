/*
 * Turns a list of evaluations into JSON and back, checks it against the positions of its game, and
 * derives from it move marks and short texts. Reading comes in two stages: analyseDepuisJson looks
 * only at types, ranges and words, since it has no board, and verifierAnalyse then needs the
 * replayed positions to judge moves and final results. The marks compare two neighbouring entries,
 * so they rely on entry k being the position after move k. Values keep yellow's point of view
 * throughout and are turned to the mover's side only while a mark is computed.
 */
#include "registres/evaluation.h"

#include "commun/texte.h"
#include "langue.h"
#include "plateau.h"
#include "sieges/mot_couleur.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>

namespace arbitre {

using nlohmann::json;

// Writes the four keys for each entry, with null for a move or a result that is absent: the reader
// fetches them with at(), which throws on a missing key.
json analyseVersJson(const std::vector<Evaluation> &analyse) {
    json liste = json::array();
    for (const Evaluation &e : analyse) {
        json coup = nullptr, resultat = nullptr;
        // Two numbers in braces become a JSON array, [origin, destination], the form the reader
        // expects.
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

// faute: the message, marked, of a number out of [min, max]; it names the number it was given.
int32_t entierDans(const json &j, int32_t min, int32_t max, const char *faute) {
    // The unsigned test must come before get<int64_t>(): 18446744073709551615 would convert to -1
    // and pass for a value within -30000 to 30000. max must not be negative, or its conversion to
    // uint64_t would give a huge bound. A number written as 3.0 is a float and is refused.
    if (!j.is_number_integer() || (j.is_number_unsigned() && j.get<uint64_t>() > uint64_t(max)) ||
        j.get<int64_t>() < min || j.get<int64_t>() > max)
        throw std::runtime_error(langue::formater(_(faute), extrait(j.dump()).c_str()));
    return int32_t(j.get<int64_t>());
}

} // namespace

std::vector<Evaluation> analyseDepuisJson(const json &j) {
    if (!j.is_array()) throw std::runtime_error(_("analysis: list expected"));
    std::vector<Evaluation> analyse;
    for (const json &v : j) {
        if (!v.is_object()) throw std::runtime_error(_("analysis: object expected"));
        Evaluation e;
        e.valeur = entierDans(v.at("valeur"), -VALEUR_GAGNEE, VALEUR_GAGNEE,
                              N_("analysis: invalid value: %s"));
        e.profondeur = entierDans(v.at("profondeur"), 0, PROFONDEUR_ANALYSE_MAX,
                                  N_("analysis: invalid depth: %s"));
        const json &coup = v.at("coup");
        if (!coup.is_null()) {
            if (!coup.is_array() || coup.size() != 2)
                throw std::runtime_error(langue::formater(_("analysis: invalid move: %s"),
                                                          extrait(coup.dump()).c_str()));
            e.aCoup = true;
            // Only marked for translation here; entierDans translates it when it throws.
            const char *faute = N_("analysis: invalid cell: %s");
            // The range is checked on the full integer before the narrowing to uint8_t, so 256 is
            // refused instead of becoming cell 0.
            e.meilleur = Coup{uint8_t(entierDans(coup[0], 0, NB_COLONNES - 1, faute)),
                              uint8_t(entierDans(coup[1], 0, NB_COLONNES - 1, faute))};
        }
        const json &resultat = v.at("resultat");
        if (!resultat.is_null()) {
            const std::string mot = resultat.is_string() ? resultat.get<std::string>() : "";
            if (mot != "jaune" && mot != "rouge" && mot != "nulle")
                throw std::runtime_error(langue::formater(_("analysis: unknown result: %s"),
                                                          extrait(resultat.dump()).c_str()));
            e.prouve = true;
            // A draw is stored as VIDE, so prouve is what tells a proven draw from no result.
            e.resultat = mot == "jaune" ? JAUNE : mot == "rouge" ? ROUGE : VIDE;
        }
        analyse.push_back(e);
    }
    return analyse;
}

Erreur verifierAnalyse(const std::vector<Evaluation> &analyse,
                       const std::vector<Position> &positions) {
    // Equal sizes are required first because the loop indexes both lists with the same k. A game
    // of 40 moves has 41 positions, the start of play included.
    if (analyse.size() != positions.size())
        return echec(langue::formater(
            langue::pluriel("the analysis has %zu position, the game %zu",
                            "the analysis has %zu positions, the game %zu", analyse.size()),
            analyse.size(), positions.size()));
    for (size_t k = 0; k < analyse.size(); ++k) {
        const Evaluation &e = analyse[k];
        const ListeCoups l = getCoupsLegaux(positions[k]);
        // No legal move means the game is over here: the entry must carry the winner computed from
        // the score, marked as proven, and no best move.
        if (l.nombre == 0) {
            const int vainqueur = plateau::vainqueur(evaluerScore(positions[k]));
            if (e.aCoup)
                return echec(langue::formater(
                    _("analysis, position %zu: a best move where no move is allowed"), k));
            if (!e.prouve || e.resultat != vainqueur)
                return echec(langue::formater(
                    _("analysis, position %zu: the result does not follow the final position"), k));
            continue;
        }
        // A game ended by forfeit can stop with moves still allowed; its last position then needs
        // a best move like the earlier ones.
        if (!e.aCoup)
            return echec(langue::formater(_("analysis, position %zu: best move missing"), k));
        const bool legal = std::any_of(l.coups, l.coups + l.nombre, [&](const Coup &c) {
            return c.origine == e.meilleur.origine && c.destination == e.meilleur.destination;
        });
        if (!legal)
            return echec(langue::formater(_("analysis, position %zu: best move %d-%d illegal"), k,
                                          int(e.meilleur.origine), int(e.meilleur.destination)));
    }
    return {};
}

namespace {

// The value for one colour, bounded.
int32_t valeurPour(const Evaluation &e, uint8_t couleur) {
    // Bounded before the sign is turned: 29990 gives 1000 for yellow and -1000 for red.
    const int32_t v = std::clamp(e.valeur, -VALEUR_BORNEE, VALEUR_BORNEE);
    return couleur == ROUGE ? -v : v;
}

// +1 a proven win for this colour, 0 a proven draw, -1 a proven loss, 2 nothing proven.
int issuePour(const Evaluation &e, uint8_t couleur) {
    // 2 matches none of the outcomes marqueDuCoup tests, so an unproven side falls through to the
    // comparison of values.
    if (!e.prouve) return 2;
    if (e.resultat == VIDE) return 0;
    return e.resultat == couleur ? 1 : -1;
}

} // namespace

std::string marqueDuCoup(const std::vector<Evaluation> &analyse, const std::vector<CoupJoue> &coups,
                         size_t k) {
    // Move k needs the entries before and after it, k - 1 and k; a k without both, or without a
    // move, gets no mark.
    if (k == 0 || k > coups.size() || k >= analyse.size()) return "";
    const uint8_t joueur = coups[k - 1].couleur;
    const Evaluation &avant = analyse[k - 1], &apres = analyse[k];
    const int issueAvant = issuePour(avant, joueur), issueApres = issuePour(apres, joueur);
    if ((issueAvant == 1 || issueAvant == 0) && issueApres == -1) return "??";
    // If red moves and the value goes from -150 to 80, red's side goes from 150 to -80: a loss of
    // 230, marked "?". The limits are strict, so a loss of exactly 200 gives "?!" and one of
    // exactly 100 gives nothing. A fall from 29990 to 900 for yellow counts as 1000 - 900 = 100,
    // hence no mark.
    const int32_t perte = valeurPour(avant, joueur) - valeurPour(apres, joueur);
    if (perte > PERTE_GRAVE) return "?";
    if (perte > PERTE_DOUTEUSE) return "?!";
    return "";
}

std::string sensDeLaMarque(const std::string &marque) {
    if (marque == "??") return _("a proven win or draw turned into a proven loss");
    static_assert(PERTE_GRAVE == 200 && PERTE_DOUTEUSE == 100, "the words below say these");
    if (marque == "?") return _("loses more than two stacks");
    if (marque == "?!") return _("loses more than one stack");
    return "";
}

std::string texteValeur(int32_t valeur) {
    if (valeur > VALEUR_GAGNEE_SEUIL || valeur < -VALEUR_GAGNEE_SEUIL) {
        const char *qui = motCouleur(valeur > 0 ? JAUNE : ROUGE);
        // The distance to VALEUR_GAGNEE is the number of moves left: 29988 gives 12, and -30000
        // gives 0, a game red has won. Exactly 29000 is not beyond the threshold and is shown in
        // stacks.
        const int32_t coups = VALEUR_GAGNEE - std::abs(valeur);
        return coups == 0 ? langue::formater(_("%s has won"), qui)
                          : langue::formater(_("%s wins in %d"), qui, int(coups));
    }
    // The sign is added by hand to the absolute value, so that a lead for yellow shows its plus;
    // zero takes the plus too.
    return (valeur < 0 ? "-" : "+") + langue::nombre(std::abs(valeur) / 100.0, 2);
}

std::string texteValeurEnMots(int32_t valeur) {
    // For 0 this picks red, but the word is not used: the function returns "level" before reaching
    // the lead.
    const char *qui = motCouleur(valeur > 0 ? JAUNE : ROUGE);
    const int32_t v = std::abs(valeur);
    if (v > VALEUR_GAGNEE_SEUIL) {
        const int32_t coups = VALEUR_GAGNEE - v;
        return coups == 0
                   ? langue::formater(_("%s has won"), qui)
                   : langue::formater(langue::pluriel("%s wins in %d move", "%s wins in %d moves",
                                                      unsigned(coups)),
                                      qui, int(coups));
    }
    if (v == 0) return _("level");
    // Hundredths of a stack, with the language's decimal separator and no trailing zero: 1.5,
    // 0.25, 2.
    const std::string piles = langue::nombre(v / 100.0, v % 100 == 0 ? 0 : v % 10 == 0 ? 1 : 2);
    // The count the plural follows: one stack exactly is singular everywhere; below two stacks,
    // French says "pile" (singular up to 1) where English says "stacks" (plural but for 1).
    const unsigned long compte = v >= 200 ? unsigned(v / 100) : v == 100 ? 1 : 0;
    // For -150, red leads by 1.5 with compte 0, which English words as "stacks"; for 250 compte is
    // 2.
    return langue::formater(
        langue::pluriel("%s leads by %s stack", "%s leads by %s stacks", compte), qui,
        piles.c_str());
}

// Any value other than JAUNE or ROUGE reads as a draw, so the caller must check prouve first. The
// context given to P_ lets this "draw" have its own translation.
std::string texteResultatProuve(int resultat) {
    return resultat == JAUNE   ? _("yellow wins")
           : resultat == ROUGE ? _("red wins")
                               : P_("proven result", "draw");
}

} // namespace arbitre
