// How a seat ended, once stopped: the forfeit its end deserves, told from how its program ended
// (a signal, an exit code, a limit of its sandbox) or, for a network peer, from the connection
// alone.
#include "sieges/siege.h"

#include "commun/texte.h"
#include "sieges/bac_a_sable.h"

#include <cctype>
#include <csignal>
#include <cstring>
#include <sys/wait.h>

namespace arbitre {

namespace {

// What a program that failed last said of it: the last line of its error output that is neither
// blank, nor indented (a trace's frames), nor the version line a JavaScript engine ends with;
// cut to a line of the referee's, its control characters escaped.
std::string derniereLigne(const std::string &sortie) {
    size_t fin = sortie.size();
    while (fin > 0) {
        const size_t debut = sortie.rfind('\n', fin - 1);
        const size_t d = debut == std::string::npos ? 0 : debut + 1;
        std::string ligne = sortie.substr(d, fin - d);
        if (!ligne.empty() && ligne.back() == '\r') ligne.pop_back();
        fin = d == 0 ? 0 : d - 1;
        if (ligne.empty() || isspace(static_cast<unsigned char>(ligne[0])) ||
            ligne.rfind("Node.js v", 0) == 0)
            continue;
        if (ligne.size() > 200) {
            size_t n = 200;
            while (n > 0 && (uint8_t(ligne[n]) & 0xc0) == 0x80) --n; // on a character's start
            ligne = ligne.substr(0, n) + "…";
        }
        return affichable(ligne);
    }
    return "";
}

} // namespace

MotifDeForfait constaterFin(const Siege &s, const std::string &quoi) {
    // A person closes the connection only by leaving the game (end of input, the page's button).
    if (s.genre == GenreSiege::PERSONNE)
        return {GenreForfait::ABANDON, "la personne a quitté la partie"};
    if (s.pid <= 0) return {GenreForfait::CONNEXION, quoi}; // a network peer: nothing more is known
    if (s.tue) return {GenreForfait::CONNEXION, quoi + " (le joueur a fermé sa connexion)"};
    // A sandbox's outer process ends as its player did: 128 + the signal that killed it.
    const bool bac = s.lancement.bacASable && bacASableDisponible();
    // A program that ended in trouble near its memory limit ran out of memory: allocations fail
    // at the limit, and what follows is an abort or a crash. In a sandbox, the referee's own
    // program between bubblewrap and the player tells it by its exit code.
    int signal = WIFSIGNALED(s.statut) ? WTERMSIG(s.statut) : 0;
    const int code = WIFEXITED(s.statut) ? WEXITSTATUS(s.statut) : 0;
    if (bac && code > 128 && code < 128 + 65) signal = code - 128;
    const bool memoire = s.memoireEpuisee || (bac && code == CODE_MEMOIRE) ||
                         (!bac && (signal || code) &&
                          s.usage.ru_maxrss >= s.lancement.limites.memoireMio * 1024 / 2);
    std::string comment;
    if (signal) {
        // The signal's description that the C library does not translate: the detail is kept in
        // the record as it is written here, whatever the referee's language.
        const char *nom = sigdescr_np(signal);
        comment = "tué par le signal " + std::to_string(signal) +
                  (nom ? std::string(" (") + nom + ")" : "");
    } else {
        comment = "terminé avec le code " + std::to_string(code);
    }
    const std::string dernier = derniereLigne(s.finDesErreurs);
    const std::string detail =
        quoi + " (" + comment + ")" + (dernier.empty() ? "" : " : " + dernier);
    const Limites &m = s.lancement.limites;
    if (signal == SIGXCPU)
        return {GenreForfait::PROCESSEUR, "temps de processeur dépassé (" + comment + ")"};
    if (signal == SIGXFSZ) return {GenreForfait::FICHIER, "fichier trop grand (" + comment + ")"};
    if (memoire)
        return {GenreForfait::MEMOIRE,
                "mémoire dépassée (limite de " + std::to_string(m.memoireMio) + " Mio)"};
    if (signal || code) return {GenreForfait::PLANTAGE, detail};
    return {GenreForfait::CONNEXION, detail};
}

} // namespace arbitre
