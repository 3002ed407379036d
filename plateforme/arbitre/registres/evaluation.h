// A game's analysis in its record: one evaluation per position from the start of play, written by
// arbitre analyser under the key "analyse", read back and checked with the rest of the game, and
// the marks that the terminal and the replay page put on the moves that lost most.
#pragma once

#include "commun/erreur.h"
#include "partie/modele.h"

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace arbitre {

// Values are in hundredths of a stack. Beyond +-VALEUR_GAGNEE_SEUIL a value is a game won (by
// yellow when positive): VALEUR_GAGNEE less the moves to its end. The strong player's analysis
// uses the same units.
inline constexpr int32_t VALEUR_GAGNEE = 30000, VALEUR_GAGNEE_SEUIL = 29000;
inline constexpr int32_t PROFONDEUR_ANALYSE_MAX = 10000;

nlohmann::json analyseVersJson(const std::vector<Evaluation> &analyse);
// Reads the key "analyse" of a record; throws std::runtime_error with the reason, as the record
// reader does for every other key.
std::vector<Evaluation> analyseDepuisJson(const nlohmann::json &j);

// Checks an analysis against its game's positions (positions[k] follows the k-th move): one
// evaluation per position, each best move legal in its position, none where no move is left and
// there the result of that position, proven.
Erreur verifierAnalyse(const std::vector<Evaluation> &analyse,
                       const std::vector<Position> &positions);

// The mark of move k (from 1) of an analysed game, by how much it lowered its mover's value:
// "??" when it turned a proven win or draw into a proven loss, "?" when it lost more than
// PERTE_GRAVE hundredths, "?!" more than PERTE_DOUTEUSE; "" otherwise. Values count at most
// VALEUR_BORNEE either way, so that a won game weighs as a large lead.
inline constexpr int32_t PERTE_DOUTEUSE = 100, PERTE_GRAVE = 200, VALEUR_BORNEE = 1000;
std::string marqueDuCoup(const std::vector<Evaluation> &analyse, const std::vector<CoupJoue> &coups,
                         size_t k);

// What a mark says, in words: "perd plus d'une pile", ...
std::string sensDeLaMarque(const std::string &marque);

// "+1.25" (stacks, yellow's point of view), or "jaune gagne en 12" (moves) beyond the threshold,
// "jaune a gagné" at the end.
std::string texteValeur(int32_t valeur);
// The same for a person reading a page: "jaune mène de 1,5 pile", "égalité", "rouge gagne en
// 7 coups", "jaune a gagné".
std::string texteValeurEnMots(int32_t valeur);
// "jaune gagne", "rouge gagne" or "nulle": a proven result.
std::string texteResultatProuve(int resultat);

} // namespace arbitre
