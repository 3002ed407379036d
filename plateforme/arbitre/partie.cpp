/*
 * Plays one game between two players over their connections and returns its full record.
 * jouerPartie obtains the two processes, lets Arbitrage::jouer run the welcome and the moves, then
 * works out the score and the result, tells the players and stops those that are not kept. Within
 * Arbitrage, demander and accueillir get their frames through recevoir, which turns a timeout, a
 * bad frame or a lost connection into a forfeit. The shared state is the Partie: a step that fails
 * writes the cause there and returns, and jouerPartie reads it to settle the outcome.
 */
#include "partie.h"

#include "plateau.h"
#include "processus.h"
#include "protocole.h"

#include <chrono>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <random>
#include <sys/wait.h>

namespace arbitre {

const char *nomCouleur(uint8_t couleur) {
    return couleur == ROUGE ? "rouge" : "jaune";
}

namespace {

using protocole::Lecture;
using protocole::Trame;

// Expects a colour: VIDE would give JAUNE, so callers check for a forfeit first.
uint8_t adversaire(uint8_t couleur) {
    return couleur == JAUNE ? ROUGE : JAUNE;
}

// The state of one game in progress. It holds references to the options and the record, which must
// outlive it. A false or a FIN from its methods means that the game is over and that partie
// already says why, so callers return without declaring anything more.
struct Arbitrage {
    const Options &options;
    Partie &partie;
    Processus *joueurs[3]; // the game's own processes, or ones kept from game to game
    // Given to each read, so that a signal ends the wait for a player and is recorded as an
    // interruption, not as that player's fault.
    int fdInterruption;

    // The format is argument 2 for the compiler's check because the hidden this counts as argument
    // 1.
    void dire(const char *format, ...) __attribute__((format(printf, 2, 3))) {
        if (!options.afficher) return;
        va_list args;
        va_start(args, format);
        vprintf(format, args);
        va_end(args);
    }

    // Only records and announces the loss; the game stops because the caller returns, and
    // jouerPartie then names the opponent as winner.
    void declarerForfait(uint8_t couleur, const char *genre, const std::string &detail) {
        partie.forfait = Forfait{couleur, genre, detail};
        dire("%s (%s) perd par forfait : %s\n", nomCouleur(couleur), partie.nom(couleur).c_str(),
             detail.c_str());
    }

    // A connection that failed: the process's end tells whether it crashed, left, or only closed
    // its connection (then the referee ends it).
    void perteDeConnexion(uint8_t couleur, const char *quoi) {
        Processus &p = *joueurs[couleur];
        // The process is stopped before anything is read from p, because the tests below need to
        // know how it ended.
        arreter(p, 1000);
        if (p.pid < 0) { // a network player: nothing more is known of it
            declarerForfait(couleur, "connexion", quoi);
            return;
        }
        if (p.tue) {
            declarerForfait(couleur, "connexion",
                            std::string(quoi) + " (le joueur a fermé sa connexion)");
            return;
        }
        // A signal or a non-zero exit status counts as a crash: status 3 gives "plantage", while
        // status 0 is a player that left, "connexion".
        const bool plantage =
            WIFSIGNALED(p.statut) || (WIFEXITED(p.statut) && WEXITSTATUS(p.statut));
        declarerForfait(couleur, plantage ? "plantage" : "connexion",
                        std::string(quoi) + " (" + decrireFin(p) + ")");
    }

    // Reads one frame from a player; a fault forfeits the game. false: forfeit or interruption.
    bool recevoir(uint8_t couleur, Trame &trame, int delaiMs, double *duree, const char *silence) {
        // The steady clock does not jump when the system's time is set, so a player's measured
        // time cannot go backwards.
        const auto debut = std::chrono::steady_clock::now();
        const Lecture l =
            protocole::lireTrame(joueurs[couleur]->fd, trame, delaiMs, fdInterruption);
        // Added to the total before the outcome is looked at, so a wait that ends in a timeout
        // counts too. The welcome passes a null duree and is not counted.
        if (duree)
            *duree +=
                std::chrono::duration<double>(std::chrono::steady_clock::now() - debut).count();
        switch (l) {
        case Lecture::OK:
            return true;
        case Lecture::INTERROMPUE:
            partie.interrompue = true;
            return false;
        case Lecture::DELAI:
            declarerForfait(couleur, "temps", silence);
            return false;
        case Lecture::TROP_LONGUE:
            declarerForfait(couleur, "protocole", "trame de longueur invalide");
            return false;
        case Lecture::FERMEE:
        case Lecture::ERREUR:
            perteDeConnexion(couleur, "connexion perdue");
            return false;
        }
        return false;
    }

    // The player speaks first: its greeting is read and checked before the welcome is sent.
    // accueilli is set only once both have succeeded, and it spares a kept player a second welcome
    // in its next game.
    bool accueillir(uint8_t couleur) {
        Trame trame;
        if (!recevoir(couleur, trame, options.delaiAccueilMs, nullptr,
                      "pas de salut dans le temps permis"))
            return false;
        const char *faute = nullptr;
        protocole::Salut salut;
        if (!protocole::lireBonjour(trame, salut, &faute)) {
            declarerForfait(couleur, "protocole",
                            std::string(faute) + " à l'accueil (" + protocole::nomType(trame.type) +
                                ")");
            return false;
        }
        if (!protocole::envoyerBienvenue(joueurs[couleur]->fd, couleur)) {
            perteDeConnexion(couleur, "connexion perdue à l'accueil");
            return false;
        }
        joueurs[couleur]->accueilli = true;
        return true;
    }

    // COUP is an index within the list, REFUS uses up one attempt, and FIN ends the game.
    enum class Reponse { COUP, REFUS, FIN };

    // Asks the player to move for one attempt; on a refusal, raison says why.
    Reponse demander(uint8_t couleur, const Position &position, const ListeCoups &liste, int essai,
                     int32_t &indice, std::string &raison, uint8_t &motif) {
        // Pushes out what was printed so far, so that it can be seen while the player thinks.
        fflush(stdout);
        if (!protocole::envoyerTour(joueurs[couleur]->fd, {position, liste, uint8_t(essai)})) {
            perteDeConnexion(couleur, "connexion perdue");
            return Reponse::FIN;
        }
        // Seconds become milliseconds, rounded up so that a tiny limit does not become 0: 0.0004 s
        // is 0.4 ms and gives 1. A limit of zero or less gives -1.
        const int delai = options.temps > 0 ? int(std::ceil(options.temps * 1000)) : -1;
        Trame trame;
        if (!recevoir(couleur, trame, delai, &partie.temps[couleur],
                      "pas de réponse dans le temps permis"))
            return Reponse::FIN;
        const char *faute = nullptr;
        if (!protocole::attendre(trame, protocole::COUP, protocole::TAILLE_COUP, &faute)) {
            declarerForfait(couleur, "protocole",
                            std::string(faute) + " (" + protocole::nomType(trame.type) + ")");
            return Reponse::FIN;
        }
        const protocole::Reponse r = protocole::lireReponse(trame);
        // choisi is a flag, 0 or 1. Another value breaks the protocol and forfeits at once, while
        // the two refusals below leave the player its remaining attempts.
        if (r.choisi > 1) {
            declarerForfait(couleur, "protocole", "réponse invalide");
            return Reponse::FIN;
        }
        // -1 stands for no choice, in the refusal sent to the player as well as in the record.
        indice = r.choisi ? r.indice : -1;
        if (!r.choisi) {
            raison = "aucun coup choisi";
            motif = protocole::AUCUN_COUP;
            return Reponse::REFUS;
        }
        // This check is what allows jouer to index the list with the answer: with 5 legal moves, 0
        // to 4 pass and 5 is refused.
        if (r.indice < 0 || r.indice >= liste.nombre) {
            raison = "indice " + std::to_string(r.indice) + " hors de la liste (0 à " +
                     std::to_string(liste.nombre - 1) + ")";
            motif = protocole::INDICE_HORS_LISTE;
            return Reponse::REFUS;
        }
        return Reponse::COUP;
    }

    void dessiner(const Position &p, int origine = -1, int destination = -1) {
        if (!options.afficher) return;
        plateau::dessinerPosition(stdout, p, options.couleurs, origine, destination);
    }

    void jouer(std::mt19937_64 &hasard) {
        Position position = partie.depart;
        for (const Coup &c : partie.ouverture)
            position = jouerCoup(position, c.origine, c.destination);
        dire("Partie : jaune = %s, rouge = %s\n", partie.jaune.c_str(), partie.rouge.c_str());
        if (!partie.ouverture.empty())
            dire("Ouverture tirée par l'arbitre : %zu coups\n", partie.ouverture.size());
        dessiner(position);

        // Yellow is welcomed before red, and a failure with either ends the game before a move is
        // asked. Players already marked as welcomed are passed over.
        for (uint8_t c : {uint8_t(JAUNE), uint8_t(ROUGE)})
            if (!joueurs[c]->accueilli && !accueillir(c)) return;
        for (;;) {
            // Computed once for the move, so an index means the same move at each attempt. An
            // empty list is the normal end of the game.
            const ListeCoups liste = getCoupsLegaux(position);
            if (liste.nombre == 0) break;
            const uint8_t couleur = position.tour == ROUGE ? ROUGE : JAUNE;
            // Moves are numbered from 1, so after two moves this is 3; the opening is not counted.
            const int numero = int(partie.coups.size()) + 1;
            int32_t indice = -1;
            bool joue = false, auHasard = false;
            // The attempt and the limit are sent as single bytes, so options.essais must not
            // exceed 255.
            for (int essai = 1; essai <= options.essais && !joue; ++essai) {
                std::string raison;
                uint8_t motif = 0;
                switch (demander(couleur, position, liste, essai, indice, raison, motif)) {
                case Reponse::FIN:
                    return;
                case Reponse::COUP:
                    joue = true;
                    // Leaves only the switch; it is joue that ends the loop of attempts.
                    break;
                case Reponse::REFUS:
                    partie.refus.push_back({numero, couleur, essai, indice, raison});
                    dire("Coup refusé à %s (%s) : %s (essai %d sur %d)\n", nomCouleur(couleur),
                         partie.nom(couleur).c_str(), raison.c_str(), essai, options.essais);
                    fflush(stdout);
                    protocole::envoyerRefus(joueurs[couleur]->fd, {motif, indice, uint8_t(essai),
                                                                   uint8_t(options.essais)});
                    break;
                }
            }
            if (!joue) {
                if (!options.hasardSansCoup) {
                    declarerForfait(couleur, "refus",
                                    std::to_string(options.essais) + " réponses refusées");
                    return;
                }
                // Replaces the refused index, which may be -1 or past the list. With 7 legal
                // moves, a draw of 23 gives index 2. The generator advances only here, so the same
                // seed and the same failed turns give the same draws.
                indice = int32_t(hasard() % uint64_t(liste.nombre));
                auHasard = true;
            }
            const Coup coup = liste.coups[indice];
            position = jouerCoup(position, coup.origine, coup.destination);
            partie.coups.push_back({couleur, indice, coup, auHasard});
            dire("\nCoup %d : %s (%s) joue %d -> %d%s\n", numero, nomCouleur(couleur),
                 partie.nom(couleur).c_str(), coup.origine, coup.destination,
                 auHasard ? " (tiré au hasard par l'arbitre)" : "");
            dessiner(position, coup.origine, coup.destination);
        }
    }
};

} // namespace

// programmes, connexions, gardes and noms are all indexed by colour. A record comes back in each
// case, even when a player could not be started: forfait and interrompue tell how the game ended.
Partie jouerPartie(const Adversaires &adversaires, const std::string noms[3],
                   const Position &depart, const std::vector<Coup> &ouverture,
                   const Options &options) {
    Partie partie;
    partie.jaune = noms[JAUNE];
    partie.rouge = noms[ROUGE];
    partie.graine = options.graine;
    partie.depart = depart;
    partie.ouverture = ouverture;
    Processus propres[3];
    // The player pointers start null and are set one by one below. If yellow cannot be started,
    // red's stays null, which is why the later loops test it.
    Arbitrage a{options, partie, {}, descripteurInterruption()};
    std::mt19937_64 hasard(options.graine);

    bool lances = true;
    for (uint8_t c : {uint8_t(JAUNE), uint8_t(ROUGE)}) {
        std::string erreur;
        a.joueurs[c] = adversaires.gardes[c] ? adversaires.gardes[c] : &propres[c];
        Processus &p = *a.joueurs[c];
        // A connection that is handed in needs no program started and counts as already welcomed.
        // A kept player whose descriptor is still open is not started again either.
        if (adversaires.connexions[c] >= 0) {
            p.fd = adversaires.connexions[c];
            p.accueilli = true;
        } else if (p.fd < 0 && !lancer(adversaires.programmes[c], options.entree, options.sortie,
                                       options.erreurs, p, erreur)) {
            a.declarerForfait(c, "lancement", erreur);
            lances = false;
            break;
        }
    }
    if (lances) a.jouer(hasard);

    // The final position: the opening and every move played.
    Position fin = depart;
    // Replayed from the record, so it is right wherever jouer returned, and even when it never
    // ran.
    for (const Coup &c : ouverture) fin = jouerCoup(fin, c.origine, c.destination);
    for (const CoupJoue &c : partie.coups) fin = jouerCoup(fin, c.coup.origine, c.coup.destination);
    // The score is worked out after a forfeit too, but the winner is then the opponent, whatever
    // the board says.
    partie.score = evaluerScore(fin);
    if (partie.forfait.couleur != VIDE)
        partie.resultat = adversaire(partie.forfait.couleur);
    else
        partie.resultat = plateau::vainqueur(partie.score);

    const protocole::Fin message{uint8_t(partie.resultat),
                                 uint8_t(partie.interrompue               ? protocole::INTERROMPUE
                                         : partie.forfait.couleur != VIDE ? protocole::FORFAIT
                                                                          : protocole::NORMALE),
                                 partie.score};
    // The end is announced before any process is stopped, while the connections that remain are
    // still open.
    for (uint8_t c : {uint8_t(JAUNE), uint8_t(ROUGE)})
        if (a.joueurs[c] && a.joueurs[c]->fd >= 0) protocole::envoyerFin(a.joueurs[c]->fd, message);
    // A kept player that played its game through stays for the next one. Any other is stopped: one
    // that forfeited is not waited for; the other gets time to leave on its own.
    for (uint8_t c : {uint8_t(JAUNE), uint8_t(ROUGE)}) {
        if (!a.joueurs[c]) continue;
        Processus &p = *a.joueurs[c];
        // An interruption counts for both players, so neither is kept nor given time to leave.
        const bool fautif = partie.interrompue || partie.forfait.couleur == c;
        if (adversaires.gardes[c] && !fautif && p.fd >= 0 && !p.termine) continue;
        arreter(p, fautif ? 0 : 2000);
        // p refers to the caller's own Processus, so the caller sees it reset as well.
        if (adversaires.gardes[c]) p = Processus{}; // started again when next needed
    }
    // Skipped as soon as one player is kept, since that one may still be running for the next
    // game.
    if (!adversaires.gardes[JAUNE] && !adversaires.gardes[ROUGE]) faucherDescendants();

    if (options.afficher && !partie.interrompue) {
        printf("\nFin de la partie après %zu coups.\n", partie.coups.size());
        fflush(stdout);
        afficherScore(partie.score);
        if (partie.resultat == VIDE)
            printf("Partie nulle.\n");
        else
            printf("Vainqueur : %s (%s)\n", nomCouleur(uint8_t(partie.resultat)),
                   partie.nom(uint8_t(partie.resultat)).c_str());
    }
    fflush(stdout);
    return partie;
}

} // namespace arbitre
