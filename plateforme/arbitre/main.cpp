// arbitre: runs games between player programs and replays recorded ones.
//
//   arbitre [options] JAUNE ROUGE          plays one game (also: arbitre partie ...)
//   arbitre partie --personne COULEUR [--navigateur [ADRESSE:PORT]] ADVERSAIRE
//                                          a person plays a program, at the terminal or in a
//                                          browser
//   arbitre rejouer FICHIER [N]            replays game N of a record file (the last by default)
//   arbitre analyser FICHIER [N]           the strong player's analysis of game N, written into
//                                          its record
#include "analyseur.h"
#include "classement.h"
#include "enregistrement.h"
#include "navigateur.h"
#include "page.h"
#include "partie.h"
#include "personne.h"
#include "plateau.h"
#include "processus.h"
#include "protocole.h"
#include "rejouer.h"
#include "reseau.h"
#include "siege.h"
#include "tournoi.h"
#include "verification.h"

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
    std::string fichierRejeu, pageHtml;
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
    app.add_option("--plis", o.plis, "coups tirés au hasard de chaque ouverture")
        ->check(CLI::Range(0, 40));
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

void declarerOptionsDePartie(CLI::App &app, LigneDeCommande &l) {
    app.add_option(
        "JAUNE", l.jaune,
        "le joueur jaune (trait au premier coup) : nom d'un programme de build/bin ou chemin");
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
            fprintf(stderr, "arbitre : la partie n'a pas pu être enregistrée : %s\n",
                    e.raison.c_str());
            code = 1;
        }
    for (uint8_t c : {uint8_t(JAUNE), uint8_t(ROUGE)})
        arreter(sieges[c], partie.interrompue || partie.forfait.couleur == c ? 0 : 2000);
    return code;
}

int jouerUnePartie(const LigneDeCommande &l) {
    const std::string noms[3] = {"", l.jaune, l.rouge};
    std::string programmes[3];
    if (l.ecouter.empty())
        for (uint8_t c : {uint8_t(JAUNE), uint8_t(ROUGE)})
            if (const Erreur e = trouverProgramme(noms[c], programmes[c])) {
                fprintf(stderr, "arbitre : %s\n", e.raison.c_str());
                return 2;
            }
    Options options;
    for (uint8_t c : {uint8_t(JAUNE), uint8_t(ROUGE)}) {
        // A clock is the limit of a player that has one, unless a limit per move is asked too.
        const bool limite = l.tempsDonne || (!personne(noms[c]) && !l.cadence[c].active());
        options.temps[c] = limite ? l.temps : 0;
        options.cadence[c] = l.cadence[c];
    }
    options.delaiAccueilMs = int(l.accueil * 1000);
    options.hasardSansCoup = l.sansCoup == "hasard";
    options.graine = l.graineDonnee ? l.graine : std::random_device{}();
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
            if (const Erreur e = lancer({programmes[c], bac, l.limites, -1, -1, ""}, sieges[c])) {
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
    std::string noms[3];
    noms[couleurPersonne] = "personne";
    noms[couleurProgramme] = l.jaune;
    if (!l.avecNavigateur && personne(l.jaune)) {
        fprintf(stderr, "arbitre : humain lit le clavier, où vous jouez déjà : choisissez un "
                        "programme, ou jouez dans le navigateur (--navigateur)\n");
        return 2;
    }
    std::string programme;
    if (const Erreur e = trouverProgramme(l.jaune, programme)) {
        fprintf(stderr, "arbitre : %s\n", e.raison.c_str());
        return 2;
    }
    Options options;
    options.temps[couleurPersonne] = 0; // a person takes the time it takes
    options.temps[couleurProgramme] =
        l.tempsDonne || (!personne(l.jaune) && !l.cadence[couleurProgramme].active()) ? l.temps : 0;
    options.cadence[couleurProgramme] = l.cadence[couleurProgramme]; // a person has no clock
    options.delaiAccueilMs = int(l.accueil * 1000);
    options.hasardSansCoup = l.sansCoup == "hasard";
    options.graine = l.graineDonnee ? l.graine : std::random_device{}();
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
    const int nulle = open("/dev/null", O_RDONLY | O_CLOEXEC);
    const Lancement lancement{programme, !l.sansBac && bacASableDisponible(),
                              l.limites, l.avecNavigateur ? -1 : nulle,
                              -1,        ""};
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
    if (nulle >= 0) close(nulle);
    const int code = enregistrerEtArreter(partie, l.fichierPartie, sieges);
    fil = {};
    if (l.avecNavigateur && !partie.interrompue) page.attendreDepart(interruption, 30 * 60 * 1000);
    faucherOrphelins(gardes);
    return code;
}

} // namespace

int main(int argc, char **argv) {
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
        ->check(CLI::PositiveNumber);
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
        ->check(CLI::PositiveNumber);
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
    bool csv = false;
    tableau
        ->add_option("FICHIER", fichiersClassement,
                     "fichiers de parties (une ligne JSON par partie)")
        ->required();
    tableau->add_flag("--csv", csv, "tableaux au format CSV");

    CLI::App *championnat = app.add_subcommand(
        "tournoi", "tournoi : chaque paire joue chaque ouverture deux fois, couleurs inversées");
    OptionsTournoi ot;
    std::string tranche, sansCoupTournoi = "forfait";
    championnat->add_option("JOUEUR", ot.joueurs,
                            "joueurs (défaut : tous les programmes ia_* du dossier de l'arbitre)");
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
    championnat->add_flag("--csv", ot.csv, "classement au format CSV");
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
    os.joueurs.resize(2);
    test->add_option("A", os.joueurs[0], "le joueur mis à l'épreuve")->required();
    test->add_option("B", os.joueurs[1], "son adversaire de référence")->required();
    declarerHypotheses(*test, os.hypotheses, "A", "B");
    test->add_option("--parties", os.parties, "paires au plus (sans conclusion, le test s'arrête)")
        ->check(CLI::Range(1, 10000000));
    declarerOptionsDeSerie(*test, os, sansCoupSprt, sansBacSprt);

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError &e) {
        return app.exit(e);
    }
    if (tableau->parsed()) return classement(fichiersClassement, csv);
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
    if (test->parsed()) {
        if (os.joueurs[0] == os.joueurs[1]) {
            fprintf(stderr, "arbitre : A et B sont le même joueur ; pour l'opposer à lui-même, "
                            "donnez-le une seconde fois sous un autre chemin (un lien)\n");
            return 2;
        }
        if (os.hypotheses.elo1 <= os.hypotheses.elo0) return elo1SousElo0();
        os.hasardSansCoup = sansCoupSprt == "hasard";
        os.bacASable = !sansBacSprt;
        return tournoi(os);
    }
    if (championnat->parsed()) {
        if (!tranche.empty()) sscanf(tranche.c_str(), "%d/%d", &ot.tranche, &ot.tranches);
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
        if (ot.sprt && championnat->get_option("--parties")->count() == 0) ot.parties = os.parties;
        return verifier ? verifierJoueurs(ot) : tournoi(ot);
    }
    if (rejeu->parsed() && !l.pageHtml.empty())
        return ecrirePage(l.fichierRejeu, l.numeroRejeu, l.pageHtml);
    if (rejeu->parsed())
        return rejouer(l.fichierRejeu, l.numeroRejeu, l.pause, enCouleurs(l.couleurs));
    LigneDeCommande &jeu = partie->parsed() ? lp : l;
    jeu.avecNavigateur =
        (partie->parsed() ? partie : &app)->get_option("--navigateur")->count() > 0;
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
