// A stand-in for libtarvel in the player's tests: each test sets what it answers, cell by cell and
// pattern by pattern, and reads back every call it received.
#pragma once

#include "tarvel.h"

#include <cstddef>
#include <vector>

namespace doublure {

// Back to the defaults: every cell VIDE, every score TARVEL_HORS_JEU with the move (0, 0), no call.
void reinitialiser();

void fixerCouleur(uint8_t cellule, uint8_t couleur);
void fixerScore(int motif, uint8_t cellule, int32_t score, Coup coup = {0, 0});
// Every cell of the pattern at this score.
void fixerScores(int motif, int32_t score);

uint8_t couleur(uint8_t cellule);
ScoredMove reponse(int motif, uint8_t cellule);

struct AppelUi {
    Position position;
    uint8_t cellule;
    StackInfo reponse; // each answer carries its call number in its unused bytes
};
struct AppelScore {
    int motif;
    const PatternContext *adresse;
    PatternContext contexte; // what the address held during the call
    StackInfo info;
    size_t uiAvant; // tarvel_Ui calls made before this one
};
const std::vector<AppelUi> &appelsUi();
const std::vector<AppelScore> &appelsScore();

} // namespace doublure
