#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz targets (corpus/<cible>/graine_*), in the input layouts that
the targets' headers describe. Run it again after changing a layout; the files it writes are kept
in the repository, and inputs found by fuzzing are added beside them under other names.

    python3 fuzz/graines.py
"""
import os
import random
import struct

ICI = os.path.dirname(os.path.abspath(__file__))
NB = 48
JAUNE, ROUGE = 1, 2

# The standard board: playable grid columns of each row, numbered row by row.
PLAGES = [[(2, 3)], [(1, 4)], [(1, 6)], [(1, 8)], [(0, 3), (5, 8)], [(0, 7)], [(2, 7)], [(4, 7)],
          [(5, 6)]]
CASES = [(l, c) for l, plages in enumerate(PLAGES) for a, b in plages for c in range(a, b + 1)]
GRILLE = {lc: i for i, lc in enumerate(CASES)}
STANDARD = [[GRILLE[(l + dl, c + dc)] for dl in (-1, 0, 1) for dc in (-1, 0, 1)
             if (dl, dc) != (0, 0) and (l + dl, c + dc) in GRILLE] for (l, c) in CASES]
assert len(CASES) == NB and sum(len(v) for v in STANDARD) == 292


def table(voisins, bourrage=0):
    """432 bytes: per cell its count, then 8 cells (the unused ones filled with bourrage)."""
    octets = b""
    for v in voisins:
        v = list(v)[:8]
        octets += bytes([len(v)] + v + [bourrage] * (8 - len(v)))
    return octets


def depart():
    return [JAUNE, [(1, JAUNE if (l + c) % 2 == 0 else ROUGE) for (l, c) in CASES]]


def position(p):
    tour, colonnes = p
    return bytes([tour]) + b"".join(bytes([h, s]) for h, s in colonnes)


def legaux(p, voisins):
    _, col = p
    return [(o, d) for o in range(NB) if col[o][0] for d in voisins[o]
            if col[d][0] and col[o][0] + col[d][0] <= 5]


def jouer(p, o, d):
    tour, col = p
    col = list(col)
    col[d] = (col[o][0] + col[d][0], col[o][1])
    col[o] = (0, 0)
    return [ROUGE if tour == JAUNE else JAUNE, col]


def partie(graine, coups, voisins=STANDARD):
    """The position after a number of random legal moves from the start."""
    r = random.Random(graine)
    p = depart()
    for _ in range(coups):
        l = legaux(p, voisins)
        if not l:
            break
        p = jouer(p, *r.choice(l))
    return p


def liste(coups):
    octets = struct.pack("<i", len(coups)) + b"".join(bytes(c) for c in coups)
    return octets + bytes(772 - len(octets))


def trame(genre, donnees, longueur=None):
    n = len(donnees) + 1 if longueur is None else longueur
    return struct.pack("<IB", n, genre) + donnees


BONJOUR, BIENVENUE, TOUR, COUP, REFUS, FIN = range(1, 7)


VERSION = 2


def bonjour(nom=b"ia_glouton", jeton=b"", magie=b"VSKR", version=VERSION):
    return trame(BONJOUR, magie + struct.pack("<H", version) + bytes([len(nom)]) + nom +
                 bytes([len(jeton)]) + jeton)


def bienvenue(couleur=JAUNE, version=VERSION):
    return trame(BIENVENUE, struct.pack("<HB", version, couleur))


def pendule(reste=-1, increment=0, par_coup=-1):
    """The mover's clock: time left, increment and this answer's limit, in milliseconds."""
    return struct.pack("<iii", reste, increment, par_coup)


def tour(p, voisins=STANDARD, essai=1, liste_octets=None, horloge=None):
    l = liste(legaux(p, voisins)) if liste_octets is None else liste_octets
    return trame(TOUR, position(p) + l + bytes([essai]) + (horloge or pendule()))


def coup(indice, choisi=1):
    return trame(COUP, struct.pack("<Bi", choisi, indice))


def refus(raison=2, indice=99, essai=1, permis=3):
    return trame(REFUS, struct.pack("<BiBB", raison, indice, essai, permis))


def fin(resultat=1, raison=0, score=(20, 3, 10, 1)):
    return trame(FIN, bytes([resultat, raison]) + bytes(score))


def ecrire(cible, nom, octets, prefixe="graine_"):
    dossier = os.path.join(ICI, "corpus", cible)
    os.makedirs(dossier, exist_ok=True)
    with open(os.path.join(dossier, prefixe + nom), "wb") as f:
        f.write(octets)


def ops(*liste_ops):
    return b"".join(bytes(o) for o in liste_ops)


def regles():
    bizarre = [[i] for i in range(NB)]                # every cell its own neighbour
    bizarre[0] = [1, 1, 1, 2]                         # repeats
    bizarre[1] = []                                   # one-way: 0 -> 1 only
    bizarre[47] = [0, 47, 46, 45, 44, 43, 42, 41]     # eight
    plein = [[(i + k + 1) % NB for k in range(8)] for i in range(NB)]  # 384 legal moves
    uns = [1, [(1, JAUNE)] * NB]
    toutes = ops((0, 0, 1, 0), (0, 0, 48, 0), (0, 255, 3, 0), (0, 3, 3, 0), (1, 0, 1, 0),
                 (1, 1, 0, 0), (1, 200, 1, 0), (2, 0, 0, 0), (2, 47, 0, 0), (2, 48, 0, 0),
                 (2, 255, 0, 0), (3, 0, 5, 6), (3, 1, 2, 3), (3, 2, 0, 0), (3, 3, 9, 9),
                 (4, 0, 0, 0), (4, 1, 3, 0), (4, 2, 0, 0), (4, 3, 7, 7), (5, 0, 0, 0),
                 (6, 0, 0, 0)) + ops(*[(7, k, 0, 0) for k in range(50)])
    ecrire("regles", "standard", table(STANDARD) + position(depart()) + toutes)
    ecrire("regles", "milieu", table(STANDARD) + position(partie(1, 20)) + toutes)
    ecrire("regles", "vide", table([[]] * NB) + position(depart()) + toutes)
    ecrire("regles", "bizarre", table(bizarre, 255) + position(partie(2, 0)) + toutes)
    ecrire("regles", "plein", table(plein) + position(uns) + toutes)
    invalide = [7, [(200 if i % 3 == 0 else i % 7, i % 5) for i in range(NB)]]
    ecrire("regles", "invalide", table(STANDARD) + position(invalide) + toutes)
    ecrire("regles", "court", table(STANDARD)[:100])


def protocole():
    p = depart()
    l = liste(legaux(p, STANDARD))
    ecrire("protocole", "partie", bonjour() + bienvenue() + tour(p) + coup(3) + refus() +
           coup(0, 0) + fin())
    ecrire("protocole", "textes_longs", bonjour(b"n" * 64, b"j" * 64) + bonjour(b"", b""))
    ecrire("protocole", "salut_faux", bonjour(magie=b"VSKX") + bonjour(version=1) +
           trame(BONJOUR, b"VSKR\x02\x00\x41" + b"a" * 65 + b"\x00") +
           trame(BONJOUR, b"VSKR\x02\x00\x02ab\x00\x00") + trame(BONJOUR, b"VSKR\x02\x00\x05ab"))
    ecrire("protocole", "tronquee", tour(p)[:300])
    ecrire("protocole", "longueur_nulle", coup(1) + trame(COUP, b"", 0))
    ecrire("protocole", "longueur_max", trame(COUP, b"\x01\x00\x00\x00\x00", 0xFFFFFFFF))
    ecrire("protocole", "longueur_plus_un", trame(TOUR, position(p) + l + b"\x01" + pendule() + b"\x00", 884))
    ecrire("protocole", "entete_coupee", b"\x06\x00\x00")
    mauvaise = [1, list(depart()[1])]
    mauvaise[1][5] = (6, JAUNE)
    trop = struct.pack("<i", 385) + bytes(768)
    negatif = struct.pack("<i", -1) + bytes(768)
    hors = liste([(0, 48)])
    ecrire("protocole", "records_invalides",
           tour(mauvaise) + tour(p, liste_octets=trop) + tour(p, liste_octets=negatif) +
           tour(p, liste_octets=hors) + tour([0, depart()[1]]))
    ecrire("protocole", "types_inconnus", trame(0, b"") + trame(7, b"abc") + trame(255, b"x" * 10))
    ecrire("protocole", "tailles_fausses", trame(COUP, b"\x01\x00\x00\x00") +
           trame(FIN, b"\x00" * 7) + trame(REFUS, b"") + trame(BIENVENUE, b"\x01\x00"))


def hote():
    p = depart()
    q = partie(3, 5)
    r = partie(4, 12)
    vide = [JAUNE, [(0, 0)] * NB]
    ecrire("hote", "partie", bienvenue() + tour(p) + refus() + tour(p, essai=2) + tour(q) +
           tour(r) + fin())
    ecrire("hote", "rouge", bienvenue(ROUGE) + tour(partie(5, 1)) + fin(2, 1))
    ecrire("hote", "sans_bienvenue", tour(p) + fin())
    ecrire("hote", "version", bienvenue(version=1) + tour(p) + fin())
    ecrire("hote", "pendule", bienvenue() + tour(p, horloge=pendule(60000, 500, 30000)) +
           tour(q, horloge=pendule(-2, 0, -1)) + fin())
    ecrire("hote", "bienvenue_longue", trame(BIENVENUE, b"\x01\x00\x01\x00") + fin())
    ecrire("hote", "tour_tronque", bienvenue() + tour(p)[:500])
    mauvaise = [1, list(depart()[1])]
    mauvaise[1][0] = (0, JAUNE)
    ecrire("hote", "position_invalide", bienvenue() + tour(mauvaise) + fin())
    ecrire("hote", "liste_invalide", bienvenue() + tour(p, liste_octets=liste([(47, 48)])) + fin())
    ecrire("hote", "liste_vide", bienvenue() + tour(vide) + fin())
    ecrire("hote", "trop_longue", bienvenue() + trame(TOUR, b"", 100000))
    ecrire("hote", "inconnue", bienvenue() + trame(COUP, struct.pack("<Bi", 1, 0)) + fin())
    ecrire("hote", "fin_fausse", bienvenue() + tour(p) + trame(FIN, b"\x01"))
    ecrire("hote", "vide", b"")
    ecrire("hote", "sans_fin", bienvenue() + tour(p) + refus(1, -1, 2, 3))
    ecrire("hote", "bornes", bienvenue() + tour(p, essai=16, horloge=pendule(10**9, 10**9, 10**9)) +
           refus(1, -1, 16, 16) + tour(q, horloge=pendule(-1, 0, 10**9)) + fin())
    ecrire("hote", "pendule_hors_bornes", bienvenue() + tour(p, horloge=pendule(2**31 - 1, 0, -1)) +
           fin())
    ecrire("hote", "pendule_sans_base", bienvenue() + tour(p, horloge=pendule(-1, 500, -1)) + fin())
    ecrire("hote", "limite_apres_pendule", bienvenue() +
           tour(p, horloge=pendule(60000, 0, 60001)) + fin())
    ecrire("hote", "essai_hors_bornes", bienvenue() + tour(p, essai=0) + fin())
    ecrire("hote", "refus_hors_bornes", bienvenue() + tour(p) + refus(2, 99, 255, 0) + fin())
    ecrire("hote", "fin_avant_bienvenue", fin(2, 1))


def arbitre():
    def entree(reglages, ouverture, jaune, rouge):
        return bytes([reglages, ouverture]) + struct.pack("<H", len(jaune)) + jaune + rouge

    zeros = b"".join(coup(0) for _ in range(40))
    ecrire("arbitre", "normale", entree(0, 0, zeros, zeros))
    ecrire("arbitre", "affichee", entree(8 | 16 | 2, 0x2A | 3, zeros, zeros))
    ecrire("arbitre", "refus", entree(2, 0, coup(0, 0) * 3, zeros))
    ecrire("arbitre", "hasard", entree(4, 1, coup(0, 0) + coup(-1) + coup(5000) + zeros,
                                       coup(7) * 40))
    ecrire("arbitre", "hors_liste", entree(3, 0, coup(-1) + coup(2**31 - 1) + coup(291) + zeros,
                                           coup(1) * 40))
    ecrire("arbitre", "mauvaise_trame", entree(0, 0, zeros, bonjour()))
    ecrire("arbitre", "choisi_deux", entree(0, 0, zeros, coup(0, 2)))
    ecrire("arbitre", "muet", entree(0, 0, b"", zeros))
    ecrire("arbitre", "trop_longue", entree(0, 0, trame(COUP, b"", 5000), zeros))
    ecrire("arbitre", "tronquee", entree(0, 0, zeros, coup(0)[:7]))
    ecrire("arbitre", "court", b"\x04")


def joueurs():
    def entree(voisins, p, graine=1, texte=b"3\n"):
        return table(voisins) + position(p) + struct.pack("<I", graine) + b"\x00" + texte

    def relayee(voisins, p, coups, graine=1, texte=b"0\n", nombre=None):
        n = len(coups) if nombre is None else nombre
        return (table(voisins) + position(p) + struct.pack("<I", graine) + b"\x01" +
                struct.pack("<H", n) + b"".join(bytes(c) for c in coups) + texte)

    ecrire("joueurs", "depart", entree(STANDARD, depart()))
    rouge = partie(6, 1)
    ecrire("joueurs", "rouge", entree(STANDARD, rouge, 2, b"  -12abc"))
    for n, (graine, coups) in enumerate([(7, 6), (8, 15), (9, 25), (10, 33), (11, 40)]):
        ecrire("joueurs", "partie_%d" % n, entree(STANDARD, partie(graine, coups), graine,
                                                 [b"", b"x", b"+99999999999", b"\n\t 7", b"-"][n]))
    ecrire("joueurs", "sans_coup", entree(STANDARD, [JAUNE, [(0, 0)] * NB]))
    ecrire("joueurs", "fin", entree(STANDARD, partie(12, 60)))
    etoile = [ROUGE, [(1, ROUGE)] * NB]  # every stack red: red to move owns them all
    ecrire("joueurs", "tout_rouge", entree(STANDARD, etoile))
    # A chain 0-1-2-...: cells with a single neighbour, one-way links and self-loops.
    chaine = [[] for _ in range(NB)]
    for i in range(0, 10):
        chaine[i] = [i + 1] if i < 9 else []
        chaine[i + 1] = chaine[i + 1] + [i]
    for i in range(20, 30):
        chaine[i] = [i]
    chaine[40] = [41]
    p = [JAUNE, [(1 + i % 3, JAUNE if i % 2 else ROUGE) for i in range(NB)]]
    ecrire("joueurs", "chaine", entree(chaine, p, 5))
    plein = [[(i + k + 1) % NB for k in range(8)] for i in range(NB)]
    ecrire("joueurs", "plein", entree(plein, [JAUNE, [(1, JAUNE if i % 3 else ROUGE)
                                                      for i in range(NB)]], 9))
    invalide = [3, [(9 if i % 4 == 0 else i % 6, i % 4) for i in range(NB)]]
    ecrire("joueurs", "invalide", entree(STANDARD, invalide, 4))
    ecrire("joueurs", "tour_nul", entree(STANDARD, [0, depart()[1]], 6))
    seul = [[] for _ in range(NB)]
    seul[0], seul[1] = [1], [0]
    ecrire("joueurs", "un_coup", entree(seul, [JAUNE, [(2, JAUNE), (3, ROUGE)] + [(0, 0)] * 46]))
    ecrire("joueurs", "court", b"\x08\x01\x02")
    # Lists as the host may relay them: not the legal moves, repeats, empty cells, any length.
    q = partie(13, 10)
    ecrire("joueurs", "relayee_legale", relayee(STANDARD, q, legaux(q, STANDARD), 3))
    ecrire("joueurs", "relayee_fausse",
           relayee(STANDARD, q, [(0, 0)] * 5 + [(3, 40), (47, 47), (q[1].index((0, 0)), 1)], 4))
    r = random.Random(14)
    ecrire("joueurs", "relayee_pleine",
           relayee(STANDARD, depart(), [(r.randrange(NB), r.randrange(NB)) for _ in range(384)], 5))
    ecrire("joueurs", "relayee_vide", relayee(STANDARD, q, [], 6, b"-1"))
    ecrire("joueurs", "relayee_modulo", relayee(STANDARD, depart(), [(1, 2)] * 3, 7, b"", 385 + 3))


def fautes():
    """The faults found, each as the smallest input that shows it."""
    # ia_arbre takes its depth from the count of the list it is handed (7 for 25 moves or fewer)
    # but searches every legal move of the position: a list of one move on the start position
    # (292 legal moves) makes a search of depth 7 over the whole tree, which never ends.
    ecrire("joueur_ia_arbre", "liste_courte",
           table(STANDARD) + position(depart()) + struct.pack("<I", 1) + b"\x01" +
           struct.pack("<H", 1) + bytes([0, 1]), "faute_")


if __name__ == "__main__":
    fautes()
    regles()
    protocole()
    hote()
    arbitre()
    joueurs()
