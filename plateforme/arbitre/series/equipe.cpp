#include "series/equipe.h"

#include "commun/processus.h"
#include "langue.h"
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
    printf("%s\n", langue::formater(_("Players: the %zu ia_* programs of %s"), o.joueurs.size(),
                                    dossierDuProgramme().c_str())
                       .c_str());
    std::string manquants;
    int n = 0;
    std::istringstream projet(joueursDuProjet());
    for (std::string j; projet >> j;)
        if (std::find(o.joueurs.begin(), o.joueurs.end(), j) == o.joueurs.end()) {
            manquants += (n++ ? ", " : "") + j;
        }
    if (n)
        avertir(langue::formater(
            langue::pluriel("%d player of the project missing from %s: %s (build it: make test, "
                            "or cmake --build build)",
                            "%d players of the project missing from %s: %s (build them: make "
                            "test, or cmake --build build)",
                            size_t(n)),
            n, dossierDuProgramme().c_str(), manquants.c_str()));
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
    if (equipe.size() < 2) return echec(_("a tournament needs at least two players"));
    if (o.sprt && !o.gauntlet.empty()) {
        // A test inside a gauntlet: its first player is the gauntlet's.
        if (equipe.size() != 2) return echec(_(TEST_DE_GAUNTLET));
        if (equipe[0].nom != o.gauntlet) std::swap(equipe[0], equipe[1]);
    }
    if (o.sprt && equipe.size() != 2)
        return echec(langue::formater(_("a test plays two players against each other, not %zu: "
                                        "name A and B"),
                                      equipe.size()));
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
