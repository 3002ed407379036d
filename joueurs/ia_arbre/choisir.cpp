// The minimax player's turn: announce, search to the depth the number of moves allows, name the
// move, tell how long it took.
#include "affichage.h"
#include "arbre.h"
#include "hote.h"
#include "recherche.h"

#include <cstdio>
#include <ctime>

namespace {

// When every move of the root is worth no more than its starting value, the search keeps none;
// the first legal move is named rather than an index the host would refuse.
int32_t indiceAJouer(CoupEvalue meilleur, const Position &position) {
    if (meilleur.indice < 0 && getCoupsLegaux(position).nombre > 0) return 0;
    return meilleur.indice;
}

} // namespace

void choisirCoup(Position position, ListeCoups liste) {
    printf("Je suis le joueur %s\n", motCouleur(position.tour));
    printf("Il y a %i coups possibles...\n", liste.nombre);
    const clock_t debut = clock();
    const CoupEvalue meilleur =
        minimax(position.tour, arbre::profondeurPour(liste.nombre), position);
    ecrireIndexCoup(indiceAJouer(meilleur, position));
    const clock_t fin = clock();
    static_assert(CLOCKS_PER_SEC == 1000000);
    printf("Meilleur coup trouvé en %f secondes\n", double(fin - debut) / 1000000.0);
}
