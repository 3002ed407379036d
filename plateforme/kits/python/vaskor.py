"""Vaskor's kit for players written in Python (3.9 or later, standard library only).

A player is a script that hands one function to the kit:

    import vaskor

    def choisir(position, coups, pendule):
        return 0          # an index into coups, a move of coups, or None (no move this turn)

    vaskor.jouer(choisir)

The kit speaks the referee's frame protocol (the one the C host speaks), checks every frame it
receives, and calls choisir once per turn with:
  - position: Position(tour, colonnes), colonnes a tuple of 48 Colonne(hauteur, sommet);
  - coups: the legal moves of the position, Coup(origine, destination), in the referee's order
    (the rules library's getCoupsLegaux order, which coups_legaux gives too);
  - pendule: Pendule(reste_ms, increment_ms, par_coup_ms), the mover's clock in milliseconds:
    reste_ms is -1 when the game has no clock, par_coup_ms -1 when this answer has no limit.

The rules are here as well, giving exactly the library's results, for players that search:
voisins, est_valide, jouer_coup, coups_legaux, evaluer_score, vainqueur, adversaire.

The referee starts the script with its connection on a descriptor (--arbitre-fd N, or the
variable VASKOR_ARBITRE_FD); for a game over the network, a person runs
    python3 mon_joueur.py --connecter HOTE:PORT [--jeton JETON] [ARGUMENTS]
(the token may come from the variable VASKOR_JETON instead).
"""

import collections
import operator
import os
import socket
import stat
import struct
import sys

__all__ = [
    "VIDE", "JAUNE", "ROUGE", "NB_COLONNES", "HAUTEUR_MAX", "TOPOLOGIE", "POSITION_INITIALE",
    "Colonne", "Position", "Coup", "Pendule", "Score",
    "voisins", "est_valide", "jouer_coup", "coups_legaux", "evaluer_score", "vainqueur",
    "adversaire", "arguments", "jouer",
]

# ---------------------------------------------------------------------------------------------
# The records and the board

VIDE, JAUNE, ROUGE = 0, 1, 2
NB_COLONNES = 48
HAUTEUR_MAX = 5
MAX_COUPS = 384

Colonne = collections.namedtuple("Colonne", "hauteur sommet")
Colonne.__doc__ = "One cell: the height of its stack (0 to 5) and its top colour (VIDE when empty)."
Position = collections.namedtuple("Position", "tour colonnes")
Position.__doc__ = "The colour to move (JAUNE or ROUGE) and a tuple of 48 Colonne."
Coup = collections.namedtuple("Coup", "origine destination")
Coup.__doc__ = "A move: the stack of cell origine is put on the stack of cell destination."
Pendule = collections.namedtuple("Pendule", "reste_ms increment_ms par_coup_ms")
Pendule.__doc__ = (
    "The mover's clock in milliseconds: time left (-1: no game clock), increment, and the most "
    "this answer may take (-1: no limit)."
)
Score = collections.namedtuple("Score", "nb_jaunes nb_jaunes5 nb_rouges nb_rouges5")
Score.__doc__ = "Stacks topped by each colour, and how many of them hold five pieces."

# The standard board: a 9x9 grid whose playable columns per row are these [first, last] ranges;
# cells are numbered row by row, left to right.
_PLAGES = (
    ((2, 3),), ((1, 4),), ((1, 6),), ((1, 8),), ((0, 3), (5, 8)),
    ((0, 7),), ((2, 7),), ((4, 7),), ((5, 6),),
)
_CASES = tuple(
    (ligne, colonne)
    for ligne, plages in enumerate(_PLAGES)
    for debut, fin in plages
    for colonne in range(debut, fin + 1)
)
_GRILLE = {place: cellule for cellule, place in enumerate(_CASES)}

# Neighbours: the eight surrounding grid places that hold a cell. Scanning the rows top to bottom
# and each row left to right lists them in ascending cell number, the library's table order.
TOPOLOGIE = tuple(
    tuple(
        _GRILLE[(ligne + dl, colonne + dc)]
        for dl in (-1, 0, 1)
        for dc in (-1, 0, 1)
        if (dl, dc) != (0, 0) and (ligne + dl, colonne + dc) in _GRILLE
    )
    for ligne, colonne in _CASES
)
assert len(_CASES) == NB_COLONNES and sum(map(len, TOPOLOGIE)) == 292

# Every Colonne and Coup a position or a list can hold, built once: playing and listing moves
# then allocate nothing but the new position and the list.
_COLONNES = tuple(
    tuple(Colonne(h, s) for s in (VIDE, JAUNE, ROUGE)) for h in range(HAUTEUR_MAX + 1)
)
_CASE_VIDE = _COLONNES[0][VIDE]
# For each origin, its neighbours with the move that goes there, in table order.
_DEPUIS = tuple(tuple((d, Coup(o, d)) for d in TOPOLOGIE[o]) for o in range(NB_COLONNES))
_VOISINAGE = tuple(frozenset(v) for v in TOPOLOGIE)

# The start: every cell holds one piece, yellow where row + column is even; yellow moves first.
POSITION_INITIALE = Position(
    JAUNE,
    tuple(_COLONNES[1][ROUGE if (ligne + colonne) % 2 else JAUNE] for ligne, colonne in _CASES),
)

# ---------------------------------------------------------------------------------------------
# The rules, as the library plays them


def voisins(cellule):
    """The neighbours of a cell (0 to 47) in ascending order, as a tuple; () for any other cell."""
    if 0 <= cellule < NB_COLONNES:
        return TOPOLOGIE[cellule]
    return ()


def est_valide(position, origine, destination):
    """Whether the move origine -> destination is allowed in position: both cells exist and hold
    a stack, the two heights add up to at most 5, and they are neighbours. Colours and whose turn
    it is do not count. Prints nothing."""
    if not (0 <= origine < NB_COLONNES and 0 <= destination < NB_COLONNES):
        return False
    colonnes = position[1]
    ho = colonnes[origine][0]
    hd = colonnes[destination][0]
    return bool(ho and hd and ho + hd <= HAUTEUR_MAX and destination in _VOISINAGE[origine])


def jouer_coup(position, coup, destination=None):
    """The position after a move, given as a Coup (jouer_coup(p, coup)) or as two cells
    (jouer_coup(p, origine, destination)). The moved stack lands on the destination, whose top
    becomes the moved stack's; the origin empties; tour goes from JAUNE to ROUGE and from anything
    else to JAUNE. A refused move answers the same position, tour included. The position given is
    never changed (records are immutable)."""
    if destination is None:
        origine, destination = coup
    else:
        origine = coup
    if not est_valide(position, origine, destination):
        return position
    tour, colonnes = position
    ho, so = colonnes[origine]
    h = ho + colonnes[destination][0]
    nouvelles = list(colonnes)
    nouvelles[destination] = _COLONNES[h][so] if 0 <= so <= ROUGE else Colonne(h, so)
    nouvelles[origine] = _CASE_VIDE
    return Position(ROUGE if tour == JAUNE else JAUNE, tuple(nouvelles))


def coups_legaux(position):
    """Every legal move of position, as a new list of Coup: ordered by origin cell, then by the
    destination's place among the origin's neighbours (the library's order). Moves of stacks of
    both colours are listed, whatever tour says."""
    colonnes = position[1]
    coups = []
    ajouter = coups.append
    for o in range(NB_COLONNES):
        h = colonnes[o][0]
        if h:
            reste = HAUTEUR_MAX - h
            for d, coup in _DEPUIS[o]:
                hd = colonnes[d][0]
                if hd and hd <= reste:
                    ajouter(coup)
    return coups


def evaluer_score(position):
    """Score(nb_jaunes, nb_jaunes5, nb_rouges, nb_rouges5): the stacks topped by yellow, those of
    five pieces among them, and the same for red (any top that is not yellow counts as red, as
    in the library). Empty cells count for nobody; tour is not read."""
    nj = nj5 = nr = nr5 = 0
    for h, s in position[1]:
        if h:
            if s == JAUNE:
                nj += 1
                nj5 += h == HAUTEUR_MAX
            else:
                nr += 1
                nr5 += h == HAUTEUR_MAX
    return Score(nj, nj5, nr, nr5)


def vainqueur(position):
    """Who wins if the game ends on position: the colour with more stacks, else the one with more
    stacks of five; VIDE for a draw. (A game ends when coups_legaux is empty.)"""
    nj, nj5, nr, nr5 = evaluer_score(position)
    if nj != nr:
        return JAUNE if nj > nr else ROUGE
    if nj5 != nr5:
        return JAUNE if nj5 > nr5 else ROUGE
    return VIDE


def adversaire(couleur):
    """The other colour: ROUGE for JAUNE, JAUNE for ROUGE, VIDE for anything else."""
    if couleur == JAUNE:
        return ROUGE
    if couleur == ROUGE:
        return JAUNE
    return VIDE


# ---------------------------------------------------------------------------------------------
# The frames (see the header of the protocol's reference, protocole.h): a 4-byte little-endian
# length of what follows, a type byte, the payload; the records travel in their C layouts.

_VERSION = 2
_MAGIE = b"VSKR"
_BONJOUR, _BIENVENUE, _TOUR, _COUP, _REFUS, _FIN = 1, 2, 3, 4, 5, 6
_NOMS_TYPES = {1: "BONJOUR", 2: "BIENVENUE", 3: "TOUR", 4: "COUP", 5: "REFUS", 6: "FIN"}
_TAILLE_TEXTE_MAX = 64
_TAILLE_POSITION = 97
_TAILLE_LISTE = 772
_TAILLE_BIENVENUE = 3
_TAILLE_TOUR = _TAILLE_POSITION + _TAILLE_LISTE + 1 + 3 * 4
_TAILLE_REFUS = 7
_TAILLE_FIN = 6
_TAILLE_MAX = _TAILLE_TOUR
_ESSAIS_MAX = 16
_PENDULE_MAX_MS = 1000000000
_AUCUN_COUP = 1
_DELAI_ACCUEIL_S = 30.0
_I32_MIN, _I32_MAX = -(2**31), 2**31 - 1

_SANS_ACCUEIL = "la partie a pris fin avant l'accueil du joueur"


class _Faute(Exception):
    """A fault of the connection or of a frame: the host's message, then its detail."""

    def __init__(self, message, detail=None):
        super().__init__(message)
        self.message = message
        self.detail = detail


def _nom_type(t):
    return _NOMS_TYPES.get(t, "inconnu")


def _coder_position(position):
    """The 97 bytes of a position."""
    octets = bytearray((position[0],))
    for h, s in position[1]:
        octets += bytes((h, s))
    return bytes(octets)


def _lire_position(octets):
    """A position from 97 bytes already checked (_position_valide)."""
    colonnes = tuple(_COLONNES[octets[1 + 2 * i]][octets[2 + 2 * i]] for i in range(NB_COLONNES))
    return Position(octets[0], colonnes)


def _position_valide(octets):
    if octets[0] not in (JAUNE, ROUGE):
        return False
    for i in range(NB_COLONNES):
        h, s = octets[1 + 2 * i], octets[2 + 2 * i]
        if h > HAUTEUR_MAX or s > ROUGE or (h == 0) != (s == VIDE):
            return False
    return True


def _coder_liste(coups):
    """The 772 bytes of a move list, its unused entries zero (as the library builds it)."""
    octets = bytearray(_TAILLE_LISTE)
    struct.pack_into("<i", octets, 0, len(coups))
    for k, (o, d) in enumerate(coups):
        octets[4 + 2 * k] = o
        octets[5 + 2 * k] = d
    return bytes(octets)


def _liste_valide(octets):
    (nombre,) = struct.unpack_from("<i", octets, 0)
    if not 0 <= nombre <= MAX_COUPS:
        return False
    return all(c < NB_COLONNES for c in octets[4 : 4 + 2 * nombre])


def _pendule_valide(reste, increment, par_coup):
    def borne(ms):
        return 0 <= ms <= _PENDULE_MAX_MS

    if reste == -1:
        return increment == 0 and (par_coup == -1 or borne(par_coup))
    return borne(reste) and borne(increment) and borne(par_coup) and par_coup <= reste


class _Connexion:
    """Whole frames over a stream socket."""

    def __init__(self, sock):
        self.sock = sock

    def _lire_exactement(self, taille):
        morceaux = []
        while taille:
            try:
                morceau = self.sock.recv(taille)
            except socket.timeout:
                raise _Faute("temps dépassé")
            except ConnectionResetError:
                morceau = b""
            except InterruptedError:
                continue
            except OSError:
                raise _Faute("erreur de connexion")
            if not morceau:
                raise _Faute("connexion fermée")
            morceaux.append(morceau)
            taille -= len(morceau)
        return b"".join(morceaux)

    def lire(self):
        """(type, payload); raises _Faute with the reading's failure."""
        entete = self._lire_exactement(5)
        (longueur,) = struct.unpack_from("<I", entete, 0)
        if longueur == 0 or longueur - 1 > _TAILLE_MAX:
            raise _Faute("trame de longueur invalide")
        return entete[4], self._lire_exactement(longueur - 1)

    def ecrire(self, type_, donnees):
        """Sends one frame; False when the connection failed."""
        try:
            self.sock.sendall(struct.pack("<IB", len(donnees) + 1, type_) + donnees)
            return True
        except OSError:
            return False


def _bonjour(nom, jeton):
    donnees = bytearray(_MAGIE + struct.pack("<H", _VERSION))
    for texte in (nom, jeton):
        octets = texte.encode("utf-8", "replace")[:_TAILLE_TEXTE_MAX]
        donnees += bytes((len(octets),)) + octets
    return bytes(donnees)


def _indice_de(reponse, coups):
    """The (recorded, index) pair a choice is sent as, or a _Faute naming what was answered."""
    if reponse is None:
        return 0, -1
    if not isinstance(reponse, bool):
        try:
            indice = operator.index(reponse)
        except TypeError:
            pass
        else:
            return 1, min(max(indice, _I32_MIN), _I32_MAX)
        if isinstance(reponse, tuple) and len(reponse) == 2:
            try:
                return 1, coups.index(reponse)
            except ValueError:
                raise _Faute(
                    "choisir a répondu un coup qui n'est pas dans la liste des coups légaux",
                    repr(tuple(reponse)),
                )
    raise _Faute(
        "choisir doit répondre un indice dans la liste des coups, un coup de la liste ou None",
        "réponse " + _resume(reponse),
    )


def _resume(valeur):
    texte = repr(valeur)
    return texte if len(texte) <= 80 else texte[:77] + "..."


def _dire_refus(raison, indice, essai, essais_permis, nombre):
    """What the C host prints when the referee refuses an answer."""
    texte = "Coup refusé (essai %d sur %d) : " % (essai, essais_permis)
    if raison == _AUCUN_COUP:
        texte += "aucun coup choisi.\n"
    elif nombre > 0:
        texte += "l'indice %d n'est pas dans la liste (0 à %d).\n" % (indice, nombre - 1)
    else:
        texte += "l'indice %d n'est pas dans la liste.\n" % indice
    sys.stderr.write(texte)
    sys.stderr.flush()


def _vider_sorties():
    for flux in (sys.stdout, sys.stderr):
        try:
            flux.flush()
        except (OSError, ValueError):
            pass


def _lire_tour(donnees):
    """(position, coups, essai, pendule) from a TOUR payload, every field checked."""
    if len(donnees) != _TAILLE_TOUR:
        raise _Faute("taille de trame invalide", "TOUR")
    octets_position = donnees[:_TAILLE_POSITION]
    octets_liste = donnees[_TAILLE_POSITION : _TAILLE_POSITION + _TAILLE_LISTE]
    essai = donnees[_TAILLE_POSITION + _TAILLE_LISTE]
    pendule = Pendule(*struct.unpack_from("<iii", donnees, _TAILLE_POSITION + _TAILLE_LISTE + 1))
    if not _position_valide(octets_position):
        raise _Faute("position invalide", "TOUR")
    if not _liste_valide(octets_liste):
        raise _Faute("liste de coups invalide", "TOUR")
    if not 1 <= essai <= _ESSAIS_MAX:
        raise _Faute("numéro d'essai invalide", "essai %d" % essai)
    if not _pendule_valide(*pendule):
        raise _Faute(
            "pendule invalide",
            "reste %d ms, incrément %d ms, par coup %d ms" % pendule,
        )
    position = _lire_position(octets_position)
    # Players rely on the list being the position's legal moves in the library's order.
    coups = coups_legaux(position)
    if _coder_liste(coups) != octets_liste:
        raise _Faute("la liste reçue n'est pas celle des coups légaux de la position")
    return position, coups, essai, pendule


def _servir(sock, choisir, nom, jeton, local):
    """Serves the referee until it closes after a game's end (0) or a fault (raises _Faute)."""
    connexion = _Connexion(sock)
    if not connexion.ecrire(_BONJOUR, _bonjour(nom, jeton)):
        raise _Faute("l'arbitre ne répond pas")
    sock.settimeout(_DELAI_ACCUEIL_S)
    try:
        type_, donnees = connexion.lire()
    except _Faute as faute:
        if faute.message == "connexion fermée":
            # Started by the referee: the game ended before this player was greeted, and the
            # referee has said why; the player leaves as quietly as after a game. Over the
            # network: the referee turned this seat away.
            if local:
                return 0
            raise _Faute(
                "l'arbitre a refusé la connexion (nom ou jeton inattendu, ou place déjà prise)"
            )
        raise _Faute("pas d'accueil de l'arbitre", faute.message)
    if type_ == _FIN:
        raise _Faute(_SANS_ACCUEIL)
    if type_ != _BIENVENUE:
        raise _Faute("type de trame inattendu", _nom_type(type_))
    if len(donnees) != _TAILLE_BIENVENUE:
        raise _Faute("taille de trame invalide", "BIENVENUE")
    if struct.unpack_from("<H", donnees, 0)[0] != _VERSION:
        raise _Faute("version du protocole différente")
    sock.settimeout(None)

    nombre = 0  # moves of the last list, for the refusal's message
    fini = False  # after a game's end the referee starts another one or closes
    while True:
        try:
            type_, donnees = connexion.lire()
        except _Faute as faute:
            if fini and faute.message == "connexion fermée":
                return 0
            raise _Faute("connexion à l'arbitre perdue", faute.message)
        if type_ == _TOUR:
            position, coups, _, pendule = _lire_tour(donnees)
            nombre = len(coups)
            fini = False
            # A copy: the list the answer is looked up in stays the referee's, whatever choisir
            # does with its own.
            reponse = choisir(position, list(coups), pendule)
            # The player's output keeps its place before the referee's next lines.
            _vider_sorties()
            choisi, indice = _indice_de(reponse, coups)
            if not connexion.ecrire(_COUP, struct.pack("<Bi", choisi, indice)):
                raise _Faute("l'arbitre ne répond pas")
        elif type_ == _REFUS:
            if len(donnees) != _TAILLE_REFUS:
                raise _Faute("taille de trame invalide", "REFUS")
            raison, indice, essai, permis = struct.unpack("<BiBB", donnees)
            if not (raison in (1, 2) and 1 <= permis <= _ESSAIS_MAX and 1 <= essai <= permis):
                detail = "motif %d, essai %d sur %d" % (raison, essai, permis)
                raise _Faute("refus invalide", detail)
            _dire_refus(raison, indice, essai, permis, nombre)
        elif type_ == _FIN:
            if len(donnees) != _TAILLE_FIN:
                raise _Faute("taille de trame invalide", "FIN")
            fini = True
        else:
            raise _Faute("trame inattendue de l'arbitre", _nom_type(type_))


# ---------------------------------------------------------------------------------------------
# The command line: the host's options first, each with its value, in any order (--arbitre-fd N,
# --connecter HOTE:PORT, --jeton JETON), then an optional "--"; the rest is the player's.


def _options(argv):
    options = {}
    k = 1
    while k + 1 < len(argv) and argv[k] in ("--arbitre-fd", "--connecter", "--jeton"):
        options[argv[k]] = argv[k + 1]
        k += 2
    if k < len(argv) and argv[k] == "--":
        k += 1
    return options, list(argv[k:])


def arguments():
    """The player's own arguments: the script's command line without the host's options."""
    return _options(sys.argv)[1]


def _echec(message, detail=None):
    sys.stderr.write("hôte : %s%s\n" % (message, " : " + detail if detail is not None else ""))
    sys.stderr.flush()
    return 1


def _usage(programme):
    sys.stderr.write(
        "%s est un joueur : c'est l'arbitre qui le lance.\n"
        "Pour une partie : arbitre %s ia_glouton\n"
        "Pour une partie en réseau : python3 %s --connecter HOTE:PORT [--jeton JETON] "
        "[ARGUMENTS]\n" % (programme, programme, programme)
    )
    return 2


def _descripteur(texte):
    """The descriptor of the socket the referee handed over, or None."""
    try:
        fd = int(texte, 10)
        return fd if fd >= 0 and stat.S_ISSOCK(os.fstat(fd).st_mode) else None
    except (ValueError, OSError, OverflowError):
        return None


def _port_valide(adresse):
    _, deux_points, port = adresse.rpartition(":")
    chiffres = port.isascii() and port.isdigit()
    return bool(deux_points) and chiffres and 1 <= len(port) <= 5 and 1 <= int(port) <= 65535


def _connecter(adresse):
    """A connection to a referee listening at HOTE:PORT (an IPv6 address in brackets), or None."""
    hote, _, port = adresse.rpartition(":")
    if len(hote) >= 2 and hote[0] == "[" and hote[-1] == "]":
        hote = hote[1:-1]
    if not hote:
        return None
    try:
        sock = socket.create_connection((hote, int(port)))
    except (OSError, UnicodeError):
        return None
    sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)  # one small frame per turn
    return sock


def _lancer(choisir, nom):
    programme = sys.argv[0] if sys.argv and sys.argv[0] else "joueur"
    if nom is None:
        nom = os.path.basename(programme)
    options, _ = _options(sys.argv)
    fd = options.get("--arbitre-fd")
    adresse = options.get("--connecter")
    jeton = options.get("--jeton")
    if fd is None and adresse is None and jeton is None:
        fd = os.environ.get("VASKOR_ARBITRE_FD")
    if fd is not None and adresse is None and jeton is None:
        n = _descripteur(fd)
        if n is None:
            return _echec("descripteur de l'arbitre invalide", fd)
        sock = socket.socket(fileno=n)
        local = True
    elif adresse is not None and fd is None:
        if jeton is None:
            jeton = os.environ.get("VASKOR_JETON", "")
        if not _port_valide(adresse):
            return _echec(
                "adresse invalide (attendu : HOTE:PORT, où PORT va de 1 à 65535)", adresse
            )
        sock = _connecter(adresse)
        if sock is None:
            return _echec("connexion impossible à l'arbitre", adresse)
        local = False
    else:
        return _usage(programme)
    try:
        return _servir(sock, choisir, nom, jeton or "", local)
    except _Faute as faute:
        return _echec(faute.message, faute.detail)
    finally:
        sock.close()


def jouer(choisir, nom=None):
    """Plays every game the referee asks for, calling choisir(position, coups, pendule) on each
    turn, then ends the program: status 0 when the referee closed after a game's end, 1 after a
    fault (a message "hôte : ..." on standard error), 2 for a command line without the referee's
    descriptor or address. choisir answers an index into coups (sent as is: the referee refuses
    one outside the list), a move of coups (sent as its index) or None (no move this turn);
    anything else is a fault. An exception raised by choisir ends the program with its traceback.
    nom: the name given to the referee (default: the script's file name)."""
    sys.exit(_lancer(choisir, nom))
