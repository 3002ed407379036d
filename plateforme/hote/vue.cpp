#include "vue.h"

#include "plateau.h"

#include <cstdio>
#include <cstring>

namespace hote {

namespace {

bool meme(const Position &a, const Position &b) {
    return std::memcmp(&a, &b, sizeof a) == 0; // 97 bytes of uint8_t: no padding
}

const char *mot(uint8_t couleur) {
    return couleur == ROUGE ? "rouge" : "jaune";
}

uint8_t autre(uint8_t couleur) {
    return couleur == JAUNE ? ROUGE : JAUNE;
}

int piles(const Position &p) {
    int n = 0;
    for (const Colonne &c : p.colonnes) n += c.hauteur > 0;
    return n;
}

// The legal move of avant that gives apres, if there is one. Every move puts one stack on
// another: a move away, apres has one stack fewer.
bool trouverCoup(const Position &avant, const Position &apres, Coup &coup) {
    if (piles(apres) + 1 != piles(avant)) return false;
    const ListeCoups liste = getCoupsLegaux(avant);
    for (int32_t k = 0; k < liste.nombre; ++k)
        if (meme(jouerCoup(avant, liste.coups[k].origine, liste.coups[k].destination), apres)) {
            coup = liste.coups[k];
            return true;
        }
    return false;
}

// The opponent's move that led to p: after the host's own move, or, when the referee played
// another one for the host (a move drawn at random after refusals), after any of its turn's moves.
bool coupAdverse(const Vue &vue, const Position &p, Coup &coup) {
    if (!vue.connue) return trouverCoup(plateau::POSITION_DEPART, p, coup);
    if (vue.monCoupConnu && trouverCoup(vue.apresMonCoup, p, coup)) return true;
    const ListeCoups miens = getCoupsLegaux(vue.avant);
    for (int32_t k = 0; k < miens.nombre; ++k)
        if (trouverCoup(jouerCoup(vue.avant, miens.coups[k].origine, miens.coups[k].destination), p,
                        coup))
            return true;
    return false;
}

} // namespace

void montrerTour(Vue &vue, const protocole::Tour &tour) {
    const Position &p = tour.position;
    if (vue.connue && meme(p, vue.avant)) return;
    Coup coup;
    if (!vue.connue && meme(p, plateau::POSITION_DEPART)) {
        printf("Position de départ :\n");
        plateau::dessinerPosition(stdout, p, vue.couleurs);
    } else if (coupAdverse(vue, p, coup)) {
        // Numbered as the referee numbers them: each move leaves one stack fewer.
        printf("\nCoup %d : %s joue %d -> %d\n", NB_COLONNES - piles(p), mot(autre(p.tour)),
               coup.origine, coup.destination);
        plateau::dessinerPosition(stdout, p, vue.couleurs, coup.origine, coup.destination);
    } else {
        printf("\nPosition :\n");
        plateau::dessinerPosition(stdout, p, vue.couleurs);
    }
    fflush(stdout);
}

void noterChoix(Vue &vue, const protocole::Tour &tour, const protocole::Reponse &reponse) {
    vue.avant = tour.position;
    vue.connue = true;
    vue.monCoupConnu = reponse.choisi && reponse.indice >= 0 && reponse.indice < tour.liste.nombre;
    if (vue.monCoupConnu) {
        const Coup &c = tour.liste.coups[reponse.indice];
        vue.apresMonCoup = jouerCoup(tour.position, c.origine, c.destination);
    }
}

void montrerFin(Vue &vue, const protocole::Fin &fin) {
    printf("\nFin de la partie.\n");
    fflush(stdout);
    afficherScore(fin.score);
    if (fin.raison == protocole::INTERROMPUE)
        printf("Partie interrompue.\n");
    else if (fin.resultat != JAUNE && fin.resultat != ROUGE)
        printf("Partie nulle.\n");
    else if (fin.raison == protocole::FORFAIT)
        printf("Vainqueur : %s (forfait de %s)\n", mot(fin.resultat), mot(autre(fin.resultat)));
    else
        printf("Vainqueur : %s\n", mot(fin.resultat));
    fflush(stdout);
    vue.connue = false; // another game starts from its own start
}

} // namespace hote
