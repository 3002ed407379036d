// The strong player's turn: its settings, the time its level may take, the search on its own
// board, the move its level plays, and one line saying what it found. The best move so far is
// recorded after every iteration of the search, so that a move is always there whenever the search
// is stopped.
#include "hote.h"
#include "niveaux.h"
#include "plateau_fort.h"
#include "recherche_fort.h"
#include "reglages.h"
#include "repli.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>

namespace {

// The player's arguments as the host holds them.
int nombreArguments() {
    int n = 0;
    while (argumentJoueur(n)) ++n;
    return n;
}

// Bad settings end the program at its first turn, with the reason and exit status 2.
fort::Reglages reglagesOuSortir() {
    const char *arguments[64];
    int n = nombreArguments();
    if (n > 64) n = 64;
    for (int i = 0; i < n; ++i) arguments[i] = argumentJoueur(i);
    fort::Reglages r;
    char message[256];
    if (!fort::lireReglages(n, arguments, r, message, sizeof message)) {
        fprintf(stderr, "ia_fort : %s\n", message);
        fflush(stderr);
        exit(2);
    }
    return r;
}

void noter(const fort::Resultat &r, void *) {
    ecrireIndexCoup(r.indice);
}

void direValeur(const fort::Resultat &r) {
    if (r.prouve && r.resultat == 0)
        printf("partie nulle");
    else if (r.valeur > fort::SEUIL_GAGNE)
        printf("gagnée en %d coups%s", fort::GAGNE - r.valeur, r.auPlus ? " au plus" : "");
    else if (r.valeur < -fort::SEUIL_GAGNE)
        printf("perdue en %d coups%s", fort::GAGNE + r.valeur, r.auPlus ? " au plus" : "");
    else
        printf("%+.2f piles", r.valeur / 100.0);
}

} // namespace

void choisirCoup(Position position, ListeCoups liste) {
    const int64_t debut = fort::horloge();
    const fort::Reglages reglages = reglagesOuSortir();
    if (liste.nombre <= 0) return;
    if (!fort::tableStandard()) {
        ecrireIndexCoup(fort::coupDeRepli(position, liste));
        return;
    }
    const fort::Plateau p = fort::depuisPosition(position);
    fort::ListeFort miens;
    fort::generer(p, miens);
    bool memeListe = miens.nombre == liste.nombre;
    for (int32_t i = 0; memeListe && i < miens.nombre; ++i)
        memeListe = miens.coups[i].origine == liste.coups[i].origine &&
                    miens.coups[i].destination == liste.coups[i].destination;
    if (!memeListe) { // not the legal moves of the position: the library decides what is legal
        ecrireIndexCoup(fort::coupDeRepli(position, liste));
        return;
    }

    ecrireIndexCoup(0);
    const fort::Niveau &niveau = fort::NIVEAUX[reglages.niveau];
    const int64_t ms =
        fort::tempsPourCoup(lirePendule(), reglages, fort::partSelonLaPhase(fort::bornePlis(p)));
    fort::Table table; // 2 MiB on this stack: see table.h
    const fort::Limites limites =
        fort::limitesDuNiveau(niveau, ms, debut, reglages.evaluationManuelle);
    const fort::Resultat r = fort::chercher(p, limites, table, noter);
    bool plusFaible = false;
    ecrireIndexCoup(
        fort::coupDuNiveau(niveau, p, miens, r.indice, reglages.evaluationManuelle, plusFaible));
    if (reglages.niveau < fort::NIVEAU_MAX)
        printf("ia_fort niveau %d : profondeur %d, ", reglages.niveau, r.profondeur);
    else
        printf("ia_fort : profondeur %d, ", r.profondeur);
    direValeur(r);
    printf(", %" PRIu64 " positions en %.3f s%s\n", r.noeuds,
           double(fort::horloge() - debut) * 1e-9, plusFaible ? ", un coup moins bon joué" : "");
}
