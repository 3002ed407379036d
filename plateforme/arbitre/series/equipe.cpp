#include "series/equipe.h"

#include "commun/processus.h"
#include "series/joueurs_du_projet.h"

#include <algorithm>
#include <cstdio>
#include <dirent.h>
#include <sstream>
#include <unistd.h>

namespace arbitre {

namespace {

// Without players named, the computer players of the referee's folder: it says where it took
// them from, and names those of the project that are not there (not built yet).
void prendreJoueursDuDossier(OptionsTournoi &o) {
    o.joueurs = joueursDuDossier();
    printf("Joueurs : les %zu programmes ia_* de %s\n", o.joueurs.size(),
           dossierDuProgramme().c_str());
    std::string manquants;
    int n = 0;
    std::istringstream projet(joueursDuProjet());
    for (std::string j; projet >> j;)
        if (std::find(o.joueurs.begin(), o.joueurs.end(), j) == o.joueurs.end()) {
            manquants += (n++ ? ", " : "") + j;
        }
    if (n)
        avertir(std::to_string(n) + " joueur(s) du projet absent(s) de " + dossierDuProgramme() +
                " : " + manquants + " (construisez-les : make test, ou cmake --build build)");
}

} // namespace

Erreur nommerJoueurs(OptionsTournoi &o) {
    std::vector<Joueur> fichier;
    if (!o.fichierJoueurs.empty())
        if (Erreur e = lireFichierJoueurs(o.fichierJoueurs, fichier)) return e;
    if (o.joueurs.empty() && fichier.empty()) prendreJoueursDuDossier(o);
    std::vector<Joueur> equipe;
    // A test takes the two players of its command line, or else those of the file.
    if (!(o.sprt && !o.joueurs.empty()))
        for (const Joueur &j : fichier)
            if (Erreur e = ajouterJoueur(equipe, j)) return e;
    if (Erreur e = choisirJoueurs(o.joueurs, fichier, equipe)) return e;
    if (!o.gauntlet.empty()) {
        // The gauntlet is one of the players by its name, or a player of its own, put first.
        std::vector<Joueur> seul;
        bool present = false;
        for (const Joueur &j : equipe) present = present || j.nom == o.gauntlet;
        if (!present) {
            if (Erreur e = choisirJoueurs({o.gauntlet}, fichier, seul)) return e;
            for (const Joueur &j : equipe)
                if (Erreur e = ajouterJoueur(seul, j)) return e;
            equipe = std::move(seul);
            o.gauntlet = equipe[0].nom;
        }
    }
    if (equipe.size() < 2) return echec("il faut au moins deux joueurs pour un tournoi");
    if (o.sprt && !o.gauntlet.empty()) {
        // A test inside a gauntlet: its first player is the gauntlet's.
        if (equipe.size() != 2) return echec(TEST_DE_GAUNTLET);
        if (equipe[0].nom != o.gauntlet) std::swap(equipe[0], equipe[1]);
    }
    if (o.sprt && equipe.size() != 2)
        return echec("un test oppose deux joueurs, pas " + std::to_string(equipe.size()) +
                     " : nommez A et B");
    o.equipe = std::move(equipe);
    o.joueurs.clear();
    for (const Joueur &j : o.equipe) o.joueurs.push_back(j.nom);
    return {};
}

Erreur reunirEquipe(OptionsTournoi &o, Programmes &programmes) {
    if (const Erreur e = nommerJoueurs(o)) return e;
    for (Joueur &j : o.equipe) {
        if (const Erreur e = preparerJoueur(j)) return e;
        programmes[j.nom] = j.commande.programme;
    }
    return {};
}

std::vector<std::string> joueursDuDossier() {
    std::vector<std::string> noms;
    const std::string dossier = dossierDuProgramme();
    if (DIR *d = opendir(dossier.c_str())) {
        while (dirent *e = readdir(d)) {
            const std::string nom = e->d_name;
            const std::string chemin = dossier + "/" + nom;
            if (nom.rfind("ia_", 0) == 0 && access(chemin.c_str(), X_OK) == 0) noms.push_back(nom);
        }
        closedir(d);
    }
    std::sort(noms.begin(), noms.end());
    return noms;
}

} // namespace arbitre
