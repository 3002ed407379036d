# A player that says its clock on each turn, then plays the first move.
import sys

import vaskor


def choisir(position, coups, pendule):
    print(f"pendule : reste {pendule.reste_ms}, incrément {pendule.increment_ms}, "
          f"par coup {pendule.par_coup_ms}", file=sys.stderr)
    return 0


vaskor.jouer(choisir)
