#include "series/verification.h"

#include "commun/processus.h"
#include "commun/texte.h"
#include "partie/jeu.h"
#include "partie/joueur.h"
#include "partie/ouvertures.h"
#include "sieges/siege.h"

#include <climits>
#include <cstdio>
#include <unistd.h>

namespace arbitre {

namespace {

// The machine's name: on a cluster, which host a share's players are missing from.
std::string machine() {
    char nom[HOST_NAME_MAX + 1] = {};
    if (gethostname(nom, sizeof nom - 1) != 0) return "cette machine";
    return nom;
}

// What is wrong with one player, or nothing: found, started, greeted, stopped.
std::string verifier(Joueur &joueur, const OptionsTournoi &o, int interruption, bool &interrompu) {
    if (trouverProgramme(joueur.programme, joueur.chemin))
        return "introuvable (" + joueur.chemin + " n'est pas un programme)";
    if (const Erreur e = preparerJoueur(joueur)) return e.raison;
    Siege siege;
    Lancement lancement = lancementDe(joueur, o.bacASable, o.limites);
    // Its commentary goes nowhere: one line per player here.
    lancement.destination = VERS_NULLE_PART;
    if (const Erreur e = lancer(lancement, siege)) return "ne démarre pas : " + e.raison;
    MotifDeForfait f;
    interrompu = bool(accueillir(siege, JAUNE, Options{}.delaiAccueilMs, interruption, f));
    arreter(siege, f ? 0 : 2000);
    if (f) return "ne salue pas : " + f.detail + " (" + motDuForfait(f.genre) + ")";
    return "";
}

} // namespace

int verifierJoueurs(OptionsTournoi o) {
    if (const Erreur e = nommerJoueurs(o)) {
        fprintf(stderr, "arbitre : %s\n", e.raison.c_str());
        return 2;
    }
    const std::string ici = affichable(machine());
    // A share reads its suite on the machine that plays it: a suite missing there, or not the
    // same, is said now too.
    if (!o.fichierOuvertures.empty()) {
        Suite suite;
        if (const Erreur e = lireSuite(o.fichierOuvertures, suite)) {
            fprintf(stderr, "arbitre : sur %s : %s\n", ici.c_str(), e.raison.c_str());
            return 1;
        }
        printf("Ouvertures : %s, %zu ouvertures (empreinte %s)\n",
               affichable(o.fichierOuvertures).c_str(), suite.ouvertures.size(),
               enHexadecimal(suite.empreinte).c_str());
    }
    if (o.bacASable) o.bacASable = bacASableDisponible();
    devenirFaucheur();
    const int interruption = descripteurInterruption();
    std::string absents;
    for (Joueur &joueur : o.equipe) {
        bool interrompu = false;
        const std::string faute = verifier(joueur, o, interruption, interrompu);
        const std::string &nom = joueur.nom, &chemin = joueur.chemin;
        faucherOrphelins();
        if (interrompu) return 128 + signalRecu();
        if (faute.empty())
            printf("%s : prêt (%s)\n", affichable(nom).c_str(), affichable(chemin).c_str());
        else
            printf("%s : %s\n", affichable(nom).c_str(), affichable(faute).c_str());
        fflush(stdout);
        if (!faute.empty()) absents += (absents.empty() ? "" : ", ") + affichable(nom);
    }
    if (!absents.empty()) {
        fprintf(stderr, "arbitre : joueurs pas prêts sur %s : %s\n", ici.c_str(), absents.c_str());
        return 1;
    }
    printf("Tous les joueurs sont prêts sur %s.\n", ici.c_str());
    return 0;
}

} // namespace arbitre
