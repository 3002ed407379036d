// How a seat ended, once stopped: the forfeit its end deserves, told from how its program ended
// (a signal, an exit code, a limit of its sandbox) or, for a network peer, from the connection
// alone.
#include "sieges/siege.h"

#include "sieges/bac_a_sable.h"

#include <csignal>
#include <cstring>
#include <sys/wait.h>

namespace arbitre {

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
        const char *nom = strsignal(signal);
        comment = "tué par le signal " + std::to_string(signal) +
                  (nom ? std::string(" (") + nom + ")" : "");
    } else {
        comment = "terminé avec le code " + std::to_string(code);
    }
    const std::string detail = quoi + " (" + comment + ")";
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
