/*
 * Writes the start and the end of a game's log file. ouvrirJournal creates the file, writes the
 * heading and hands over the descriptor, which the caller keeps open during the game and then
 * gives to fermerJournal for the result and the closing.
 */
#include "series/journal.h"

#include "commun/texte.h"
#include "langue.h"
#include "plateau.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace arbitre {

namespace {

// A slash in a player's name would otherwise be read as a directory in the log's path.
std::string nomDeFichier(std::string s) {
    for (char &c : s)
        if (c == '/' || c == ' ') c = '_';
    return s;
}

// The opening in words: from the suite, or the moves the referee drew.
std::string ouvertureEnMots(const OptionsTournoi &o, const Ouverture &jouee) {
    if (!o.fichierOuvertures.empty())
        return "Ouverture de " + affichable(o.fichierOuvertures) + " : " + ouvertureEnTexte(jouee);
    std::string coups;
    for (const Coup &c : jouee.coups)
        coups += " " + std::to_string(c.origine) + "-" + std::to_string(c.destination);
    return "Ouverture tirée par l'arbitre :" + (jouee.coups.empty() ? " aucune" : coups);
}

} // namespace

Erreur ouvrirJournal(const OptionsTournoi &o, const Rencontre &r, const Ouverture &jouee, int &fd) {
    const std::string chemin = o.journaux + "/" + std::to_string(r.numero + 1) + "-" +
                               nomDeFichier(r.noms[JAUNE]) + "-" + nomDeFichier(r.noms[ROUGE]) +
                               ".log";
    // A log of the same name is overwritten, and O_CLOEXEC keeps the descriptor from passing to
    // programs started with exec.
    fd = open(chemin.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        // Saved at once, since building the message may itself change errno.
        const int erreur = errno;
        return echec(langue::formater(_("%s: %s"), chemin.c_str(), strerror(erreur)));
    }
    // The log's own lines stay in the referee's words whatever the language: a log is a file.
    dprintf(fd,
            "Partie %d du tournoi : jaune = %s, rouge = %s\n%s\n"
            "Chaque ligne d'un joueur commence par sa couleur (« jaune | », « rouge | »).\n\n",
            r.numero + 1, r.noms[JAUNE].c_str(), r.noms[ROUGE].c_str(),
            ouvertureEnMots(o, jouee).c_str());
    return {};
}

void fermerJournal(int fd, const Partie &p) {
    std::string fin = "\nFin de la partie après " + std::to_string(p.coups.size()) + " coups : ";
    // Tested first, so an interrupted game is reported as such whatever its resultat holds.
    if (p.interrompue)
        fin += "interrompue";
    else if (p.resultat == VIDE)
        fin += "partie nulle";
    else
        fin += std::string("vainqueur ") + nomCouleur(uint8_t(p.resultat)) + " (" +
               p.nom(uint8_t(p.resultat)) + ")";
    // Added after whichever outcome was written, so the line gives both the result and the reason
    // for the forfeit.
    if (p.forfait.couleur != VIDE)
        fin +=
            std::string(", forfait de ") + nomCouleur(p.forfait.couleur) + " : " + p.forfait.detail;
    dprintf(fd, "%s\n", fin.c_str());
    close(fd);
}

} // namespace arbitre
