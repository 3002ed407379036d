// Raw peers of the protocol for the referee's tests: programs that speak to the referee's socket
// directly, without the host, and break the protocol in the way PAIR says.
#include "protocole.h"

#include <cstdint>
#include <cstring>
#include <unistd.h>

int main() {
    [[maybe_unused]] const int fd = 3;
#if PAIR == 1 // ferme: leaves at once, before greeting
    close(fd);
    return 0;
#elif PAIR == 2 // charabia: greets, then answers its turn with bytes that are no frame type
    protocole::envoyerBonjour(fd, "pair", "");
    protocole::Trame t;
    protocole::lireTrame(fd, t);
    protocole::lireTrame(fd, t);
    const uint8_t charabia[] = {9, 0, 0, 0, 0x42, 1, 2, 3, 4, 5, 6, 7, 8};
    (void)!write(fd, charabia, sizeof charabia);
    pause();
#elif PAIR == 3 // trop_long: greets, then announces a frame of 4 GiB
    protocole::envoyerBonjour(fd, "pair", "");
    protocole::Trame t;
    protocole::lireTrame(fd, t);
    protocole::lireTrame(fd, t);
    const uint8_t entete[] = {0xff, 0xff, 0xff, 0xff, protocole::COUP};
    (void)!write(fd, entete, sizeof entete);
    pause();
#elif PAIR == 4 // tronque: greets, then sends half a frame and stops
    protocole::envoyerBonjour(fd, "pair", "");
    protocole::Trame t;
    protocole::lireTrame(fd, t);
    protocole::lireTrame(fd, t);
    const uint8_t moitie[] = {6, 0, 0, 0, protocole::COUP, 1};
    (void)!write(fd, moitie, sizeof moitie);
    close(fd);
    pause();
#elif PAIR == 5 // muet_accueil: connected, never greets
    pause();
#elif PAIR == 6 // mauvais_salut: greets with a frame of the wrong type
    protocole::Reponse r{1, 0};
    protocole::envoyerReponse(fd, r);
    pause();
#endif
    return 0;
}
