/*
 * Answers the libtarvel calls from a table of preset colours and scores, and logs each call in
 * order. Tests fill the table through the setters; tarvel_Ui and the three score functions then
 * read it and append to the logs. Everything shares one static state, so answers and logs carry
 * over until reinitialiser runs.
 */
#include "doublure_tarvel.h"

#include <cstring>

namespace {

struct Etat {
    uint8_t couleurs[NB_COLONNES];
    ScoredMove reponses[3][NB_COLONNES];
    std::vector<doublure::AppelUi> ui;
    std::vector<doublure::AppelScore> scores;
};

Etat &etat() {
    // Starts zeroed; the documented defaults come only from reinitialiser.
    static Etat e{};
    return e;
}

ScoredMove repondre(int motif, PatternContext *context, StackInfo info) {
    etat().scores.push_back({motif, context, *context, info, etat().ui.size()});
    return etat().reponses[motif][info.cell % NB_COLONNES];
}

} // namespace

namespace doublure {

void reinitialiser() {
    Etat &e = etat();
    for (uint8_t &c : e.couleurs) c = VIDE;
    for (auto &motif : e.reponses)
        for (ScoredMove &r : motif) r = ScoredMove{{0, 0}, {}, TARVEL_HORS_JEU};
    e.ui.clear();
    e.scores.clear();
}

// The setters and readers don't wrap the cell as tarvel_Ui does: it must be below NB_COLONNES.
void fixerCouleur(uint8_t cellule, uint8_t couleur) {
    etat().couleurs[cellule] = couleur;
}

void fixerScore(int motif, uint8_t cellule, int32_t score, Coup coup) {
    etat().reponses[motif][cellule] = ScoredMove{coup, {}, score};
}

void fixerScores(int motif, int32_t score) {
    // Moves set earlier by fixerScore stay, whereas fixerScore replaces the whole answer.
    for (ScoredMove &r : etat().reponses[motif]) r.score = score;
}

uint8_t couleur(uint8_t cellule) {
    return etat().couleurs[cellule];
}
ScoredMove reponse(int motif, uint8_t cellule) {
    return etat().reponses[motif][cellule];
}

const std::vector<AppelUi> &appelsUi() {
    return etat().ui;
}
const std::vector<AppelScore> &appelsScore() {
    return etat().scores;
}

} // namespace doublure

StackInfo tarvel_Ui(Position position, uint8_t cell) {
    StackInfo info{};
    info.cell = cell;
    info.color = etat().couleurs[cell % NB_COLONNES];
    // Taken before the push, so the first answer carries 0 and the second 1: two answers about one
    // cell differ, and a test can tell which was passed on.
    const uint32_t numero = uint32_t(etat().ui.size());
    std::memcpy(info.unused, &numero, sizeof numero);
    info.unused2[0] = 0xAB;
    info.unused2[1] = 0xCD;
    etat().ui.push_back({position, cell, info});
    return info;
}

ScoredMove scoreMakerRandom(PatternContext *context, StackInfo info) {
    return repondre(0, context, info);
}
ScoredMove scoreMakerCastle(PatternContext *context, StackInfo info) {
    return repondre(1, context, info);
}
ScoredMove scoreMakerDeadlyLoneliness(PatternContext *context, StackInfo info) {
    return repondre(2, context, info);
}
