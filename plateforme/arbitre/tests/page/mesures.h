// What both pages' browser tests measure the same way, as scripts run in the page: the board's cell
// numbers as a person sees them, and the rules panel.
#pragma once

#include "navigateur.h"

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace page_test {

// Each cell's number: its text, its size on screen in CSS pixels (the font size times the board's
// scale), whether it stays inside its cell and whether it runs into the stack's height.
constexpr const char *LIRE_NUMEROS = R"js((() => {
  const ecran = (e) => parseFloat(getComputedStyle(e).fontSize) * e.getScreenCTM().a;
  const croise = (a, b) => a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
  return [...document.querySelectorAll('#plateau [data-cell]')].map(g => {
    const t = g.querySelector('text.numero-case'), h = g.querySelector('text.hauteur');
    const b = t.getBoundingClientRect(), r = g.querySelector('rect').getBoundingClientRect();
    return {cell: +g.dataset.cell, texte: t.textContent, taille: ecran(t), hauteurTexte: b.height,
            tailleHauteur: h ? ecran(h) : null,
            dedans: b.left >= r.left && b.right <= r.right && b.top >= r.top && b.bottom <= r.bottom,
            croiseHauteur: h ? croise(b, h.getBoundingClientRect()) : false};
  });
})())js";

// The rules panel: whether it is open, what it lists, and whether its list can be seen.
constexpr const char *LIRE_REGLES = R"js((() => {
  const d = document.getElementById('regles');
  if (!d) return null;
  const s = d.querySelector('summary');
  return {ouvert: d.open, titre: s ? s.textContent.trim() : '',
          points: [...d.querySelectorAll('li')].map(l => l.textContent.trim()),
          visibles: [...d.querySelectorAll('li')].filter(l => l.checkVisibility()).length,
          droite: d.getBoundingClientRect().right};
})())js";

// Every cell's number (as LIRE_NUMEROS reads them): its own, at least auMoins CSS pixels and
// smaller than the stacks' heights, inside its cell and clear of its stack's height.
void verifierNumeros(const nlohmann::json &numeros, double auMoins);

// The rules panel, closed at first, opened by a click on its title as a person would: its points
// are then in sight, within the page's width, and say what a move is, who wins, the tie-break
// and what no move means. Returns its points.
std::vector<std::string> ouvrirRegles(Onglet &onglet);

} // namespace page_test
