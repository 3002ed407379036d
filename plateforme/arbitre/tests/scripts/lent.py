# A player that takes longer than any limit the tests give.
import time

import vaskor


def choisir(position, coups, pendule):
    time.sleep(30)
    return 0


vaskor.jouer(choisir)
