# A player whose choice raises: the kit lets the exception end the script.
import vaskor


def choisir(position, coups, pendule):
    raise RuntimeError("exprès")


vaskor.jouer(choisir)
