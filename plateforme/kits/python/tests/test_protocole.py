"""The kit against a fake referee over a socket pair: the frames it sends, what it prints on a
refusal, and how it leaves on every fault of a frame, of the player or of its command line.
Every wait is bounded."""

import os
import socket
import struct
import subprocess
import sys
import unittest

ICI = os.path.dirname(os.path.abspath(__file__))
sys.path.append(os.path.join(ICI, ".."))
import vaskor  # noqa: E402

JOUEUR = os.path.join(ICI, "joueur_essai.py")
DELAI = 20.0
BONJOUR, BIENVENUE, TOUR, COUP, REFUS, FIN = 1, 2, 3, 4, 5, 6
DEPART = vaskor.POSITION_INITIALE
LEGAUX = vaskor.coups_legaux(DEPART)
SANS_PENDULE = (-1, 0, -1)


def trame(type_, donnees):
    return struct.pack("<IB", len(donnees) + 1, type_) + donnees


def bienvenue(version=2, couleur=vaskor.JAUNE):
    return trame(BIENVENUE, struct.pack("<HB", version, couleur))


def liste(coups, nombre=None):
    octets = bytearray(772)
    struct.pack_into("<i", octets, 0, len(coups) if nombre is None else nombre)
    for k, (o, d) in enumerate(coups):
        octets[4 + 2 * k : 6 + 2 * k] = bytes((o, d))
    return bytes(octets)


def tour(position=DEPART, octets_liste=None, essai=1, pendule=SANS_PENDULE):
    octets_liste = liste(vaskor.coups_legaux(position)) if octets_liste is None else octets_liste
    return trame(TOUR, vaskor._coder_position(position) + octets_liste + bytes((essai,))
                 + struct.pack("<iii", *pendule))


def refus(raison, indice, essai, permis):
    return trame(REFUS, struct.pack("<BiBB", raison, indice, essai, permis))


FIN_NULLE = trame(FIN, bytes((0, 0, 24, 0, 24, 0)))


def lire(sock):
    """(type, payload) of the next frame, or None when the kit closed."""
    entete = b""
    while len(entete) < 5:
        morceau = sock.recv(5 - len(entete))
        if not morceau:
            return None
        entete += morceau
    longueur, type_ = struct.unpack("<IB", entete)
    donnees = b""
    while len(donnees) < longueur - 1:
        morceau = sock.recv(longueur - 1 - len(donnees))
        if not morceau:
            return None
        donnees += morceau
    return type_, donnees


def bonjour_attendu(nom, jeton=b""):
    return (BONJOUR, b"VSKR" + struct.pack("<H", 2) + bytes((len(nom),)) + nom
            + bytes((len(jeton),)) + jeton)


class Partie:
    """The kit's player run on one end of a socket pair; the test plays the referee on the
    other."""

    def __init__(self, *arguments, options=("--arbitre-fd", "FD"), env=None, script=JOUEUR):
        self.sock, sien = socket.socketpair()
        self.sock.settimeout(DELAI)
        fd = str(sien.fileno())
        environnement = dict(os.environ)
        environnement.pop("VASKOR_ARBITRE_FD", None)
        environnement.update({k: v.replace("FD", fd) for k, v in (env or {}).items()})
        self.processus = subprocess.Popen(
            [sys.executable, script] + [fd if o == "FD" else o for o in options] + list(arguments),
            pass_fds=(sien.fileno(),), env=environnement, stdin=subprocess.DEVNULL,
            stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        sien.close()

    def envoyer(self, *trames):
        for t in trames:
            self.sock.sendall(t)

    def lire(self):
        return lire(self.sock)

    def finir(self):
        """Closes the referee's end and answers (status, stdout, stderr) of the player."""
        self.sock.close()
        try:
            sortie, erreur = self.processus.communicate(timeout=DELAI)
        except subprocess.TimeoutExpired:
            self.processus.kill()
            self.processus.communicate()
            raise AssertionError("le joueur ne s'est pas arrêté")
        return self.processus.returncode, sortie.decode(), erreur.decode()


class Protocole(unittest.TestCase):
    def test_partie_refus_et_seconde_partie(self):
        p = Partie()
        self.assertEqual(p.lire(), bonjour_attendu(b"joueur_essai.py"))
        p.envoyer(bienvenue(), tour(pendule=(60000, 100, 5000)))
        self.assertEqual(p.lire(), (COUP, struct.pack("<Bi", 1, 0)))
        p.envoyer(refus(2, 400, 1, 3), tour(essai=2), refus(1, -1, 2, 3), tour(essai=3))
        self.assertEqual(p.lire(), (COUP, struct.pack("<Bi", 1, 0)))
        self.assertEqual(p.lire(), (COUP, struct.pack("<Bi", 1, 0)))
        # Another game with the same process after FIN, then the referee closes: status 0.
        apres = vaskor.jouer_coup(DEPART, LEGAUX[0])
        p.envoyer(FIN_NULLE, tour(apres))
        self.assertEqual(p.lire(), (COUP, struct.pack("<Bi", 1, 0)))
        p.envoyer(FIN_NULLE)
        statut, sortie, erreur = p.finir()
        self.assertEqual(statut, 0, erreur)
        ligne = ("choisir : %d coups, Pendule(reste_ms=%d, increment_ms=%d, par_coup_ms=%d), "
                 "arguments []\n")
        self.assertEqual(sortie, ligne % (292, 60000, 100, 5000) + 2 * (ligne % (292, -1, 0, -1))
                         + ligne % (len(vaskor.coups_legaux(apres)), -1, 0, -1))
        self.assertEqual(erreur,
                         "Coup refusé (essai 1 sur 3) : l'indice 400 n'est pas dans la liste "
                         "(0 à 291).\n"
                         "Coup refusé (essai 2 sur 3) : aucun coup choisi.\n")

    def test_reponses(self):
        cas = [  # the player's answer -> (recorded, index) sent
            ("aucun", (0, -1)), ("negatif", (1, -1)), ("grand", (1, 2**31 - 1)),
            ("petit", (1, -(2**31))), ("coup", (1, 5)), ("paire", (1, 7)),
        ]
        for mode, (choisi, indice) in cas:
            with self.subTest(mode=mode):
                p = Partie("--", mode)
                p.lire()
                p.envoyer(bienvenue(), tour())
                self.assertEqual(p.lire(), (COUP, struct.pack("<Bi", choisi, indice)))
                p.envoyer(FIN_NULLE)
                statut, _, erreur = p.finir()
                self.assertEqual((statut, erreur), (0, ""))

    def test_fautes_de_l_arbitre(self):
        position_haute = DEPART._replace(colonnes=(vaskor.Colonne(6, 1),) + DEPART.colonnes[1:])
        echange = [LEGAUX[1], LEGAUX[0]] + LEGAUX[2:]
        traine = bytearray(liste(LEGAUX))
        traine[-1] = 1
        cas = [  # frames the referee sends -> the host's message
            ([FIN_NULLE], "la partie a pris fin avant l'accueil du joueur"),
            ([trame(BIENVENUE, b"\x02\x00")], "taille de trame invalide : BIENVENUE"),
            ([tour()], "type de trame inattendu : TOUR"),
            ([bienvenue(version=1)], "version du protocole différente"),
            ([bienvenue()], "connexion à l'arbitre perdue : connexion fermée"),
            ([bienvenue(), tour()[:-1]], "connexion à l'arbitre perdue : connexion fermée"),
            ([bienvenue(), trame(TOUR, tour()[5:-1])], "taille de trame invalide : TOUR"),
            ([bienvenue(), tour(octets_liste=liste(echange))],
             "la liste reçue n'est pas celle des coups légaux de la position"),
            ([bienvenue(), tour(octets_liste=liste(LEGAUX[:-1]))],
             "la liste reçue n'est pas celle des coups légaux de la position"),
            ([bienvenue(), tour(octets_liste=bytes(traine))],
             "la liste reçue n'est pas celle des coups légaux de la position"),
            ([bienvenue(), tour(position_haute, liste([]))], "position invalide : TOUR"),
            ([bienvenue(), tour(octets_liste=liste(LEGAUX, nombre=385))],
             "liste de coups invalide : TOUR"),
            ([bienvenue(), tour(octets_liste=liste([(0, 48)]))], "liste de coups invalide : TOUR"),
            ([bienvenue(), tour(essai=17)], "numéro d'essai invalide : essai 17"),
            ([bienvenue(), tour(pendule=(5, 0, 10))],
             "pendule invalide : reste 5 ms, incrément 0 ms, par coup 10 ms"),
            ([bienvenue(), tour(pendule=(-1, 3, -1))],
             "pendule invalide : reste -1 ms, incrément 3 ms, par coup -1 ms"),
            ([bienvenue(), refus(3, 0, 1, 3)], "refus invalide : motif 3, essai 1 sur 3"),
            ([bienvenue(), refus(2, 0, 4, 3)], "refus invalide : motif 2, essai 4 sur 3"),
            ([bienvenue(), trame(REFUS, bytes(6))], "taille de trame invalide : REFUS"),
            ([bienvenue(), trame(FIN, bytes(5))], "taille de trame invalide : FIN"),
            ([bienvenue(), trame(9, b"")], "trame inattendue de l'arbitre : inconnu"),
            ([bienvenue(), trame(COUP, bytes(5))], "trame inattendue de l'arbitre : COUP"),
            ([bienvenue(), struct.pack("<IB", 0, TOUR)],
             "connexion à l'arbitre perdue : trame de longueur invalide"),
            ([bienvenue(), struct.pack("<IB", 884, TOUR)],
             "connexion à l'arbitre perdue : trame de longueur invalide"),
        ]
        # A connection closed before the greeting: the game ended without this player, which
        # leaves quietly.
        p = Partie()
        p.lire()
        p.sock.shutdown(socket.SHUT_WR)
        self.assertIsNone(p.lire())
        self.assertEqual(p.finir(), (0, "", ""))
        for trames, message in cas:
            with self.subTest(message=message):
                p = Partie()
                p.lire()
                p.envoyer(*trames)
                p.sock.shutdown(socket.SHUT_WR)  # a connection closed after these frames
                # The kit leaves before choisir sees anything, and sends nothing more.
                self.assertIsNone(p.lire())
                self.assertEqual(p.finir(), (1, "", "hôte : %s\n" % message))

    def test_fautes_du_joueur(self):
        cas = [  # the player's answer -> what stderr holds
            ("texte", "hôte : choisir doit répondre un indice dans la liste des coups, un coup "
                      "de la liste ou None : réponse 'abc'\n"),
            ("booleen", "hôte : choisir doit répondre un indice dans la liste des coups, un coup "
                        "de la liste ou None : réponse True\n"),
            ("hors_liste", "hôte : choisir a répondu un coup qui n'est pas dans la liste des "
                           "coups légaux : (0, 47)\n"),
        ]
        for mode, attendu in cas:
            with self.subTest(mode=mode):
                p = Partie("--", mode)
                p.lire()
                p.envoyer(bienvenue(), tour())
                self.assertIsNone(p.lire())
                statut, sortie, erreur = p.finir()
                self.assertEqual((statut, erreur), (1, attendu))
                # What the player printed before its fault reaches the log first.
                self.assertTrue(sortie.startswith("choisir : 292 coups"), sortie)

    def test_exception_du_joueur(self):
        p = Partie("--", "exception")
        p.lire()
        p.envoyer(bienvenue(), tour())
        self.assertIsNone(p.lire())
        statut, _, erreur = p.finir()
        self.assertEqual(statut, 1)
        self.assertIn("Traceback", erreur)
        self.assertTrue(erreur.endswith("ValueError: panne du joueur\n"), erreur)

    def test_erreur_de_syntaxe(self):
        dossier = os.environ.get("TMPDIR", "/tmp")
        chemin = os.path.join(dossier, "vaskor_syntaxe_%d.py" % os.getpid())
        with open(chemin, "w") as f:
            f.write("import vaskor\ndef choisir(position, coups, pendule)\n    return 0\n")
        try:
            p = Partie(script=chemin)
            self.assertIsNone(p.lire())
            statut, _, erreur = p.finir()
        finally:
            os.unlink(chemin)
        self.assertEqual(statut, 1)
        self.assertIn("SyntaxError", erreur)


class LigneDeCommande(unittest.TestCase):
    def test_arguments_du_joueur(self):
        cas = [  # options, environment -> the player's arguments
            (["--arbitre-fd", "FD", "--", "--jeton", "x"], {}, ["--jeton", "x"]),
            (["a", "--b"], {"VASKOR_ARBITRE_FD": "FD"}, ["a", "--b"]),
        ]
        for options, env, attendu in cas:
            with self.subTest(options=options):
                p = Partie(options=options, env=env)
                p.lire()
                p.envoyer(bienvenue(), tour(), FIN_NULLE)
                p.lire()
                statut, sortie, erreur = p.finir()
                self.assertEqual((statut, erreur), (0, ""))
                self.assertTrue(sortie.endswith("arguments %s\n" % attendu), sortie)

    def test_usage_et_descripteur(self):
        cas = [  # options -> status, start of stderr
            ([], 2, "%s est un joueur : c'est l'arbitre qui le lance.\n" % JOUEUR),
            (["--arbitre-fd", "3", "--connecter", "localhost:9"], 2, JOUEUR + " est un joueur"),
            (["--arbitre-fd", "3", "--jeton", "x"], 2, JOUEUR + " est un joueur"),
            (["--jeton", "x"], 2, JOUEUR + " est un joueur"),
            (["--arbitre-fd", "99"], 1, "hôte : descripteur de l'arbitre invalide : 99\n"),
            (["--arbitre-fd", "0"], 1, "hôte : descripteur de l'arbitre invalide : 0\n"),
            (["--connecter", "localhost:0"], 1, "hôte : adresse invalide (attendu : HOTE:PORT, "
                                                "où PORT va de 1 à 65535) : localhost:0\n"),
        ]
        environnement = dict(os.environ)
        environnement.pop("VASKOR_ARBITRE_FD", None)
        for options, statut, debut in cas:
            with self.subTest(options=options):
                r = subprocess.run([sys.executable, JOUEUR] + options, env=environnement,
                                   stdin=subprocess.DEVNULL, capture_output=True, timeout=DELAI)
                self.assertEqual(r.returncode, statut)
                self.assertTrue(r.stderr.decode().startswith(debut), r.stderr.decode())

    def test_reseau(self):
        ecoute = socket.socket()
        ecoute.bind(("127.0.0.1", 0))
        ecoute.listen(1)
        ecoute.settimeout(DELAI)
        adresse = "127.0.0.1:%d" % ecoute.getsockname()[1]
        environnement = dict(os.environ, VASKOR_JETON="secret")
        environnement.pop("VASKOR_ARBITRE_FD", None)
        processus = subprocess.Popen([sys.executable, JOUEUR, "--connecter", adresse],
                                     env=environnement, stdin=subprocess.DEVNULL,
                                     stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        try:
            connexion, _ = ecoute.accept()
            connexion.settimeout(DELAI)
            self.assertEqual(lire(connexion), bonjour_attendu(b"joueur_essai.py", b"secret"))
            connexion.close()  # a referee that turns the seat away closes without a word
            _, erreur = processus.communicate(timeout=DELAI)
        finally:
            ecoute.close()
            if processus.poll() is None:
                processus.kill()
                processus.communicate()
        self.assertEqual(processus.returncode, 1)
        self.assertEqual(erreur.decode(), "hôte : l'arbitre a refusé la connexion (nom ou jeton "
                                          "inattendu, ou place déjà prise)\n")


if __name__ == "__main__":
    unittest.main()
