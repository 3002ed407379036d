/*
 * Tries out the players of a tournament one at a time without playing a game. Each is prepared,
 * launched, greeted and stopped before the next one starts, so no two are up together. A player's
 * fault is printed and its name collected, and the loop goes on; an interruption ends the whole
 * check. The collected names decide the final result.
 */
#include "series/verification.h"

#include "commun/processus.h"
#include "commun/programmes.h"
#include "commun/texte.h"
#include "langue.h"
#include "partie/jeu.h"
#include "partie/joueur.h"
#include "partie/ouvertures.h"
#include "rapports/incidents.h"
#include "series/equipe.h"
#include "sieges/siege.h"

#include <climits>
#include <cstdio>
#include <unistd.h>

namespace arbitre {

namespace {

// The machine's name: on a cluster, which host a share's players are missing from.
std::string machine() {
    // Zero-filled, and one byte is held back from gethostname, so the name stays terminated even
    // if it is cut short.
    char nom[HOST_NAME_MAX + 1] = {};
    if (gethostname(nom, sizeof nom - 1) != 0) return _("this machine");
    return nom;
}

} // namespace

Erreur verifierJoueur(Joueur &joueur, bool bacASable, const Limites &limites, int delaiMs,
                      int interruption) {
    if (const Erreur e = preparerJoueur(joueur)) {
        // Said in this list's words when it is the program that is missing.
        Commande commande;
        // Run again only to tell the two causes apart: if the search fails too, its reason is
        // reported as "not found"; otherwise the first error stands.
        const Erreur introuvable =
            trouverCommande(joueur.programme, joueur.arguments, joueur.dossier, commande);
        return introuvable
                   ? echec(langue::formater(_("not found (%s)"), introuvable.raison.c_str()))
                   : e;
    }
    Siege siege;
    Lancement lancement = lancementDe(joueur, bacASable, limites);
    // Its commentary goes nowhere: one line per player here.
    lancement.destination = VERS_NULLE_PART;
    if (const Erreur e = lancer(lancement, siege))
        return echec(langue::formater(_("does not start: %s"), e.raison.c_str()));
    MotifDeForfait f;
    const Erreur accueil = accueillir(siege, JAUNE, delaiMs, interruption, f);
    // Stopped before either result is looked at, so every path below leaves no seat running. A
    // player at fault gets no time to leave; one that greeted, or was interrupted, gets up to 2000
    // ms.
    arreter(siege, f ? 0 : 2000);
    if (accueil) return accueil;
    if (f)
        return echec(langue::formater(_("does not greet: %s (%s)"), f.detail.c_str(),
                                      nomDuForfait(f.genre).c_str()));
    return {};
}

Erreur verifierJoueurs(OptionsTournoi o) {
    if (const Erreur e = nommerJoueurs(o)) return echecUsage(e.raison);
    const std::string ici = affichable(machine());
    // A share reads its suite on the machine that plays it: a suite missing there, or not the
    // same, is said now too.
    if (!o.fichierOuvertures.empty()) {
        Suite suite;
        // An unreadable suite ends the check before any player is started.
        if (const Erreur e = lireSuite(o.fichierOuvertures, suite))
            return echec(langue::formater(_("on %s: %s"), ici.c_str(), e.raison.c_str()));
        printf("%s\n",
               langue::formater(_("Openings: %s, %zu openings (fingerprint %s)"),
                                affichable(o.fichierOuvertures).c_str(), suite.ouvertures.size(),
                                enHexadecimal(suite.empreinte).c_str())
                   .c_str());
    }
    if (o.bacASable) o.bacASable = bacASableDisponible();
    devenirFaucheur();
    const int interruption = descripteurInterruption();
    std::string absents;
    for (Joueur &joueur : o.equipe) {
        const Erreur faute = verifierJoueur(joueur, o.bacASable, o.limites,
                                            ConduitePartie{}.delaiAccueilMs, interruption);
        faucherOrphelins();
        // Returned as it is: an interruption says nothing about this player, who must not be
        // listed as absent.
        if (faute.signal) return faute;
        const std::string nom = affichable(joueur.nom);
        const std::string ligne =
            !faute ? langue::formater(_("%s: ready (%s)"), nom.c_str(),
                                      affichable(joueur.commande.programme).c_str())
                   : langue::formater(_("%s: %s"), nom.c_str(), affichable(faute.raison).c_str());
        printf("%s\n", ligne.c_str());
        // Shows each result as soon as it is known, even when standard output is a pipe or a file.
        fflush(stdout);
        // If B and C fail among A, B and C, this builds "B, C".
        if (faute) absents += (absents.empty() ? "" : ", ") + nom;
    }
    if (!absents.empty())
        return echec(
            langue::formater(_("players not ready on %s: %s"), ici.c_str(), absents.c_str()));
    printf("%s\n", langue::formater(_("All players are ready on %s."), ici.c_str()).c_str());
    return {};
}

} // namespace arbitre
