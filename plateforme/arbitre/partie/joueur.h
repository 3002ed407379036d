// A player as the referee starts it: a name (what the records call it), its program, the arguments
// passed on to it, and when given its working folder, environment variables, own game clock and
// own memory limit. Players are given on the command line ("fort2=ia_fort --budget 0.5") or read
// from a JSON file of players (--joueurs); a game, a tournament and a test start them the same way.
#pragma once

#include "commun/erreur.h"
#include "commun/programmes.h"
#include "partie/modele.h"
#include "sieges/lancement.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace arbitre {

struct Joueur {
    std::string nom;
    std::string programme; // as given: a program of the referee's folder, or a path
    std::vector<std::string> arguments;
    std::string dossier; // its working folder; empty: the default one
    std::map<std::string, std::string> environnement;
    std::optional<Cadence> cadence; // its own game clock, in place of the common one
    long memoireMio = 0;            // its own memory limit; 0: the common one
    std::string dossierDuFichier;   // the folder of the players file it comes from, if any:
                                    // where an interpreter's script lies without a dossier
    Commande commande;              // what is started, once prepared

    // The configuration, the program found left aside.
    bool memeConfiguration(const Joueur &autre) const;
};

// Whether the player is only a program under its own name, as a bare word on the command line.
bool joueurSimple(const Joueur &joueur);

// A player given on the command line, in one word: "[NOM=]PROGRAMME [ARGUMENT...]". Blanks
// separate the words; a part between apostrophes is taken as it is, a part between quotes as it
// is but for \" and \\, and a backslash elsewhere takes the next character as it is. Without NOM
// the player is named after its program as written, or after the script of an interpreter
// ("python3 a.py" is a.py).
Erreur lireJoueurEnLigne(const std::string &texte, Joueur &joueur);

// A JSON file of players: a list of objects with the keys nom (when absent, the player is named
// as on the command line), programme (the only one required), arguments, dossier, environnement,
// cadence and memoire. A relative path (a programme with a '/', a dossier, an interpreter's
// script when there is no dossier) names a file beside the players file. Every fault names the
// file, the player (its place in the list, and its name when known) and the key.
Erreur lireFichierJoueurs(const std::string &fichier, std::vector<Joueur> &joueurs);
inline constexpr long FICHIER_JOUEURS_MAX = 1 << 20;

// The players chosen by words of the command line: each the name of a player of the file, or a
// player in words (lireJoueurEnLigne). Players given twice the same way count once; two different
// players under one name are refused.
Erreur choisirJoueurs(const std::vector<std::string> &mots, const std::vector<Joueur> &fichier,
                      std::vector<Joueur> &joueurs);

// Adds a player to a list, once: an error when another player already has its name.
Erreur ajouterJoueur(std::vector<Joueur> &joueurs, const Joueur &joueur);

// Finds the player's program and checks its folder; an error names the player.
Erreur preparerJoueur(Joueur &joueur);

// How to start the prepared player, with the common limits unless it has its own.
Lancement lancementDe(const Joueur &joueur, bool bacASable, const Limites &limites);

// What differs between two configurations of one player, in words ("arguments : « --budget 1 »
// ici, « --budget 2 » dans le fichier"); empty when nothing does.
std::string differenceJoueur(const Joueur &ici, const Joueur &fichier);

} // namespace arbitre
