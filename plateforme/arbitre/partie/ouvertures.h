// Openings: where a tournament's games begin. An opening is a start position and moves played
// from it by the referee before the players take over; drawn at random from the seed, or read
// from a suite file, one opening a line:
//
//   # comment; blank lines are ignored too
//   12-13 40-39 5-4          moves from the standard start, as "origin-destination"
//   départ                   the standard start itself, no move
//   position J1R1/J1R1J1R1/J1R1J1R1J1R1/... rouge
//                            a position: its nine rows, top to bottom, separated by '/', each
//                            cell "." (empty) or its top colour (J or R) and its height (1 to 5),
//                            then the side to move (jaune or rouge)
//
// Every line is checked as it is read: moves legal and in turn, a position valid and not over.
#pragma once

#include "commun/erreur.h"
#include "vaskor.h"

#include <cstdint>
#include <string>
#include <vector>

namespace arbitre {

struct Ouverture {
    Position depart{}; // the standard start, or the position of the line
    std::vector<Coup> coups;
};

// A suite file as read: its name as given, its openings in file order, and the digest of those
// openings (FNV-1a over their canonical lines: comments and spacing do not change it).
struct Suite {
    std::string nom;
    std::vector<Ouverture> ouvertures;
    uint64_t empreinte = 0;
};

// One line of a suite (not blank, not a comment); an error says what is wrong with it.
Erreur lireOuverture(const std::string &ligne, Ouverture &ouverture);

// Whether a position could be reached from the start: every move puts one stack on another, so
// the 48 pieces stay (24 of each colour, each stack's top showing one of them), each move leaves
// one stack fewer, and the turns alternate from yellow. An error says what is wrong.
Erreur verifierPosition(const Position &position);

// Reads a suite file; a fault names the file and the line. A suite without an opening is refused.
Erreur lireSuite(const std::string &fichier, Suite &suite);

// The opening's canonical line (what lireOuverture reads back to the same opening).
std::string ouvertureEnTexte(const Ouverture &ouverture);
std::string positionEnTexte(const Position &position);

// FNV-1a, 64 bits, and its 16 hexadecimal digits.
uint64_t fnv1a(const std::string &octets, uint64_t h = 0xcbf29ce484222325u);
std::string enHexadecimal(uint64_t n);
uint64_t empreinteDe(const std::vector<Ouverture> &ouvertures);

// What tells two openings apart in the record of a game: its start and its moves.
std::string cleOuverture(const Position &depart, const std::vector<Coup> &coups);

// An opening: plis random legal moves from the start, drawn from the seed and the opening number
// alone, so that every pair plays the same openings and a rerun draws them again.
std::vector<Coup> tirerOuverture(uint64_t graine, int numero, int plis);

// n distinct openings of plis random legal moves from the start (distinct: they reach different
// positions), drawn from the seed; an error, with the number found, when a fair number of draws
// does not give n.
Erreur genererSuite(int n, int plis, uint64_t graine, std::vector<Ouverture> &ouvertures);

// A suite as its file: a comment line (the header, without its "# "), then one opening a line.
std::string suiteEnTexte(const std::vector<Ouverture> &ouvertures, const std::string &entete);

// arbitre ouvertures: writes genererSuite's openings to the file, or to standard output when the
// name is empty. A file is written whole or not at all.
Erreur ecrireSuite(int n, int plis, uint64_t graine, const std::string &sortie);

} // namespace arbitre
