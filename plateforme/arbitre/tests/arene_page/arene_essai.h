// What the arena page's tests share: an arena folder with authors, players and versions, games
// made from the rules library (each move picked from the legal list by a seed) written as the
// referee writes its records and imported, and ratings set by hand.
#pragma once

#include "arene/base.h"
#include "partie/modele.h"

#include <cstdint>
#include <string>
#include <vector>

namespace arene_essai {

using arbitre::GenreForfait;
using arbitre::Partie;

// A fresh folder under the build folder of the tests.
std::string dossierNeuf(const std::string &nom);

// The arena of the tests. Alice's player a (a@1, a@2: the current one), Bob's b (b@1), the
// organiser's c (c@1 ready, c@2 refused with a hostile message: c@1 plays) and e (e@1, withdrawn).
struct Arene {
    std::string dossier;
    std::string organisateur, alice, bob; // tokens
    int64_t idAlice = 0, idBob = 0;
    std::vector<Partie> parties; // every game imported, in import order (its id is its place + 1)
};
// A message of a refused version, with markup and a byte that is not UTF-8.
inline const std::string MESSAGE_HOSTILE = "c.c:1: erreur : <script>alert(1)</script> \xff fin";
// A forfeit's detail with markup and quotes.
inline const std::string DETAIL_HOSTILE = "sortie : </script><img src=x onerror=alert(1)> \"q\"";

void preparer(const std::string &nom, Arene &arene);

// A game between two versions: move k is the legal move (graine * 31 + k * 17) mod the list's
// length, to the end; or, with forfaitApres >= 0, the side to move after that many moves
// forfeits with genre and detail.
Partie partieJouee(const std::string &jaune, const std::string &rouge, int graine,
                   const std::string &date, int forfaitApres = -1,
                   GenreForfait genre = GenreForfait::AUCUN, const std::string &detail = "");
// Appends the games to the arena's record file and imports them.
void ajouterParties(Arene &arene, const std::vector<Partie> &parties);
// The six games of the tests (preparer imports them).
std::vector<Partie> partiesDeBase();

} // namespace arene_essai
