#include "series/une_partie.h"

#include "commun/processus.h"
#include "commun/programmes.h"
#include "commun/texte.h"
#include "langue.h"
#include "partie/joueur.h"
#include "partie/narrateur.h"
#include "personnes/navigateur.h"
#include "personnes/navigateur_niveaux.h"
#include "personnes/personne.h"
#include "plateau.h"
#include "protocole.h"
#include "registres/enregistrement.h"
#include "registres/registre.h"
#include "sieges/reseau.h"
#include "sieges/siege.h"

#include <cstdio>
#include <thread>
#include <vector>

namespace arbitre {

namespace {

// Whether a person plays through this program (humain: a person types each move at the
// keyboard, and takes the time it takes).
bool personne(const std::string &programme) {
    return programme == "humain" ||
           (programme.size() > 7 && programme.compare(programme.size() - 7, 7, "/humain") == 0);
}

// The end of a single game: its record first (what follows may be cut short by a signal), then
// its players stopped: one that lost by its own fault is not waited for, the other gets time to
// leave.
Erreur enregistrerEtArreter(const Partie &partie, const std::string &fichier, Siege sieges[3]) {
    Erreur erreur;
    if (partie.interrompue)
        erreur = interruption(signalRecu());
    else if (!fichier.empty())
        if (const Erreur e = ajouterLigne(fichier, versJson(partie)))
            // The record itself, so that the game can still be added once the file is free or
            // repaired.
            erreur = echec(langue::formater(_("the game could not be recorded: %s\nHere it is, "
                                              "to add to %s as one line:\n%s"),
                                            e.raison.c_str(), affichable(fichier).c_str(),
                                            versJson(partie).c_str()));
    for (uint8_t c : {uint8_t(JAUNE), uint8_t(ROUGE)})
        arreter(sieges[c], partie.interrompue || partie.forfait.couleur == c ? 0 : 2000);
    return erreur;
}

// The player of one seat, given by a word of the command line (a player of the file of players
// by its name, or a player in words), found and checked; an error says what is wrong.
Erreur joueurDeLaPlace(const std::string &mot, const std::string &fichier, Joueur &joueur) {
    std::vector<Joueur> lus, un;
    if (!fichier.empty())
        if (Erreur e = lireFichierJoueurs(fichier, lus)) return e;
    if (Erreur e = choisirJoueurs({mot}, lus, un)) return e;
    joueur = un[0];
    return preparerJoueur(joueur);
}

// A player's clock (its own, or the command line's) and its limit per move: a clock is the limit
// of a player that has one, unless a limit per move is asked too; humain, where a person types,
// gets none unless asked.
void reglerTemps(ConduitePartie &options, uint8_t c, const Joueur &joueur, const DemandePartie &d) {
    options.cadence[c] = joueur.cadence ? *joueur.cadence : d.cadence[c];
    const bool limite =
        d.tempsDonne || (!personne(joueur.programme) && !options.cadence[c].active());
    options.temps[c] = limite ? d.temps : 0;
}

// Where a saved game can be found again: its file and its number there (what arbitre rejouer
// takes), on the terminal when asked, and on the page.
void direOuEnregistree(const DemandePartie &d, const Partie &partie, const Erreur &e,
                       PartieNavigateur *page) {
    if (d.fichierPartie.empty() || partie.interrompue || e) return;
    std::vector<std::string> lignes;
    if (lireLignes(d.fichierPartie, lignes)) return;
    if (d.direEnregistrement) {
        printf("%s\n",
               langue::formater(_("Game recorded in %s; to see it again: arbitre "
                                  "rejouer %s %zu"),
                                affichable(d.fichierPartie).c_str(),
                                affichable(pourLeShell(d.fichierPartie)).c_str(), lignes.size())
                   .c_str());
        fflush(stdout);
    }
    if (page) page->enregistree(d.fichierPartie, lignes.size());
}

// Serves the game's page and says where; opens it where there is a desktop. gardes gets the
// processes that open it, left to live on.
Erreur ouvrirLaPage(PartieNavigateur &page, const std::string &adresse,
                    std::vector<pid_t> &gardes) {
    if (Erreur e = page.ouvrir(adresse)) return e;
    printf("%s\n", langue::formater(_("Game in the browser: %s"), page.url().c_str()).c_str());
    if (ouvrirDansLeNavigateur(page.url(), gardes))
        printf("%s\n", _("(opened in your desktop's browser)"));
    fflush(stdout);
    return {};
}

// Waits for the two players to connect (network play) and seats them.
Erreur attendreLesJoueurs(const DemandePartie &d, const std::string noms[3], Siege sieges[3]) {
    Attente attente;
    attente.adresse = d.ecouter;
    attente.delaiAccueilMs = d.options.delaiAccueilMs;
    if (const Erreur e = jetonsDesPlaces(d.jetons, attente.jetons)) return echecUsage(e.raison);
    for (uint8_t c : {uint8_t(JAUNE), uint8_t(ROUGE)}) {
        attente.noms[c] = noms[c];
        const size_t barre = noms[c].rfind('/');
        if (noms[c].size() - (barre == std::string::npos ? 0 : barre + 1) >
            protocole::TAILLE_TEXTE_MAX)
            return echecUsage(langue::formater(_("\"%s\": a player's name has at most %d bytes"),
                                               noms[c].c_str(), int(protocole::TAILLE_TEXTE_MAX)));
        // The printed command is pasted into a shell: it names the program the way this
        // referee would find it, with its interpreter for a script without its run bit. One
        // that is not here may be on the player's machine.
        Commande commande;
        if (const Erreur e = trouverCommande(noms[c], {}, "", commande)) {
            avertir(langue::formater(_("warning: player not found: %s (%s); the command shown "
                                       "is to be run where it is"),
                                     noms[c].c_str(), e.raison.c_str()));
            attente.commandes[c] = pourLeShell(noms[c]);
            continue;
        }
        attente.commandes[c] = pourLeShell(commande.programme);
        for (const std::string &a : commande.arguments)
            attente.commandes[c] += " " + pourLeShell(a);
    }
    int connexions[3] = {-1, -1, -1};
    if (Erreur e = attendreJoueurs(attente, connexions)) {
        if (e.signal) printf("\n%s\n", _("Game interrupted."));
        return e;
    }
    for (uint8_t c : {uint8_t(JAUNE), uint8_t(ROUGE)}) sieges[c] = siegeReseau(connexions[c]);
    return {};
}

} // namespace

Erreur jouerUnePartie(const DemandePartie &d) {
    Joueur joueurs[3];
    std::string noms[3] = {"", d.joueurs[JAUNE], d.joueurs[ROUGE]};
    const bool reseau = !d.ecouter.empty();
    if (reseau && (!d.fichierJoueurs.empty() ||
                   (noms[JAUNE] + noms[ROUGE]).find_first_of(" \t'\"=\\") != std::string::npos))
        return echecUsage(_("with --ecouter, JAUNE and ROUGE are the names of the players who "
                            "connect: their arguments go to their own command"));
    if (!reseau) {
        for (uint8_t c : {uint8_t(JAUNE), uint8_t(ROUGE)}) {
            if (Erreur e = joueurDeLaPlace(noms[c], d.fichierJoueurs, joueurs[c]))
                return echecUsage(e.raison);
            noms[c] = joueurs[c].nom;
        }
        if (noms[JAUNE] == noms[ROUGE] && !joueurs[JAUNE].memeConfiguration(joueurs[ROUGE])) {
            std::vector<Joueur> deux = {joueurs[JAUNE]};
            return echecUsage(ajouterJoueur(deux, joueurs[ROUGE]).raison);
        }
    }
    ConduitePartie options = d.options;
    for (uint8_t c : {uint8_t(JAUNE), uint8_t(ROUGE)}) reglerTemps(options, c, joueurs[c], d);
    NarrateurTerminal terminal;
    terminal.couleurs = d.couleurs;
    devenirFaucheur();
    const int interruption = descripteurInterruption();
    // Watching in the browser: the page tells the game besides the terminal, at its own pace.
    PartieNavigateur page(VIDE, terminal, interruption);
    Narrateur &narrateur = d.navigateur ? static_cast<Narrateur &>(page) : terminal;
    std::vector<pid_t> gardes; // processes that open the page, left to live on
    if (d.navigateur)
        if (Erreur e = ouvrirLaPage(page, d.adresseNavigateur, gardes)) return e;
    page.niveaux(niveauFort(joueurs[JAUNE].programme, joueurs[JAUNE].arguments),
                 niveauFort(joueurs[ROUGE].programme, joueurs[ROUGE].arguments));

    Siege sieges[3];
    Siege *places[3] = {nullptr, &sieges[JAUNE], &sieges[ROUGE]};
    Partie partie;
    bool lances = true;
    if (reseau) {
        if (Erreur e = attendreLesJoueurs(d, noms, sieges)) return e;
    } else {
        const bool bac = d.bacASable && bacASableDisponible();
        for (uint8_t c : {uint8_t(JAUNE), uint8_t(ROUGE)}) {
            Lancement lancement = lancementDe(joueurs[c], bac, d.limites);
            lancement.clavier = personne(joueurs[c].programme);
            if (const Erreur e = lancer(lancement, sieges[c])) {
                partie = partieNonJouee(noms, plateau::POSITION_DEPART, {}, options, c,
                                        {GenreForfait::LANCEMENT, e.raison}, narrateur);
                lances = false;
                break;
            }
        }
    }
    if (lances)
        partie = jouerPartie(places, noms, plateau::POSITION_DEPART, {}, options, narrateur,
                             interruption);
    const Erreur e = enregistrerEtArreter(partie, d.fichierPartie, sieges);
    if (d.navigateur) {
        direOuEnregistree(d, partie, e, &page);
        if (!partie.interrompue) page.attendreDepart(30 * 60 * 1000);
    }
    faucherOrphelins(gardes);
    return e;
}

// At the terminal, the person's seat reads the keyboard and the program gets no standard input;
// in a browser, the terminal tells the game as it would any other, and once a game is over the
// page may ask for another, the colours swapped (against ia_fort, at the level it names): the
// program is started afresh for each.
Erreur jouerContreUnePersonne(const DemandePartie &d) {
    Joueur adversaire;
    if (Erreur e = joueurDeLaPlace(d.joueurs[d.personne == JAUNE ? ROUGE : JAUNE], d.fichierJoueurs,
                                   adversaire))
        return echecUsage(e.raison);
    if (!d.navigateur && personne(adversaire.programme))
        return echecUsage(_("humain reads the keyboard, where you are already playing: choose a "
                            "program, or play in the browser (--navigateur)"));
    if (d.nomPersonne == adversaire.nom)
        return echecUsage(langue::formater(_("--nom: \"%s\" is already your opponent's name; "
                                             "choose another"),
                                           affichable(d.nomPersonne).c_str()));
    devenirFaucheur();
    const int interruption = descripteurInterruption();
    NarrateurTerminal ligne;
    ligne.couleurs = d.couleurs;
    PartieNavigateur page(d.personne, ligne, interruption);
    std::vector<pid_t> gardes; // processes that open the page, left to live on
    if (d.navigateur)
        if (Erreur e = ouvrirLaPage(page, d.adresseNavigateur, gardes)) return e;

    Erreur premiere; // the first game's error that is not said yet (a record not saved)
    for (uint8_t couleurPersonne = d.personne;;) {
        const uint8_t couleurProgramme = couleurPersonne == JAUNE ? ROUGE : JAUNE;
        std::string noms[3];
        noms[couleurPersonne] = d.nomPersonne;
        noms[couleurProgramme] = adversaire.nom;
        ConduitePartie options = d.options;
        reglerTemps(options, couleurProgramme, adversaire, d);
        // The person's clock, when the game has clocks; a limit per move only when asked.
        options.cadence[couleurPersonne] = d.cadence[couleurPersonne];
        options.temps[couleurPersonne] = d.tempsDonne ? d.temps : 0;
        int niveaux[3] = {0, 0, 0};
        niveaux[couleurProgramme] = niveauFort(adversaire.programme, adversaire.arguments);
        page.niveaux(niveaux[JAUNE], niveaux[ROUGE]);
        NarrateurPersonne auClavier;
        auClavier.couleurs = d.couleurs;
        auClavier.personne = couleurPersonne;
        Clavier clavier;
        clavier.couleurs = d.couleurs;
        clavier.adversaire = adversaire.nom;
        clavier.penduleAdverse = &auClavier.penduleAdverse;
        Interlocuteur &interlocuteur = d.navigateur ? static_cast<Interlocuteur &>(page) : clavier;
        Narrateur &narrateur = d.navigateur ? static_cast<Narrateur &>(page) : auClavier;

        Siege sieges[3];
        Siege *places[3] = {nullptr, &sieges[JAUNE], &sieges[ROUGE]};
        std::jthread fil; // the person's seat; joined last, once its connection is closed
        Partie partie;
        Lancement lancement =
            lancementDe(adversaire, d.bacASable && bacASableDisponible(), d.limites);
        if (Erreur e = asseoirPersonne(interlocuteur, d.nomPersonne, plateau::POSITION_DEPART,
                                       sieges[couleurPersonne], fil))
            return e;
        if (const Erreur e = lancer(lancement, sieges[couleurProgramme]))
            partie = partieNonJouee(noms, plateau::POSITION_DEPART, {}, options, couleurProgramme,
                                    {GenreForfait::LANCEMENT, e.raison}, narrateur);
        else
            partie = jouerPartie(places, noms, plateau::POSITION_DEPART, {}, options, narrateur,
                                 interruption);
        const Erreur e = enregistrerEtArreter(partie, d.fichierPartie, sieges);
        fil = {};
        direOuEnregistree(d, partie, e, d.navigateur ? &page : nullptr);
        if (e && !premiere) premiere = e;
        if (!d.navigateur || partie.interrompue ||
            page.attendreDepart(30 * 60 * 1000) != Depart::REVANCHE)
            break;
        couleurPersonne = couleurProgramme;
        if (const int niveau = page.niveauDeRevanche()) {
            adversaire.arguments = avecNiveau(adversaire.arguments, niveau);
            if (Erreur e = preparerJoueur(adversaire)) {
                faucherOrphelins(gardes);
                return e;
            }
        }
        page.nouvellePartie(couleurPersonne);
        printf("\n%s\n",
               langue::formater(_("Rematch: you play %s."), nomCouleur(couleurPersonne)).c_str());
        fflush(stdout);
    }
    faucherOrphelins(gardes);
    return premiere;
}

} // namespace arbitre
