// arbitre: runs games between player programs and replays recorded ones.
//
//   arbitre [options] JAUNE ROUGE          plays one game (also: arbitre partie ...)
//   arbitre partie --personne COULEUR [--navigateur [ADRESSE:PORT]] ADVERSAIRE
//                                          a person plays a program, at the terminal or in a
//                                          browser
//   arbitre rejouer FICHIER [N]            replays game N of a record file (the last by default)
//   arbitre ouvertures N K                 writes a suite of N distinct random openings
//   arbitre analyser FICHIER [N]           the strong player's analysis of game N, written into
//                                          its record
#include "commandes/executer.h"

#include "commandes/classement.h"
#include "commandes/terminer.h"

#include "commun/lecture.h"
#include "commun/processus.h"
#include "commun/texte.h"
#include "partie/jeu.h"
#include "partie/joueur.h"
#include "partie/narrateur.h"
#include "partie/ouvertures.h"
#include "personnes/navigateur.h"
#include "personnes/personne.h"
#include "plateau.h"
#include "protocole.h"
#include "rapports/analyseur.h"
#include "rapports/classement.h"
#include "rapports/page.h"
#include "rapports/rejouer.h"
#include "registres/enregistrement.h"
#include "series/fusion.h"
#include "series/tournoi.h"
#include "series/verification.h"
#include "sieges/bac_a_sable.h"
#include "sieges/reseau.h"
#include "sieges/siege.h"

#include <CLI/CLI.hpp>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <random>
#include <thread>
#include <unistd.h>

namespace {

using namespace arbitre;

struct LigneDeCommande {
    std::string ecouter, jeton, personne, navigateur;
    bool avecNavigateur = false;
    std::string jaune, rouge, fichierPartie, sansCoup = "forfait", couleurs = "auto";
    double temps = 60, accueil = 30;
    bool tempsDonne = false;
    Cadence cadence[3]; // by colour
    Limites limites;
    bool sansBac = false;
    uint64_t graine = 0;
    bool graineDonnee = false;
    std::string fichierJoueurs; // --joueurs
    std::string fichierRejeu, pageHtml, evenement;
    int numeroRejeu = 0;
    double pause = 0;
};

int elo1SousElo0() {
    fprintf(stderr, "arbitre : --elo1 doit dépasser --elo0\n");
    return 2;
}

bool enCouleurs(const std::string &choix) {
    if (choix == "oui") return true;
    if (choix == "non") return false;
    return terminalEnCouleurs(STDOUT_FILENO);
}

// A number of seconds: finite (a "nan" would pass any range and lift the limit it sets).
const CLI::Validator FINI(
    [](const std::string &texte) -> std::string {
        char *fin = nullptr;
        const double x = strtod(texte.c_str(), &fin);
        return fin != texte.c_str() && *fin == 0 && std::isfinite(x) ? "" : "nombre fini attendu";
    },
    "FINI");

// A seed: a whole number from 0 to 2^64 - 1, written in digits ("-1" would wrap around).
const CLI::Validator GRAINE(
    [](const std::string &texte) -> std::string {
        if (texte.empty() || texte.size() > 20 ||
            texte.find_first_not_of("0123456789") != std::string::npos)
            return "entier de 0 à 18446744073709551615 attendu";
        errno = 0;
        strtoull(texte.c_str(), nullptr, 10);
        return errno == ERANGE ? "entier de 0 à 18446744073709551615 attendu" : "";
    },
    "GRAINE");

// A game's number in its file: digits, from 1 (a file holds fewer than a billion games).
const CLI::Validator NUMERO(
    [](const std::string &texte) -> std::string {
        if (texte.empty() || texte.size() > 9 ||
            texte.find_first_not_of("0123456789") != std::string::npos ||
            texte.find_first_not_of('0') == std::string::npos)
            return "le numéro de partie est un entier de 1 à 999999999, 1 pour la première "
                   "partie du fichier (sans numéro : la dernière)";
        return "";
    },
    "NUMERO");

// An event's name, kept in every record of the event.
const CLI::Validator EVENEMENT(
    [](const std::string &texte) -> std::string {
        return texte.size() <= 256 ? "" : "nom d'événement de 256 octets au plus attendu";
    },
    "EVENEMENT");

void declarerEvenement(CLI::App &app, std::string &evenement, const char *aide) {
    app.add_option("--evenement", evenement, aide)->check(EVENEMENT);
}

// Where the tables go in CSV: a flag alone is standard output; "=FICHIER" a file. (A flag never
// takes the next argument, which is a record file or a player.)
void declarerCsv(CLI::App &app, SortiesCsv &csv) {
    app.add_flag("--csv{-}", csv.classement,
                 "le classement en CSV ; seul : sur la sortie standard, sans autre texte ; "
                 "--csv=FICHIER : dans ce fichier");
    app.add_flag("--csv-matrice{-}", csv.matrice,
                 "la matrice des points en CSV ; seul : sur la sortie standard (après le "
                 "classement avec --csv) ; --csv-matrice=FICHIER : dans ce fichier");
}

// A game clock, "BASE+INC" in seconds.
const CLI::Validator CADENCE(
    [](const std::string &texte) -> std::string {
        Cadence c;
        return lireCadence(texte, c) ? "" : "BASE+INC attendu, en secondes (par exemple 60+0.5)";
    },
    "BASE+INC");

// What the players may use, in a game as in a tournament.
void declarerLimites(CLI::App &app, Limites &limites, bool &sansBac) {
    app.add_option("--memoire", limites.memoireMio, "mémoire permise à chaque joueur, en Mio")
        ->check(CLI::Range(16L, 1L << 20));
    app.add_option("--sortie-max", limites.sortieOctets,
                   "octets de sortie gardés par joueur et par partie (le reste est coupé)")
        ->check(CLI::Range(0L, 1L << 40));
    app.add_flag("--sans-bac-a-sable", sansBac,
                 "lance les joueurs hors de leur bac à sable (pour des joueurs qui ont besoin du "
                 "réseau ou de plus de ressources ; à vos risques : ils voient alors tout ce que "
                 "vous voyez)");
}

// What a tournament and a test share: openings, workers, time, the no-move rule, the record file
// and the players' limits.
void declarerOptionsDeSerie(CLI::App &app, OptionsTournoi &o, std::string &sansCoup,
                            bool &sansBac) {
    CLI::Option *plis =
        app.add_option("--plis", o.plis, "coups tirés au hasard de chaque ouverture")
            ->check(CLI::Range(0, 40));
    CLI::Option *suite =
        app.add_option("--ouvertures", o.fichierOuvertures,
                       "ouvertures lues dans ce fichier, une par ligne, au lieu d'être tirées "
                       "(--parties : les N premières, toutes par défaut pour un tournoi ; au-delà "
                       "de la fin, la suite est reprise depuis le début)")
            ->excludes(plis);
    app.add_flag("--melanger", o.melanger,
                 "joue les ouvertures de --ouvertures dans un ordre tiré de --graine")
        ->needs(suite);
    app.add_option("--graine", o.graine, "graine des ouvertures")->check(GRAINE);
    app.add_option("--jobs", o.jobs, "parties à la fois (défaut : nombre de cœurs)")
        ->check(CLI::Range(1, 256));
    app.add_option("--temps", o.temps,
                   "secondes permises par coup (0 : sans limite ; défaut : 30, sans limite avec "
                   "--cadence)")
        ->check(FINI & CLI::Range(0.0, 1e6))
        ->each([&](const std::string &) { o.tempsDonne = true; });
    app.add_option_function<std::string>(
           "--cadence", [&](const std::string &t) { lireCadence(t, o.cadence); },
           "pendule de chaque joueur : BASE secondes pour la partie, INC de plus après chaque coup")
        ->type_name("BASE+INC")
        ->check(CADENCE);
    declarerLimites(app, o.limites, sansBac);
    app.add_option("--sans-coup", sansCoup, "forfait ou hasard")
        ->check(CLI::IsMember({"forfait", "hasard"}));
    app.add_option("--sortie", o.sortie, "fichier des parties (repris s'il existe)");
    app.add_option("--joueurs", o.fichierJoueurs,
                   "fichier JSON de joueurs (nom, programme, arguments, dossier, environnement, "
                   "cadence, memoire) ; un joueur de la ligne de commande peut y être nommé");
    declarerEvenement(app, o.evenement,
                      "nom de l'événement, noté dans chaque partie et dans les réglages du "
                      "fichier (une reprise sous un autre nom est refusée)");
}

// A sequential test's hypotheses: how much stronger the first player (a) is than the second (b).
void declarerHypotheses(CLI::App &app, Hypotheses &h, const std::string &a, const std::string &b) {
    app.add_option("--elo0", h.elo0, "H0 : " + a + " a elo0 Elo de plus que " + b)
        ->check(FINI & CLI::Range(-2000.0, 2000.0));
    app.add_option("--elo1", h.elo1, "H1 : " + a + " a elo1 Elo de plus que " + b)
        ->check(FINI & CLI::Range(-2000.0, 2000.0));
    app.add_option("--alpha", h.alpha, "risque de conclure H1 à tort")
        ->check(FINI & CLI::Range(1e-6, 0.5));
    app.add_option("--beta", h.beta, "risque de conclure H0 à tort")
        ->check(FINI & CLI::Range(1e-6, 0.5));
}
// How a player is given on the command line.
constexpr const char *AIDE_JOUEUR =
    "un programme de build/bin ou un chemin ; NOM=PROGRAMME le nomme ; \"NOM=PROGRAMME ARG...\" "
    "(entre guillemets) lui passe des arguments ; ou le nom d'un joueur du fichier --joueurs";

void declarerOptionsDePartie(CLI::App &app, LigneDeCommande &l) {
    app.add_option("JAUNE", l.jaune,
                   std::string("le joueur jaune (trait au premier coup) : ") + AIDE_JOUEUR);
    app.add_option("ROUGE", l.rouge, "le joueur rouge");
    app.add_option("--temps", l.temps,
                   "secondes permises par coup (0 : sans limite) ; sans cette option, 60 pour un "
                   "programme et aucune limite pour humain, où une personne joue")
        ->check(FINI & CLI::Range(0.0, 1e6))
        ->each([&](const std::string &) { l.tempsDonne = true; });
    app.add_option_function<std::string>(
           "--cadence",
           [&](const std::string &t) {
               const size_t virgule = t.find(',');
               lireCadence(t.substr(0, virgule), l.cadence[JAUNE]);
               lireCadence(virgule == std::string::npos ? t : t.substr(virgule + 1),
                           l.cadence[ROUGE]);
           },
           "pendule de chaque joueur : BASE secondes pour la partie, INC de plus après chaque "
           "coup ; JAUNE,ROUGE pour deux pendules différentes ; sans --temps, la pendule est la "
           "seule limite")
        ->type_name("BASE+INC[,BASE+INC]")
        ->check([](const std::string &t) {
            const size_t virgule = t.find(',');
            Cadence c;
            const bool bon =
                lireCadence(t.substr(0, virgule), c) &&
                (virgule == std::string::npos || lireCadence(t.substr(virgule + 1), c));
            return bon ? std::string()
                       : "BASE+INC[,BASE+INC] attendu, en secondes (par exemple 60+0.5)";
        });
    declarerLimites(app, l.limites, l.sansBac);
    app.add_option("--joueurs", l.fichierJoueurs,
                   "fichier JSON de joueurs, que JAUNE et ROUGE peuvent nommer");
    app.add_option("--ecouter", l.ecouter,
                   "attend que les joueurs se connectent à ADRESSE:PORT (127.0.0.1 par défaut) au "
                   "lieu de les lancer ; JAUNE et ROUGE sont alors leurs noms");
    app.add_option("--jeton", l.jeton,
                   "JAUNE,ROUGE : le jeton de chaque place, que seul son joueur reçoit (tirés au "
                   "hasard par défaut)");
    app.add_option("--accueil", l.accueil, "secondes permises à un joueur pour démarrer et saluer")
        ->check(FINI & CLI::Range(0.001, 1e6));
    app.add_option(
           "--sans-coup", l.sansCoup,
           "après trois réponses refusées : forfait, ou hasard (l'arbitre joue un coup au hasard)")
        ->check(CLI::IsMember({"forfait", "hasard"}));
    app.add_option("--partie", l.fichierPartie,
                   "ajoute la partie, en une ligne JSON, à ce fichier");
    app.add_option("--graine", l.graine, "graine des tirages de l'arbitre")
        ->check(GRAINE)
        ->each([&](const std::string &) { l.graineDonnee = true; });
    app.add_option("--couleurs", l.couleurs, "couleurs dans les dessins : auto, oui, non")
        ->check(CLI::IsMember({"auto", "oui", "non"}));
    app.add_option("--personne", l.personne,
                   "vous jouez cette couleur (jaune ou rouge) contre le seul joueur donné, au "
                   "clavier ou, avec --navigateur, dans le navigateur")
        ->check(CLI::IsMember({"jaune", "rouge"}));
    app.add_option("--navigateur", l.navigateur,
                   "avec --personne : la partie se joue dans une page servie à ADRESSE:PORT "
                   "(127.0.0.1 et un port libre par défaut)")
        ->expected(0, 1);
    declarerEvenement(app, l.evenement, "nom de l'événement, noté dans l'enregistrement");
}

// Whether a person plays through this program (humain: a person types each move at the
// keyboard, and takes the time it takes).
bool personne(const std::string &nom) {
    return nom == "humain" || (nom.size() > 7 && nom.compare(nom.size() - 7, 7, "/humain") == 0);
}

// The end of a single game: its record first (what follows may be cut short by a signal), then
// its players stopped: one that lost by its own fault is not waited for, the other gets time to
// leave. Returns the exit status.
int enregistrerEtArreter(const Partie &partie, const std::string &fichier, Siege sieges[3]) {
    int code = partie.interrompue ? 128 + signalRecu() : 0;
    if (!partie.interrompue && !fichier.empty())
        if (const Erreur e = ajouterLigne(fichier, versJson(partie))) {
            // The record itself, so that the game can still be added once the file is free or
            // repaired.
            fprintf(stderr,
                    "arbitre : la partie n'a pas pu être enregistrée : %s\nLa voici, à ajouter "
                    "à %s en une ligne :\n%s\n",
                    e.raison.c_str(), affichable(fichier).c_str(), versJson(partie).c_str());
            code = 1;
        }
    for (uint8_t c : {uint8_t(JAUNE), uint8_t(ROUGE)})
        arreter(sieges[c], partie.interrompue || partie.forfait.couleur == c ? 0 : 2000);
    return code;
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

// What a single game's options are, but for each player's time (reglerTemps).
Options optionsDePartie(const LigneDeCommande &l) {
    Options options;
    options.delaiAccueilMs = int(l.accueil * 1000);
    options.hasardSansCoup = l.sansCoup == "hasard";
    options.graine = l.graineDonnee ? l.graine : std::random_device{}();
    options.evenement = l.evenement;
    return options;
}

// A player's clock (its own, or the command line's) and its limit per move: a clock is the limit
// of a player that has one, unless a limit per move is asked too; humain, where a person types,
// gets none unless asked.
void reglerTemps(Options &options, uint8_t c, const Joueur &joueur, const LigneDeCommande &l) {
    options.cadence[c] = joueur.cadence ? *joueur.cadence : l.cadence[c];
    const bool limite =
        l.tempsDonne || (!personne(joueur.programme) && !options.cadence[c].active());
    options.temps[c] = limite ? l.temps : 0;
}

int jouerUnePartie(const LigneDeCommande &l) {
    Joueur joueurs[3];
    std::string noms[3] = {"", l.jaune, l.rouge};
    if (l.ecouter.empty())
        for (uint8_t c : {uint8_t(JAUNE), uint8_t(ROUGE)}) {
            if (const Erreur e = joueurDeLaPlace(noms[c], l.fichierJoueurs, joueurs[c])) {
                fprintf(stderr, "arbitre : %s\n", e.raison.c_str());
                return 2;
            }
            noms[c] = joueurs[c].nom;
        }
    if (l.ecouter.empty() && noms[JAUNE] == noms[ROUGE] &&
        !joueurs[JAUNE].memeConfiguration(joueurs[ROUGE])) {
        std::vector<Joueur> deux = {joueurs[JAUNE]};
        fprintf(stderr, "arbitre : %s\n", ajouterJoueur(deux, joueurs[ROUGE]).raison.c_str());
        return 2;
    }
    if (!l.ecouter.empty() &&
        (!l.fichierJoueurs.empty() ||
         std::string(l.jaune + l.rouge).find_first_of(" \t'\"=\\") != std::string::npos)) {
        fprintf(stderr, "arbitre : avec --ecouter, JAUNE et ROUGE sont les noms des joueurs qui se "
                        "connectent : leurs arguments se donnent à leur propre commande\n");
        return 2;
    }
    Options options = optionsDePartie(l);
    for (uint8_t c : {uint8_t(JAUNE), uint8_t(ROUGE)}) reglerTemps(options, c, joueurs[c], l);
    NarrateurTerminal narrateur;
    narrateur.couleurs = enCouleurs(l.couleurs);
    devenirFaucheur();
    const int interruption = descripteurInterruption();

    Siege sieges[3];
    Siege *places[3] = {nullptr, &sieges[JAUNE], &sieges[ROUGE]};
    Partie partie;
    bool lances = true;
    if (!l.ecouter.empty()) {
        Attente attente;
        attente.adresse = l.ecouter;
        attente.delaiAccueilMs = options.delaiAccueilMs;
        if (const Erreur e = jetonsDesPlaces(l.jeton, attente.jetons)) {
            fprintf(stderr, "arbitre : %s\n", e.raison.c_str());
            return 2;
        }
        for (uint8_t c : {uint8_t(JAUNE), uint8_t(ROUGE)}) {
            attente.noms[c] = noms[c];
            const size_t barre = noms[c].rfind('/');
            if (noms[c].size() - (barre == std::string::npos ? 0 : barre + 1) >
                protocole::TAILLE_TEXTE_MAX) {
                fprintf(stderr, "arbitre : « %s » : un nom de joueur a au plus %u octets\n",
                        noms[c].c_str(), protocole::TAILLE_TEXTE_MAX);
                return 2;
            }
            // The printed command is pasted into a shell: it names the program the way this
            // referee would find it. One that is not here may be on the player's machine.
            if (const Erreur e = trouverProgramme(noms[c], attente.commandes[c])) {
                fprintf(stderr,
                        "arbitre : attention : %s ; la commande affichée est à lancer là où il "
                        "se trouve\n",
                        e.raison.c_str());
                attente.commandes[c] = noms[c];
            }
        }
        int connexions[3] = {-1, -1, -1};
        bool interrompu = false;
        if (const Erreur e = attendreJoueurs(attente, connexions, interrompu)) {
            fprintf(stderr, "arbitre : %s\n", e.raison.c_str());
            return 1;
        }
        if (interrompu) {
            printf("\nPartie interrompue.\n");
            return 128 + signalRecu();
        }
        for (uint8_t c : {uint8_t(JAUNE), uint8_t(ROUGE)}) sieges[c] = siegeReseau(connexions[c]);
    } else {
        const bool bac = !l.sansBac && bacASableDisponible();
        for (uint8_t c : {uint8_t(JAUNE), uint8_t(ROUGE)}) {
            Lancement lancement = lancementDe(joueurs[c], bac, l.limites);
            lancement.clavier = personne(joueurs[c].programme);
            if (const Erreur e = lancer(lancement, sieges[c])) {
                partie = partieNonJouee(noms, plateau::POSITION_DEPART, {}, options, c, "lancement",
                                        e.raison, narrateur);
                lances = false;
                break;
            }
        }
    }
    if (lances)
        partie = jouerPartie(places, noms, plateau::POSITION_DEPART, {}, options, narrateur,
                             interruption);
    const int code = enregistrerEtArreter(partie, l.fichierPartie, sieges);
    faucherOrphelins();
    return code;
}

// A person against one program: at the terminal, where the person's seat reads the keyboard and
// the program gets no standard input, or in a browser.
int jouerContreUnePersonne(const LigneDeCommande &l) {
    const uint8_t couleurPersonne = l.personne == "rouge" ? ROUGE : JAUNE;
    const uint8_t couleurProgramme = couleurPersonne == JAUNE ? ROUGE : JAUNE;
    if (!l.rouge.empty() || l.jaune.empty() || !l.ecouter.empty()) {
        fprintf(stderr, "arbitre : avec --personne, donnez un seul joueur, votre adversaire, par "
                        "exemple : arbitre partie --personne jaune ia_arbre\n");
        return 2;
    }
    Joueur adversaire;
    if (const Erreur e = joueurDeLaPlace(l.jaune, l.fichierJoueurs, adversaire)) {
        fprintf(stderr, "arbitre : %s\n", e.raison.c_str());
        return 2;
    }
    std::string noms[3];
    noms[couleurPersonne] = "personne";
    noms[couleurProgramme] = adversaire.nom;
    if (!l.avecNavigateur && personne(adversaire.programme)) {
        fprintf(stderr, "arbitre : humain lit le clavier, où vous jouez déjà : choisissez un "
                        "programme, ou jouez dans le navigateur (--navigateur)\n");
        return 2;
    }
    Options options = optionsDePartie(l);
    // A person takes the time it takes, without a clock.
    reglerTemps(options, couleurProgramme, adversaire, l);
    // At the terminal, the board is drawn above the person's prompt; in a browser, the terminal
    // tells the game as it would any other.
    NarrateurPersonne auClavier;
    auClavier.couleurs = enCouleurs(l.couleurs);
    auClavier.personne = couleurPersonne;
    NarrateurTerminal ligne;
    ligne.couleurs = auClavier.couleurs;
    Clavier clavier;
    clavier.couleurs = auClavier.couleurs;
    PartieNavigateur page(couleurPersonne, ligne);
    Interlocuteur &interlocuteur = l.avecNavigateur ? static_cast<Interlocuteur &>(page) : clavier;
    Narrateur &narrateur = l.avecNavigateur ? static_cast<Narrateur &>(page) : auClavier;
    devenirFaucheur();
    const int interruption = descripteurInterruption();
    std::vector<pid_t> gardes; // processes that open the page, left to live on
    if (l.avecNavigateur) {
        if (const Erreur e = page.ouvrir(l.navigateur)) {
            fprintf(stderr, "arbitre : %s\n", e.raison.c_str());
            return 1;
        }
        printf("Partie dans le navigateur : %s\n", page.url().c_str());
        if (ouvrirDansLeNavigateur(page.url(), gardes))
            printf("(ouverte dans le navigateur de votre bureau)\n");
        fflush(stdout);
    }

    Siege sieges[3];
    Siege *places[3] = {nullptr, &sieges[JAUNE], &sieges[ROUGE]};
    std::jthread fil; // the person's seat; joined last, once its connection is closed
    Partie partie;
    Lancement lancement = lancementDe(adversaire, !l.sansBac && bacASableDisponible(), l.limites);
    if (const Erreur e = asseoirPersonne(interlocuteur, plateau::POSITION_DEPART,
                                         sieges[couleurPersonne], fil)) {
        fprintf(stderr, "arbitre : %s\n", e.raison.c_str());
        return 1;
    }
    if (const Erreur e = lancer(lancement, sieges[couleurProgramme]))
        partie = partieNonJouee(noms, plateau::POSITION_DEPART, {}, options, couleurProgramme,
                                "lancement", e.raison, narrateur);
    else
        partie = jouerPartie(places, noms, plateau::POSITION_DEPART, {}, options, narrateur,
                             interruption);
    const int code = enregistrerEtArreter(partie, l.fichierPartie, sieges);
    fil = {};
    if (l.avecNavigateur && !partie.interrompue) page.attendreDepart(interruption, 30 * 60 * 1000);
    faucherOrphelins(gardes);
    return code;
}

} // namespace

namespace arbitre {

int executer(int argc, char **argv) {
    if (argc > 1 && std::string(argv[1]) == OPTION_BAC) return entrerDansLeBac(argc, argv);
    signal(SIGPIPE, SIG_IGN);
#if defined(__SANITIZE_ADDRESS__)
    // In a sanitizer build, the players the referee starts carry the host's positionInitiale,
    // which takes the place of the library's by design; AddressSanitizer would stop them on it.
    // A player crashing on purpose in the tests dies of its signal, as in a normal build.
    setenv("ASAN_OPTIONS", "detect_odr_violation=0:handle_segv=0", 0);
#endif
    descripteurInterruption(); // Ctrl-C is caught from the start: nothing may escape reaping
    CLI::App app{"L'arbitre : fait jouer deux programmes joueurs l'un contre l'autre et rejoue les "
                 "parties enregistrées."};
    app.require_subcommand(0, 1);
    app.set_version_flag("--version", "arbitre (vaskor) " VASKOR_VERSION,
                         "affiche la version et termine");
    LigneDeCommande l;
    declarerOptionsDePartie(app, l);

    CLI::App *partie = app.add_subcommand("partie", "joue une partie (comme sans sous-commande)");
    LigneDeCommande lp;
    declarerOptionsDePartie(*partie, lp);

    CLI::App *rejeu = app.add_subcommand("rejouer", "rejoue une partie enregistrée, coup par coup");
    rejeu->add_option("FICHIER", l.fichierRejeu, "fichier de parties (une ligne JSON par partie)")
        ->required();
    rejeu
        ->add_option("N", l.numeroRejeu,
                     "numéro de la partie, à partir de 1 (défaut : la dernière)")
        ->check(NUMERO);
    rejeu->add_option("--pause", l.pause, "secondes entre deux coups")
        ->check(FINI & CLI::Range(0.0, 3600.0));
    rejeu->add_option("--html", l.pageHtml,
                      "écrit la partie dans cette page HTML autonome au lieu de la rejouer ici");
    rejeu->add_option("--couleurs", l.couleurs, "couleurs dans les dessins : auto, oui, non")
        ->check(CLI::IsMember({"auto", "oui", "non"}));

    CLI::App *analyse = app.add_subcommand(
        "analyser", "analyse une partie enregistrée, position par position, et écrit l'analyse "
                    "dans son enregistrement");
    std::string fichierAnalyse;
    int numeroAnalyse = 0;
    double budgetAnalyse = 0.5;
    ReglageAnalyse reglageAnalyse;
    analyse->add_option("FICHIER", fichierAnalyse, "fichier de parties (une ligne JSON par partie)")
        ->required();
    analyse
        ->add_option("N", numeroAnalyse,
                     "numéro de la partie, à partir de 1 (défaut : la dernière)")
        ->check(NUMERO);
    analyse
        ->add_option("--profondeur", reglageAnalyse.profondeur,
                     "coups de profondeur de la recherche (alors sans limite de temps, sauf "
                     "--budget)")
        ->check(CLI::Range(1, 1000));
    analyse
        ->add_option("--budget", budgetAnalyse, "secondes de recherche par position (défaut : 0.5)")
        ->check(FINI & CLI::Range(0.001, 3600.0));

    CLI::App *tableau =
        app.add_subcommand("classement", "classement des parties de fichiers d'enregistrement");
    std::vector<std::string> fichiersClassement;
    SortiesCsv csv;
    tableau
        ->add_option("FICHIER", fichiersClassement,
                     "fichiers de parties (une ligne JSON par partie)")
        ->required();
    declarerCsv(*tableau, csv);

    CLI::App *championnat = app.add_subcommand(
        "tournoi", "tournoi : chaque paire joue chaque ouverture deux fois, couleurs inversées");
    OptionsTournoi ot;
    std::string tranche, sansCoupTournoi = "forfait";
    championnat->add_option("JOUEUR", ot.joueurs,
                            std::string("joueurs (défaut : ceux de --joueurs, ou tous les "
                                        "programmes ia_* du dossier de l'arbitre) : ") +
                                AIDE_JOUEUR);
    championnat->add_option("--gauntlet", ot.gauntlet, "ce joueur contre chacun des autres");
    championnat->add_option("--parties", ot.parties, "ouvertures par paire")
        ->check(CLI::Range(1, 100000));
    bool sansBacTournoi = false;
    declarerOptionsDeSerie(*championnat, ot, sansCoupTournoi, sansBacTournoi);
    championnat->add_option("--journaux", ot.journaux,
                            "dossier où écrire la sortie des joueurs, une par partie");
    championnat->add_option("--tranche", tranche, "I/N : ne joue que la I-ème de N parts")
        ->check([](const std::string &t) -> std::string {
            int i = 0, n = 0;
            char reste;
            if (sscanf(t.c_str(), "%4d/%4d%c", &i, &n, &reste) != 2 || n < 1 || i < 1 || i > n)
                return "attendu : I/N avec 1 <= I <= N";
            return "";
        });
    declarerCsv(*championnat, ot.csv);
    championnat->add_option("--rapport", ot.rapport, "affiche le classement toutes les N parties")
        ->check(CLI::Range(1, 100000000));
    declarerHypotheses(*championnat, ot.hypotheses, "le joueur du --gauntlet", "l'autre");
    bool verifier = false;
    championnat->add_flag("--verifier", verifier,
                          "ne joue rien : lance chaque joueur une fois, attend son salut, "
                          "l'arrête et dit s'il est prêt (à faire sur chaque machine avant "
                          "d'y jouer une tranche)");

    CLI::App *test = app.add_subcommand(
        "sprt",
        "test séquentiel : A est-il plus fort que B ? (paires de parties, jusqu'à conclure)");
    OptionsTournoi os;
    os.sprt = true;
    os.parties = 100000;
    os.sortie = "sprt.jsonl";
    std::string sansCoupSprt = "forfait";
    bool sansBacSprt = false;
    std::string joueurA, joueurB;
    test->add_option(
        "A", joueurA,
        std::string("le joueur mis à l'épreuve (défaut : le premier de --joueurs) : ") +
            AIDE_JOUEUR);
    test->add_option("B", joueurB, "son adversaire de référence (défaut : le second de --joueurs)");
    declarerHypotheses(*test, os.hypotheses, "A", "B");
    test->add_option("--parties", os.parties, "paires au plus (sans conclusion, le test s'arrête)")
        ->check(CLI::Range(1, 10000000));
    declarerOptionsDeSerie(*test, os, sansCoupSprt, sansBacSprt);

    CLI::App *suiteAleatoire = app.add_subcommand(
        "ouvertures", "écrit une suite de N ouvertures distinctes de K coups tirés au hasard");
    int nombreOuvertures = 0, plisOuvertures = 0;
    uint64_t graineOuvertures = 1;
    std::string sortieOuvertures;
    suiteAleatoire->add_option("N", nombreOuvertures, "nombre d'ouvertures")
        ->required()
        ->check(CLI::Range(1, 1000000));
    suiteAleatoire->add_option("K", plisOuvertures, "coups de chaque ouverture")
        ->required()
        ->check(CLI::Range(0, 40));
    suiteAleatoire->add_option("--graine", graineOuvertures, "graine des tirages")->check(GRAINE);
    suiteAleatoire->add_option("--sortie", sortieOuvertures,
                               "fichier à écrire (défaut : la sortie standard)");

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError &e) {
        return app.exit(e);
    }
    if (tableau->parsed()) return terminer(classement(fichiersClassement, csv));
    if (analyse->parsed()) {
        // A depth alone searches without a time limit; otherwise the budget holds.
        const bool budgetDonne = analyse->get_option("--budget")->count() > 0;
        reglageAnalyse.budgetMs =
            reglageAnalyse.profondeur > 0 && !budgetDonne ? 0 : int32_t(budgetAnalyse * 1000 + 0.5);
        return analyser(fichierAnalyse, numeroAnalyse, reglageAnalyse, analyseurFort());
    }
    // A clock is the only limit of a series that has one, unless a limit per move is asked too.
    for (OptionsTournoi *o : {&ot, &os})
        if (o->cadence.active() && !o->tempsDonne) o->temps = 0;
    if (suiteAleatoire->parsed()) {
        const Erreur e =
            ecrireSuite(nombreOuvertures, plisOuvertures, graineOuvertures, sortieOuvertures);
        if (e) fprintf(stderr, "arbitre : %s\n", e.raison.c_str());
        return e ? 1 : 0;
    }
    if (test->parsed()) {
        if (joueurA.empty() != joueurB.empty() || (joueurA.empty() && os.fichierJoueurs.empty())) {
            fprintf(stderr, "arbitre : il faut deux joueurs, A et B, par exemple : arbitre sprt "
                            "./nouveau ./ancien (ou les deux d'un fichier --joueurs)\n");
            return 2;
        }
        if (!joueurA.empty()) os.joueurs = {joueurA, joueurB};
        if (joueurA == joueurB && !joueurA.empty()) {
            fprintf(stderr,
                    "arbitre : A et B sont le même joueur ; pour l'opposer à lui-même, "
                    "donnez-lui un autre nom (arbitre sprt %s autre=%s)\n",
                    joueurA.c_str(), joueurA.c_str());
            return 2;
        }
        if (os.hypotheses.elo1 <= os.hypotheses.elo0) return elo1SousElo0();
        os.hasardSansCoup = sansCoupSprt == "hasard";
        os.bacASable = !sansBacSprt;
        return terminer(tournoi(os));
    }
    if (championnat->parsed()) {
        if (!tranche.empty()) sscanf(tranche.c_str(), "%d/%d", &ot.tranche, &ot.tranches);
        // From a suite, a pair plays all of its openings unless --parties says otherwise.
        if (!ot.fichierOuvertures.empty() && championnat->get_option("--parties")->count() == 0)
            ot.parties = 0;
        ot.hasardSansCoup = sansCoupTournoi == "hasard";
        ot.bacASable = !sansBacTournoi;
        // --elo0 or --elo1 turn a gauntlet of two players into a test of its player against the
        // other; --parties then counts pairs at most, as in sprt.
        ot.sprt = championnat->get_option("--elo0")->count() +
                      championnat->get_option("--elo1")->count() >
                  0;
        if (ot.sprt && ot.gauntlet.empty()) {
            fprintf(stderr, "arbitre : --elo0 et --elo1 vont avec un --gauntlet de deux joueurs, "
                            "par exemple : arbitre tournoi --gauntlet A B --elo0 0 --elo1 10\n");
            return 2;
        }
        if (ot.sprt && ot.hypotheses.elo1 <= ot.hypotheses.elo0) return elo1SousElo0();
        if (ot.sprt && (!ot.csv.classement.empty() || !ot.csv.matrice.empty() || ot.rapport)) {
            fprintf(stderr, "arbitre : --csv, --csv-matrice et --rapport donnent un classement : "
                            "un test (--elo0, --elo1) n'en fait pas\n");
            return 2;
        }
        if (ot.sprt && championnat->get_option("--parties")->count() == 0) ot.parties = os.parties;
        return terminer(verifier ? verifierJoueurs(ot) : tournoi(ot));
    }
    if (rejeu->parsed() && !l.pageHtml.empty())
        return ecrirePage(l.fichierRejeu, l.numeroRejeu, l.pageHtml);
    if (rejeu->parsed())
        return rejouer(l.fichierRejeu, l.numeroRejeu, l.pause, enCouleurs(l.couleurs));
    LigneDeCommande &jeu = partie->parsed() ? lp : l;
    jeu.avecNavigateur =
        (partie->parsed() ? partie : &app)->get_option("--navigateur")->count() > 0;
    // The record file is checked before the game, which would otherwise be played for nothing.
    if (!jeu.fichierPartie.empty() && autreQueFichierOrdinaire(jeu.fichierPartie)) {
        fprintf(stderr, "arbitre : --partie : %s\n",
                pasUnFichierOrdinaire(jeu.fichierPartie).c_str());
        return 2;
    }
    if (!jeu.personne.empty()) return jouerContreUnePersonne(jeu);
    if (jeu.avecNavigateur) {
        fprintf(stderr, "arbitre : --navigateur va avec --personne, par exemple : arbitre partie "
                        "--navigateur --personne jaune ia_arbre\n");
        return 2;
    }
    if (jeu.jaune.empty() || jeu.rouge.empty()) {
        fprintf(stderr,
                "arbitre : il faut deux joueurs, par exemple : arbitre ia_arbre ia_glouton\n"
                "Voir arbitre --help.\n");
        return 2;
    }
    return jouerUnePartie(jeu);
}

} // namespace arbitre
