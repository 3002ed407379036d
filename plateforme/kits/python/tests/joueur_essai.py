"""A player for the kit's tests: its first own argument says how it answers."""
import os
import sys

sys.path.append(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import vaskor  # noqa: E402

REPONSES = {
    "premier": lambda coups: 0,
    "aucun": lambda coups: None,
    "negatif": lambda coups: -1,
    "grand": lambda coups: 2**40,
    "petit": lambda coups: -(2**40),
    "coup": lambda coups: coups[5],
    "paire": lambda coups: (coups[7].origine, coups[7].destination),
    "hors_liste": lambda coups: vaskor.Coup(0, 47),
    "texte": lambda coups: "abc",
    "booleen": lambda coups: True,
}


def choisir(position, coups, pendule):
    mode = (vaskor.arguments() or ["premier"])[0]
    print("choisir : %d coups, %s, arguments %s" % (len(coups), pendule, vaskor.arguments()))
    if mode == "exception":
        raise ValueError("panne du joueur")
    return REPONSES.get(mode, REPONSES["premier"])(coups)


vaskor.jouer(choisir)
