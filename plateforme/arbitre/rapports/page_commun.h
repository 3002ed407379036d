// What the replay page and the browser game share: the board's style and drawing, the rules in
// short, the game's positions as the pages read them, and the safe filling of a page's marks.
#pragma once

#include "vaskor.h"

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace arbitre {

using nlohmann::json;

// A piece of the pages made in the referee's language when it is read, as a string.
struct TexteDesPages {
    std::string (*faire)();
    operator std::string() const { return faire(); }
};

extern const char *const STYLE_DU_PLATEAU; // CSS
// Script: construirePlateau, dessinerCase, texteAvec (fills a text's %s and %d), COULEURS (the
// colours' words in the data) and TEXTES_PLATEAU (the drawing's texts; couleurs: the colours'
// names for people).
extern const TexteDesPages DESSIN_DU_PLATEAU;
extern const TexteDesPages REGLES_DU_JEU; // markup: the rules in short, a list

// A position as the pages draw it: tour, hauteurs, sommets and score (yellow stacks, of five,
// red stacks, of five).
json positionVersDonnees(const Position &p);

// JSON that can stand inside a <script> element, and text that can stand in markup.
std::string pourScript(const json &j);
std::string pourHtml(const std::string &texte);

// A mark of a page ("@TITRE@") and what takes its place.
struct Marque {
    std::string nom, valeur;
};
// Fills the marks in one pass, so that nothing a value brings in is taken for a mark.
std::string remplir(const std::string &modele, const std::vector<Marque> &marques);

} // namespace arbitre
