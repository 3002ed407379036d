#!/usr/bin/env python3
"""mon_joueur: a player of a few lines. It makes a stack of five of its own colour when it can,
else plays the first move of the list. The kit (vaskor.py) speaks with the referee."""
import vaskor


def choisir(position, coups, pendule):
    colonnes = position.colonnes
    for i, (origine, destination) in enumerate(coups):
        # The moved stack's top ends on top: the new stack is the mover's when the moved one is.
        notre = colonnes[origine].sommet == position.tour
        hauteur = colonnes[origine].hauteur + colonnes[destination].hauteur
        if notre and hauteur == vaskor.HAUTEUR_MAX:
            return i
    return 0


vaskor.jouer(choisir)
