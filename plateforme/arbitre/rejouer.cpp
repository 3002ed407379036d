#include "rejouer.h"

#include "enregistrement.h"
#include "plateau.h"

#include <chrono>
#include <cstdio>
#include <thread>

namespace arbitre {

int rejouer(const std::string &fichier, int n, double pause, bool couleurs) {
    std::vector<std::string> lignes;
    std::string erreur;
    if (!lireLignes(fichier, lignes, erreur)) {
        fprintf(stderr, "arbitre : %s\n", erreur.c_str());
        return 1;
    }
    if (lignes.empty() || n < 0 || n > int(lignes.size())) {
        fprintf(stderr, "arbitre : %s contient %zu partie(s), pas de partie %d\n", fichier.c_str(),
                lignes.size(), n);
        return 1;
    }
    const int numero = n == 0 ? int(lignes.size()) : n;
    Partie p;
    if (!depuisJson(lignes[size_t(numero - 1)], p, erreur)) {
        fprintf(stderr, "arbitre : %s, partie %d : enregistrement invalide : %s\n", fichier.c_str(),
                numero, erreur.c_str());
        return 1;
    }

    Position position = p.depart;
    // Every recorded move is checked against the legal moves before it is shown.
    auto legal = [&](const Coup &c) {
        const ListeCoups l = getCoupsLegaux(position);
        for (int k = 0; k < l.nombre; ++k)
            if (l.coups[k].origine == c.origine && l.coups[k].destination == c.destination)
                return true;
        return false;
    };
    for (const Coup &c : p.ouverture) {
        if (!legal(c)) {
            fprintf(stderr, "arbitre : partie %d : coup d'ouverture %d -> %d illégal\n", numero,
                    c.origine, c.destination);
            return 1;
        }
        position = jouerCoup(position, c.origine, c.destination);
    }
    printf("Partie %d de %s : jaune = %s, rouge = %s\n", numero, fichier.c_str(), p.jaune.c_str(),
           p.rouge.c_str());
    plateau::dessinerPosition(stdout, position, couleurs);
    int numeroCoup = 0;
    size_t refus = 0;
    for (const CoupJoue &c : p.coups) {
        ++numeroCoup;
        for (; refus < p.refus.size() && p.refus[refus].coup <= numeroCoup; ++refus)
            printf("Coup refusé à %s (%s) : %s (essai %d)\n", nomCouleur(p.refus[refus].couleur),
                   p.nom(p.refus[refus].couleur).c_str(), p.refus[refus].raison.c_str(),
                   p.refus[refus].essai);
        if (!legal(c.coup) || position.tour != c.couleur) {
            fprintf(stderr, "arbitre : partie %d : coup %d (%d -> %d) illégal\n", numero,
                    numeroCoup, c.coup.origine, c.coup.destination);
            return 1;
        }
        if (pause > 0) {
            fflush(stdout);
            std::this_thread::sleep_for(std::chrono::duration<double>(pause));
        }
        position = jouerCoup(position, c.coup.origine, c.coup.destination);
        printf("\nCoup %d : %s (%s) joue %d -> %d%s\n", numeroCoup, nomCouleur(c.couleur),
               p.nom(c.couleur).c_str(), c.coup.origine, c.coup.destination,
               c.hasard ? " (tiré au hasard par l'arbitre)" : "");
        plateau::dessinerPosition(stdout, position, couleurs, c.coup.origine, c.coup.destination);
    }
    for (; refus < p.refus.size(); ++refus)
        printf("Coup refusé à %s (%s) : %s (essai %d)\n", nomCouleur(p.refus[refus].couleur),
               p.nom(p.refus[refus].couleur).c_str(), p.refus[refus].raison.c_str(),
               p.refus[refus].essai);
    if (p.forfait.couleur != VIDE)
        printf("%s (%s) perd par forfait : %s\n", nomCouleur(p.forfait.couleur),
               p.nom(p.forfait.couleur).c_str(), p.forfait.detail.c_str());
    printf("\nFin de la partie après %zu coups.\n", p.coups.size());
    fflush(stdout);
    afficherScore(evaluerScore(position));
    if (p.resultat == VIDE)
        printf("Partie nulle.\n");
    else
        printf("Vainqueur : %s (%s)\n", nomCouleur(uint8_t(p.resultat)),
               p.nom(uint8_t(p.resultat)).c_str());
    return 0;
}

} // namespace arbitre
