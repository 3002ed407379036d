// A host for tests: it defines the neighbour table (the standard board until a test changes it),
// records every ecrireIndexCoup call and answers lirePendule and argumentJoueur as told, so that a
// test can drive a player's choisirCoup directly. It defines no positionInitiale: the library's own
// all-zero one stays in force.
#pragma once

#include "hote.h"
#include "vaskor.h"

#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace testhote {

// The ecrireIndexCoup calls since the last oublierAppels, in order.
std::vector<int32_t> appels();
void oublierAppels();

// What lirePendule answers (no clock, no limit by default: {-1, 0, -1}) and the arguments
// argumentJoueur answers (none by default), as the real host would during a turn.
void definirPendule(Pendule pendule);
void definirArguments(const std::vector<std::string> &arguments);

// Neighbour table: back to the standard board, or emptied to build a small one.
void plateauStandard();
void viderTopologie();
// Adds b to the neighbours of a and a to those of b, each at the end of its list.
void lier(uint8_t a, uint8_t b);
// Adds v at the end of c's list only.
void ajouterVoisin(uint8_t c, uint8_t v);
// Sets the neighbours of c to exactly these, in this order.
void definirVoisins(uint8_t c, std::initializer_list<uint8_t> voisins);

struct Pile {
    uint8_t cellule, hauteur, sommet;
};
// A position with only these stacks, every other cell empty.
Position position(uint8_t tour, const std::vector<Pile> &piles);
// A list holding exactly these moves, the tail zeroed.
ListeCoups liste(const std::vector<Coup> &coups);
// Line k of the move-list printout as a player must print it, written here independently of the
// players' shared printout: "Coup k : o (h - s) ->d (h - s) \n".
std::string ligneDeCoup(const Position &position, const ListeCoups &liste, int k);

struct Sorties {
    std::string out, err;
};
// Runs f with standard output and standard error captured at the descriptor level, so that
// printf, puts and fwrite are all caught, and returns the whole bytes written to each.
template <class F> Sorties capturer(F &&f);

// Runs choisirCoup on (position, liste) and returns its output, with the calls it made.
struct Tour {
    Sorties sorties;
    std::vector<int32_t> appels;
};
inline Tour jouerTour(const Position &position, const ListeCoups &liste);

// Implementation of capturer.
struct Capture {
    int fd, sauvegarde;
    FILE *fichier;
};
Capture commencerCapture(int fd);
std::string finirCapture(Capture c);

template <class F> Sorties capturer(F &&f) {
    Capture out = commencerCapture(1);
    Capture err = commencerCapture(2);
    std::forward<F>(f)();
    Sorties s;
    s.err = finirCapture(err);
    s.out = finirCapture(out);
    return s;
}

inline Tour jouerTour(const Position &position, const ListeCoups &liste) {
    oublierAppels();
    Tour t;
    t.sorties = capturer([&] { choisirCoup(position, liste); });
    t.appels = appels();
    return t;
}

} // namespace testhote
