"""The kit's rules against the rules library's: reference_regles prints the library's answers on
random positions (legal moves in order, the position after legal and refused moves, the score);
the kit must give exactly the same on every one.

    test_regles.py REFERENCE_REGLES [NOMBRE [GRAINE]]
"""

import contextlib
import io
import json
import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import vaskor  # noqa: E402


def ecarts(ligne):
    """The differences between the library's answers (one reference line) and the kit's."""
    attendu = json.loads(ligne)
    position = vaskor._lire_position(bytes(attendu["position"]))
    if vaskor._coder_position(position) != bytes(attendu["position"]):
        yield "la position ne se relit pas à l'identique"
    coups = [list(c) for c in vaskor.coups_legaux(position)]
    if coups != attendu["coups"]:
        obtenus, voulus = coups + [None], attendu["coups"] + [None]
        k = next(k for k, (a, b) in enumerate(zip(obtenus, voulus)) if a != b)
        yield "coups légaux : %d coups au lieu de %d, le n° %d est %s au lieu de %s" % (
            len(coups), len(attendu["coups"]), k, obtenus[k], voulus[k])
    legaux = set(map(tuple, attendu["coups"]))
    for origine, destination, apres in attendu["apres"]:
        if vaskor.est_valide(position, origine, destination) != ((origine, destination) in legaux):
            yield "est_valide(%d, %d) se trompe" % (origine, destination)
        for obtenu in (
            vaskor.jouer_coup(position, origine, destination),
            vaskor.jouer_coup(position, vaskor.Coup(origine, destination)),
        ):
            if vaskor._coder_position(obtenu) != bytes(apres):
                yield "après %d -> %d : %s au lieu de %s" % (
                    origine, destination, list(vaskor._coder_position(obtenu)), apres)
    score = list(vaskor.evaluer_score(position))
    if score != attendu["score"]:
        yield "score : %s au lieu de %s" % (score, attendu["score"])


def verifier_reference(programme, nombre, graine):
    sortie = subprocess.run(
        [programme, str(nombre), str(graine)], stdout=subprocess.PIPE, check=True, timeout=300
    ).stdout.decode().splitlines()
    assert len(sortie) == nombre, "reference_regles a écrit %d lignes" % len(sortie)
    for n, ligne in enumerate(sortie):
        for ecart in ecarts(ligne):
            print("position %d (graine %d) : %s" % (n, graine, ecart))
            print("  position : %s" % json.loads(ligne)["position"])
            return False
    return True


# Cases the random positions rarely or never reach: (position, move, expected tour after it).
def cas_particuliers():
    p = vaskor.POSITION_INITIALE
    yield "départ : 292 coups", len(vaskor.coups_legaux(p)) == 292
    yield "départ : 24 piles de chaque couleur", vaskor.evaluer_score(p) == (24, 0, 24, 0)
    yield "départ : nulle", vaskor.vainqueur(p) == vaskor.VIDE
    # tour 0 becomes JAUNE after an accepted move; a refused move keeps it.
    zero = p._replace(tour=0)
    yield "tour 0 puis coup accepté", vaskor.jouer_coup(zero, 0, 1).tour == vaskor.JAUNE
    yield "coup refusé : même position", vaskor.jouer_coup(zero, 0, 47) is zero
    sortie = io.StringIO()
    with contextlib.redirect_stdout(sortie), contextlib.redirect_stderr(sortie):
        vaskor.jouer_coup(p, 0, 47), vaskor.est_valide(p, 5, 5), vaskor.jouer_coup(p, 0, 48)
    yield "un coup refusé n'écrit rien", sortie.getvalue() == ""
    yield "case hors du plateau", not (vaskor.est_valide(p, 0, 48) or vaskor.est_valide(p, -1, 0))
    yield "voisins hors du plateau", vaskor.voisins(48) == () and vaskor.voisins(-1) == ()
    yield "voisins en ordre croissant", all(list(v) == sorted(v) for v in vaskor.TOPOLOGIE)
    yield "voisinage symétrique", all(
        c in vaskor.voisins(v) for c in range(48) for v in vaskor.voisins(c))
    yield "demi-tour", all(
        tuple(47 - v for v in reversed(vaskor.voisins(c))) == vaskor.voisins(47 - c)
        for c in range(48))
    vide = vaskor.Position(vaskor.JAUNE, (vaskor.Colonne(0, 0),) * 48)
    yield "plateau vide : aucun coup", vaskor.coups_legaux(vide) == []
    # More stacks wins; on equal stacks, more stacks of five; else a draw.
    def pos(*piles):
        colonnes = [vaskor.Colonne(0, 0)] * 48
        for cellule, (h, s) in zip((0, 10, 20, 30, 40), piles):
            colonnes[cellule] = vaskor.Colonne(h, s)
        return vaskor.Position(vaskor.JAUNE, tuple(colonnes))
    J, R = vaskor.JAUNE, vaskor.ROUGE
    yield "plus de piles", vaskor.vainqueur(pos((1, J), (1, R), (2, R))) == R
    yield "plus de piles de 5", vaskor.vainqueur(pos((5, J), (1, R))) == J
    yield "égalité", vaskor.vainqueur(pos((5, J), (5, R), (1, J), (1, R))) == vaskor.VIDE
    yield "adversaire", [vaskor.adversaire(c) for c in (J, R, 0)] == [R, J, 0]


def main():
    if len(sys.argv) < 2:
        sys.stderr.write(__doc__)
        return 2
    nombre = int(sys.argv[2]) if len(sys.argv) > 2 else 3000
    graine = int(sys.argv[3]) if len(sys.argv) > 3 else 20261217
    echecs = [nom for nom, bon in cas_particuliers() if not bon]
    for nom in echecs:
        print("cas particulier en échec : %s" % nom)
    if not verifier_reference(sys.argv[1], nombre, graine):
        echecs.append("reference_regles")
    if echecs:
        return 1
    print("%d positions identiques à la bibliothèque" % nombre)
    return 0


if __name__ == "__main__":
    sys.exit(main())
