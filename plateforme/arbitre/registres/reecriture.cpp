#include "registres/reecriture.h"

#include "commun/fichiers.h"

#include "commun/lecture.h"
#include "langue.h"
#include "registres/enregistrement.h"
#include "registres/registre.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace arbitre {

namespace {

Erreur erreurSysteme(const std::string &quoi) {
    return echec(langue::formater(_("%s: %s"), quoi.c_str(), strerror(errno)));
}

} // namespace

namespace {

// Where game numero's line is in the text of a record file: the numero-th line that holds a game
// (empty lines and the settings do not count), as the reader counts them; false without it.
bool trouverLigne(const std::string &texte, int numero, size_t &debut, size_t &fin) {
    for (int partie = 0; debut < texte.size(); debut = fin + 1) {
        fin = texte.find('\n', debut);
        if (fin == std::string::npos) fin = texte.size();
        if (fin == debut) continue;
        Partie p;
        Reglages r;
        bool estReglages = false;
        if (lireLigne(texte.substr(debut, fin - debut), p, r, estReglages) || estReglages) continue;
        if (++partie == numero) return true;
    }
    return false;
}

Erreur lireTexte(const std::string &chemin, const std::string &fichier, std::string &texte) {
    std::ifstream f(chemin, std::ios::binary);
    std::stringstream flux;
    flux << f.rdbuf();
    if (!f) return erreurSysteme(fichier);
    texte = flux.str();
    return {};
}

} // namespace

Erreur modifierPartie(const std::string &fichier, int n, const Modification &modification) {
    // A link is followed: the file it names is the one replaced, and the link stays. The file
    // must exist: taking the lock would otherwise create it.
    char reel[PATH_MAX];
    struct stat s;
    if (realpath(fichier.c_str(), reel) == nullptr || stat(reel, &s) != 0)
        return erreurSysteme(fichier);
    if (!S_ISREG(s.st_mode)) return echec(pasUnFichierOrdinaire(fichier));
    const std::string chemin = reel;

    // Read under the lock: what is checked is what is changed. The lock is then let go while the
    // game is changed (an analysis takes minutes, and a referee that ends a game waits for the
    // file only a few seconds).
    Partie partie;
    int numero = 0;
    std::string lue;
    {
        Ecriture verrou;
        if (Erreur e = verrouiller(fichier, verrou)) return e;
        Registre registre;
        if (Erreur e = lireRegistre(fichier, registre)) return e;
        const int nombre = int(registre.parties.size());
        if (nombre == 0 || n < 0 || n > nombre)
            return echec(langue::formater(langue::pluriel("%s holds %d game, not game %d",
                                                          "%s holds %d games, not game %d",
                                                          (unsigned long)nombre),
                                          fichier.c_str(), nombre, n));
        numero = n == 0 ? nombre : n;
        partie = registre.parties[size_t(numero - 1)];
        std::string texte;
        if (Erreur e = lireTexte(chemin, fichier, texte)) return e;
        size_t debut = 0, fin = 0;
        if (!trouverLigne(texte, numero, debut, fin))
            return echec(langue::formater(_("%s: game %d not found"), fichier.c_str(), numero));
        lue = texte.substr(debut, fin - debut);
    }

    nlohmann::json j;
    try {
        j = nlohmann::json::parse(lue);
    } catch (const std::exception &ex) {
        return echec(langue::formater(_("%s: game %d: %s"), fichier.c_str(), numero, ex.what()));
    }
    if (Erreur e = modification(partie, numero, j)) return e;
    const std::string ligne = j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    // The new line must read back as a valid game before it takes the old one's place.
    Partie relue;
    if (Erreur e = depuisJson(ligne, relue))
        return echec(langue::formater(_("%s: game %d invalid once changed: %s"), fichier.c_str(),
                                      numero, e.raison.c_str()));
    if (Erreur e = verifierPartie(relue))
        return echec(langue::formater(_("%s: game %d inconsistent once changed: %s"),
                                      fichier.c_str(), numero, e.raison.c_str()));
    if (ligne.size() > LIGNE_MAX)
        return echec(langue::formater(_("%s: game %d: line longer than %zu bytes"), fichier.c_str(),
                                      numero, LIGNE_MAX));

    // Under the lock again, the file as it is now: the games that ended meanwhile are kept, and
    // the game must still be the one that was changed.
    Ecriture verrou;
    if (Erreur e = verrouiller(fichier, verrou)) return e;
    std::string texte;
    if (Erreur e = lireTexte(chemin, fichier, texte)) return e;
    size_t debut = 0, fin = 0;
    if (!trouverLigne(texte, numero, debut, fin) || texte.compare(debut, fin - debut, lue) != 0)
        return echec(langue::formater(
            _("%s: game %d changed meanwhile (another referee rewrote it): run again"),
            fichier.c_str(), numero));
    return remplacerFichier(chemin, texte.substr(0, debut) + ligne + texte.substr(fin));
}

} // namespace arbitre
