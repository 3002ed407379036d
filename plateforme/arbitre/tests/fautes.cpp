// Player programs for the referee's tests, linked against the real host. FAUTE chooses how the
// player behaves; each is built as its own program.
#include "hote.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace {
int tours = 0;

// Whether the game ends before this player's next turn: on this move, or on any answer to it.
[[maybe_unused]] bool derniereTour(const Position &position, const Coup &coup) {
    const Position apres = jouerCoup(position, coup.origine, coup.destination);
    const ListeCoups reponses = getCoupsLegaux(apres);
    for (int32_t k = 0; k < reponses.nombre; ++k) {
        const Coup &r = reponses.coups[k];
        if (getCoupsLegaux(jouerCoup(apres, r.origine, r.destination)).nombre > 0) return false;
    }
    return true;
}
} // namespace

extern "C" void choisirCoup([[maybe_unused]] Position position, ListeCoups liste) {
    ++tours;
    (void)liste;
#if FAUTE == 1 // premier: the first move of the list
    ecrireIndexCoup(0);
#elif FAUTE == 2  // plantage: crashes on its third turn
    if (tours == 3) raise(SIGSEGV);
    ecrireIndexCoup(0);
#elif FAUTE == 3  // muet: never answers
    for (;;) pause();
#elif FAUTE == 4  // hors_liste: an index one past the end
    ecrireIndexCoup(liste.nombre);
#elif FAUTE == 5  // sans_coup: records nothing
#elif FAUTE == 6  // sortie: leaves during its second turn
    if (tours == 2) exit(0);
    ecrireIndexCoup(0);
#elif FAUTE == 7  // bavard: floods its standard output every turn
    static char ligne[1 << 16];
    for (char &c : ligne) c = 'x';
    for (int i = 0; i < 64; ++i) fwrite(ligne, 1, sizeof ligne, stdout);
    ecrireIndexCoup(liste.nombre - 1);
#elif FAUTE == 8  // orphelin: leaves a process behind on its first turn
    if (tours == 1 && fork() == 0) {
        setsid();
        for (;;) pause();
    }
    ecrireIndexCoup(0);
#elif FAUTE == 9  // refus_puis_coup: one refused answer every turn, then the last move
    static int essais = 0;
    if (++essais % 2)
        ecrireIndexCoup(-5);
    else
        ecrireIndexCoup(liste.nombre - 1);
#elif FAUTE == 10 // pendule: says its clock each turn, then overruns it on its third turn
    const Pendule p = lirePendule();
    printf("pendule : reste %d, incrément %d, par coup %d\n", p.resteMs, p.incrementMs,
           p.parCoupMs);
    fflush(stdout);
    if (tours == 3) usleep(useconds_t(p.resteMs + 300) * 1000);
    ecrireIndexCoup(0);
#elif FAUTE == 11 // fin_de_partie: the first move; ends between games, once its game's end arrives
    ecrireIndexCoup(0);
    if (derniereTour(position, liste.coups[0])) {
        // The next frame is the game's end: the process leaves as soon as it arrives, whether or
        // not the host has read it yet.
        signal(SIGIO, [](int) { _exit(0); });
        fcntl(3, F_SETOWN, getpid());
        fcntl(3, F_SETFL, fcntl(3, F_GETFL) | O_ASYNC);
    }
#endif
}
