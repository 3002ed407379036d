// Move rules: judging a move, playing it, and listing every legal move of a position.
#include "vaskor.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

namespace {
bool estVoisin(uint8_t origine, uint8_t destination) {
    const Voisins &v = topologie[origine];
    for (int k = 0; k < v.nombre; ++k)
        if (v.cases[k] == destination) return true;
    return false;
}
} // namespace

uint8_t estValide(uint8_t origine, uint8_t destination, Position position) {
    // Cell numbers from outside the library are refused before they index anything.
    for (uint8_t cellule : {origine, destination}) {
        if (cellule >= NB_COLONNES) {
            printf("jouerCoup impossible : la case %d n'existe pas ! \n", cellule);
            return 0;
        }
    }
    const Colonne &o = position.colonnes[origine];
    const Colonne &d = position.colonnes[destination];
    if (o.hauteur == 0) {
        printf("jouerCoup impossible : la colonne %d est vide ! \n", origine);
        return 0;
    }
    if (d.hauteur == 0) {
        printf("jouerCoup impossible : la colonne %d est vide ! \n", destination);
        return 0;
    }
    if (int(o.hauteur) + int(d.hauteur) > HAUTEUR_MAX) {
        printf("jouerCoup impossible : trop de jetons entre %d et %d ! \n", origine, destination);
        return 0;
    }
    if (estVoisin(origine, destination)) return 1;
    printf("jouerCoup impossible : cases %d et %d inaccessibles! \n", origine, destination);
    return 0;
}

Position jouerCoup(Position position, uint8_t origine, uint8_t destination) {
    if (!estValide(origine, destination, position)) return position;
    Colonne &o = position.colonnes[origine];
    Colonne &d = position.colonnes[destination];
    d.hauteur = uint8_t(d.hauteur + o.hauteur);
    d.sommet = o.sommet;
    o = Colonne{0, VIDE};
    position.tour = position.tour == JAUNE ? ROUGE : JAUNE;
    return position;
}

void addCoup(ListeCoups *liste, uint8_t origine, uint8_t destination) {
    if (liste->nombre < 0 || liste->nombre >= MAX_COUPS)
        return; // full: nothing written past the end
    liste->coups[liste->nombre] = Coup{origine, destination};
    liste->nombre++;
}

// Moves are written first and only the unused tail is zeroed afterwards, so each of the 772 bytes
// is written once. The list is ordered by origin, then by the destination's place in the table.
ListeCoups getCoupsLegaux(Position position) {
    ListeCoups liste;
    int32_t n = 0;
    for (int origine = 0; origine < NB_COLONNES; ++origine) {
        const int h = position.colonnes[origine].hauteur;
        if (h == 0) continue;
        const Voisins &v = topologie[origine];
        for (int k = 0; k < v.nombre; ++k) {
            const uint8_t d = v.cases[k];
            const int hd = position.colonnes[d].hauteur;
            if (hd == 0 || h + hd > HAUTEUR_MAX || n >= MAX_COUPS) continue;
            liste.coups[n++] = Coup{uint8_t(origine), d};
        }
    }
    liste.nombre = n;
    std::memset(liste.coups + n, 0, sizeof(Coup) * size_t(MAX_COUPS - n));
    return liste;
}
