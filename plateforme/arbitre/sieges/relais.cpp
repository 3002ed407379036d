// A local program's output, passed on as it comes: to the referee's terminal with its control
// characters escaped, or to a game's log with each line marked as its player's; cut past the
// program's allowance for a game.
#include "sieges/siege_interne.h"

#include "commun/texte.h"
#include "langue.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace arbitre::interne {

namespace {

constexpr size_t FIN_DES_ERREURS = 4096; // bytes kept of the end of a program's error output

// The program's bytes as a terminal may show them: every control character but the line's end
// and the tab escaped (affichable), so that a player cannot clear the screen, retitle the
// window, write to the clipboard or rewrite a line of the referee's. A character cut at the end
// of a read waits for the rest (until the pipe closes: fin).
std::string pourLeTerminal(Siege &s, int quel, const char *octets, size_t n, bool fin) {
    std::string texte(s.entame[quel], s.nEntame[quel]);
    texte.append(octets, n);
    s.nEntame[quel] = 0;
    for (size_t recul = 1; !fin && recul <= 3 && recul <= texte.size(); ++recul) {
        const uint8_t c = uint8_t(texte[texte.size() - recul]);
        if ((c & 0xc0) == 0x80) continue; // a continuation byte: look further back
        const size_t attendu = c >= 0xf0 ? 4 : c >= 0xe0 ? 3 : c >= 0xc0 ? 2 : 1;
        if (attendu > recul) {
            s.nEntame[quel] = uint8_t(recul);
            memcpy(s.entame[quel], texte.data() + texte.size() - recul, recul);
            texte.resize(texte.size() - recul);
        }
        break;
    }
    return affichableParLignes(texte);
}

} // namespace

void relayer(Siege &s, int &tube) {
    char tampon[65536];
    const ssize_t n = read(tube, tampon, sizeof tampon);
    const int quel = &tube == &s.erreurs ? 1 : 0;
    if (n <= 0) {
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) return;
        close(tube);
        tube = -1;
        if (s.nEntame[quel] > 0) {
            const std::string reste = pourLeTerminal(s, quel, "", 0, true);
            const int vers = quel ? STDERR_FILENO : STDOUT_FILENO;
            if (write(vers, reste.data(), reste.size()) < 0) return;
        }
        return;
    }
    if (quel == 1 || s.lancement.destination >= 0) {
        s.finDesErreurs.append(tampon, size_t(n));
        if (s.finDesErreurs.size() > FIN_DES_ERREURS)
            s.finDesErreurs.erase(0, s.finDesErreurs.size() - FIN_DES_ERREURS);
    }
    // Output to nowhere: only the error output, and only to a log of its own when it has one.
    const bool nullePart = s.lancement.destination == VERS_NULLE_PART;
    if (nullePart && (quel == 0 || s.lancement.journalErreurs < 0)) return;
    const long permis = std::max(0L, s.lancement.limites.sortieOctets - s.sortieEcrite);
    const size_t garde = size_t(std::min<long>(n, permis));
    s.sortieEcrite += long(garde);
    const int vers = nullePart                      ? s.lancement.journalErreurs
                     : s.lancement.destination >= 0 ? s.lancement.destination
                     : &tube == &s.erreurs          ? STDERR_FILENO
                                                    : STDOUT_FILENO;
    fflush(vers == STDERR_FILENO ? stderr : stdout);
    auto ecrire = [&](const char *texte, size_t taille) {
        while (taille > 0) {
            const ssize_t e = write(vers, texte, taille);
            if (e < 0 && errno == EINTR) continue;
            if (e <= 0) return;
            texte += e;
            taille -= size_t(e);
        }
    };
    // In a log that both players share, each of its lines opens with whose it is.
    const std::string &prefixe = s.lancement.prefixe;
    if (s.echapper[quel]) {
        const std::string vu = pourLeTerminal(s, quel, tampon, garde, false);
        ecrire(vu.data(), vu.size());
    } else if (prefixe.empty()) {
        ecrire(tampon, garde);
    } else {
        std::string lignes;
        for (size_t k = 0; k < garde; ++k) {
            if (s.debutDeLigne) lignes += prefixe;
            lignes += tampon[k];
            s.debutDeLigne = tampon[k] == '\n';
        }
        ecrire(lignes.data(), lignes.size());
    }
    if (garde < size_t(n) && !s.sortieCoupee) {
        s.sortieCoupee = true;
        const std::string avis = langue::formater(
            _("\n[arbitre] player output cut after %ld bytes\n"), s.lancement.limites.sortieOctets);
        ecrire(avis.data(), avis.size());
    }
}

void relayerTout(Siege &s) {
    for (int *tube : {&s.sortie, &s.erreurs})
        while (*tube >= 0) {
            pollfd f{*tube, POLLIN, 0};
            if (poll(&f, 1, 0) <= 0 || !(f.revents & (POLLIN | POLLHUP))) break;
            relayer(s, *tube);
        }
}

} // namespace arbitre::interne
