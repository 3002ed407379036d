#!/usr/bin/env python3
"""chercheur: a player that searches a few plies ahead with the kit's rules.

Alpha-beta (negamax form) deepened one ply at a time until the time it allows itself runs out:
a share of the clock when the game has one, a share of the per-move limit when there is only
that, a depth set by the number of moves when nothing limits the answer. The evaluation counts
the stacks each side tops, as the end of the game does, with a bonus for stacks no move can
touch any more (of five, or with no neighbour they can join), which are the mover's for good.
"""
import time

import vaskor

GAGNE = 1000000
HAUTEUR_MAX = vaskor.HAUTEUR_MAX
TOPOLOGIE = vaskor.TOPOLOGIE


class TempsEcoule(Exception):
    pass


def evaluer(position):
    """The position's worth to the mover: 10 per stack, 4 more for one that can never move again
    nor be covered, 1 more for a five (the tie-break); the opponent's count against. A position
    where nothing can move any more is the end of the game: won, lost or drawn."""
    moi, colonnes = position
    hauteurs = [c[0] for c in colonnes]
    total = 0
    mobile = False
    for cellule in range(vaskor.NB_COLONNES):
        h = hauteurs[cellule]
        if not h:
            continue
        valeur = 14
        reste = HAUTEUR_MAX - h
        for v in TOPOLOGIE[cellule]:
            if 0 < hauteurs[v] <= reste:
                valeur = 10
                mobile = True
                break
        else:
            valeur += h == HAUTEUR_MAX
        total += valeur if colonnes[cellule][1] == moi else -valeur
    if not mobile:
        gagnant = vaskor.vainqueur(position)
        return 0 if gagnant == vaskor.VIDE else GAGNE if gagnant == moi else -GAGNE
    return total


def ordonner(position, coups):
    """Moves that cover an opponent's stack first, those that cover one's own last: the likely
    best come first, so that alpha-beta cuts more."""
    colonnes, tour = position.colonnes, position.tour

    def rang(coup):  # ours on theirs, theirs on theirs, ours on ours, theirs on ours
        origine, destination = coup
        return 2 * (colonnes[destination].sommet == tour) - (colonnes[origine].sommet == tour)

    return sorted(coups, key=rang)


class Recherche:
    def __init__(self, echeance):
        self.echeance = echeance
        self.noeuds = 0

    def negamax(self, position, profondeur, alpha, beta):
        self.noeuds += 1
        if self.noeuds % 512 == 0 and self.echeance is not None:
            if time.monotonic() > self.echeance:
                raise TempsEcoule()
        if profondeur == 0:
            return evaluer(position)
        coups = vaskor.coups_legaux(position)
        if not coups:
            return evaluer(position)
        meilleur = -GAGNE - 1
        for coup in ordonner(position, coups):
            valeur = -self.negamax(vaskor.jouer_coup(position, coup), profondeur - 1, -beta, -alpha)
            if valeur > meilleur:
                meilleur = valeur
                if valeur > alpha:
                    alpha = valeur
                    if alpha >= beta:
                        break
        return meilleur

    def racine(self, position, coups, profondeur, premier):
        """The best move at this depth, the previous depth's best tried first."""
        ordre = [premier] + [c for c in ordonner(position, coups) if c != premier]
        meilleur, alpha = ordre[0], -GAGNE - 1
        for coup in ordre:
            suivante = vaskor.jouer_coup(position, coup)
            valeur = -self.negamax(suivante, profondeur - 1, -GAGNE - 1, -alpha)
            if valeur > alpha:
                meilleur, alpha = coup, valeur
        return meilleur, alpha


def profondeur_fixe(nombre):
    """Without a game clock: a depth that answers within a second or so on a common machine."""
    return 2 if nombre > 120 else 3 if nombre > 40 else 4 if nombre > 15 else 6


def limites(pendule, nombre):
    """(deepest depth, seconds the search may take or None) for this answer. With a game clock:
    as deep as a share of it allows. Without one: a fixed depth, cut short at half the per-move
    limit when there is one."""
    if pendule.reste_ms >= 0:
        ms = min(pendule.reste_ms / 20 + pendule.increment_ms * 0.8, pendule.par_coup_ms * 0.4)
        return 4 * nombre, max(ms - 30, 1) / 1000  # 30 ms: what the kit and the referee take
    if pendule.par_coup_ms >= 0:
        return profondeur_fixe(nombre), pendule.par_coup_ms / 2000
    return profondeur_fixe(nombre), None


def choisir(position, coups, pendule):
    debut = time.monotonic()
    limite, budget = limites(pendule, len(coups))
    recherche = Recherche(None if budget is None else debut + budget)
    meilleur, profondeur = ordonner(position, coups)[0], 0
    try:
        while profondeur < limite:
            meilleur, valeur = recherche.racine(position, coups, profondeur + 1, meilleur)
            profondeur += 1
            if abs(valeur) >= GAGNE:
                break  # the end is in sight: deeper shows nothing more
            # A further ply takes several times as long as this one: do not start what cannot end.
            if pendule.reste_ms >= 0 and (time.monotonic() - debut) * 4 > budget:
                break
    except TempsEcoule:
        pass
    print("chercheur : profondeur %d, %d nœuds, %.0f ms"
          % (profondeur, recherche.noeuds, (time.monotonic() - debut) * 1000))
    return meilleur


vaskor.jouer(choisir)
