// The JavaScript kit for Vaskor players (Node 18 or later, standard library only).
//
//   const vaskor = require('vaskor');
//   vaskor.jouer((position, coups, pendule) => 0);
//
// The kit speaks the frame protocol with the referee (protocole.h in the project's tree gives its
// every byte) and hands each turn to the author's function: the position as a frozen plain object,
// the legal moves in the referee's order, and the mover's clock. It answers with the index the
// function returns. Every frame the referee sends is checked as the C host checks it; a fault
// ends the program with "hôte : ..." on standard error before the function sees anything of it.
//
// The rules come with it, giving exactly the rules library's answers (same legal moves in the same
// order, same position after a move, same score), for authors who search: getVoisins, estValide,
// jouerCoup, getCoupsLegaux, evaluerScore, vainqueur. Cells and moves are shared frozen records
// and positions frozen objects: a move costs one copy of an array of 48 references.
'use strict';

const fs = require('fs');
const net = require('net');
const path = require('path');
const util = require('util');

// ---------------------------------------------------------------------------------------------
// The rules

/** Colour values: the top piece of a stack, or the colour to move. */
const VIDE = 0;
const JAUNE = 1;
const ROUGE = 2;
/** Cells of the board, numbered 0 to 47. */
const NB_COLONNES = 48;
/** The highest stack: a move is allowed when the two heights add up to at most this. */
const HAUTEUR_MAX = 5;
/** The most neighbours a cell has, and the capacity of a move list. */
const MAX_VOISINS = 8;
const MAX_COUPS = 384;

// The standard board: a 9x9 grid whose rows hold these playable columns, as [first, last] ranges
// (row 4 has a hole in its middle). Cells are numbered row by row, left to right.
const PLAGES = [
    [[2, 3]],
    [[1, 4]],
    [[1, 6]],
    [[1, 8]],
    [
        [0, 3],
        [5, 8],
    ],
    [[0, 7]],
    [[2, 7]],
    [[4, 7]],
    [[5, 6]],
];
const COTE = PLAGES.length;

// Cell number -> [row, column] of the grid, and grid place -> cell number (-1: no cell).
const CASES = [];
const GRILLE = Array.from({ length: COTE }, () => new Array(COTE).fill(-1));
PLAGES.forEach((plages, ligne) => {
    for (const [debut, fin] of plages)
        for (let colonne = debut; colonne <= fin; ++colonne) {
            GRILLE[ligne][colonne] = CASES.length;
            CASES.push([ligne, colonne]);
        }
});

function celluleEn(ligne, colonne) {
    if (ligne < 0 || ligne >= COTE || colonne < 0 || colonne >= COTE) return -1;
    return GRILLE[ligne][colonne];
}

/** TOPOLOGIE[c]: the neighbours of cell c (the eight surrounding grid places that hold a cell),
 *  ascending: a frozen array. */
const TOPOLOGIE = Object.freeze(
    CASES.map(([ligne, colonne]) => {
        const voisins = [];
        // Rows scanned top to bottom, left to right: already ascending.
        for (let dl = -1; dl <= 1; ++dl)
            for (let dc = -1; dc <= 1; ++dc) {
                const n = celluleEn(ligne + dl, colonne + dc);
                if ((dl !== 0 || dc !== 0) && n >= 0) voisins.push(n);
            }
        return Object.freeze(voisins);
    }),
);

// The same table, flat, for the move generator: cell c's neighbours are VOISINES[DEBUT[c]] to
// VOISINES[DEBUT[c + 1] - 1], and COUPS[k] is the move from c to VOISINES[k], made once and shared
// by every list. EST_VOISIN[o * 48 + d] says whether d neighbours o.
const DEBUT = new Int32Array(NB_COLONNES + 1);
const VOISINES = [];
const COUPS = [];
const EST_VOISIN = new Uint8Array(NB_COLONNES * NB_COLONNES);
TOPOLOGIE.forEach((voisins, o) => {
    for (const d of voisins) {
        VOISINES.push(d);
        COUPS.push(Object.freeze({ origine: o, destination: d }));
        EST_VOISIN[o * NB_COLONNES + d] = 1;
    }
    DEBUT[o + 1] = VOISINES.length;
});

// Every cell's record of heights 0 to 5 and colours VIDE to ROUGE, made once and shared.
const COLONNES = [];
for (let hauteur = 0; hauteur <= HAUTEUR_MAX; ++hauteur)
    for (let sommet = VIDE; sommet <= ROUGE; ++sommet)
        COLONNES.push(Object.freeze({ hauteur, sommet }));

function colonne(hauteur, sommet) {
    if (hauteur >= 0 && hauteur <= HAUTEUR_MAX && sommet >= VIDE && sommet <= ROUGE)
        return COLONNES[hauteur * 3 + sommet];
    return Object.freeze({ hauteur, sommet });
}
const COLONNE_VIDE = colonne(0, VIDE);

/** getVoisins(cellule): the neighbours of a cell, ascending (a frozen array; none for a number
 *  that is not a cell). */
function getVoisins(cellule) {
    return estCellule(cellule) ? TOPOLOGIE[cellule] : Object.freeze([]);
}

function estCellule(n) {
    return Number.isInteger(n) && n >= 0 && n < NB_COLONNES;
}

/** POSITION_INITIALE: every cell holds one piece, yellow where row + column is even; yellow
 *  moves first. */
const POSITION_INITIALE = Object.freeze({
    tour: JAUNE,
    colonnes: Object.freeze(CASES.map(([l, c]) => colonne(1, (l + c) % 2 === 0 ? JAUNE : ROUGE))),
});

/** estValide(position, origine, destination): whether the move is allowed: both cells exist and
 *  hold a stack, their heights add up to at most 5, and they are neighbours. Colours and the
 *  colour to move do not matter. */
function estValide(position, origine, destination) {
    if (!estCellule(origine) || !estCellule(destination)) return false;
    const ho = position.colonnes[origine].hauteur;
    const hd = position.colonnes[destination].hauteur;
    if (ho === 0 || hd === 0 || ho + hd > HAUTEUR_MAX) return false;
    return EST_VOISIN[origine * NB_COLONNES + destination] === 1;
}

/** jouerCoup(position, coup) or jouerCoup(position, origine, destination): the position after the
 *  move, a new frozen object (the given one is never changed). The origin's stack goes on the
 *  destination's, whose top then shows the origin's colour; the colour to move becomes ROUGE after
 *  JAUNE and JAUNE after anything else. A refused move answers the given position itself, its
 *  colour to move included. Nothing is printed. */
function jouerCoup(position, coupOuOrigine, destination) {
    let origine = coupOuOrigine;
    if (destination === undefined && coupOuOrigine !== null && typeof coupOuOrigine === 'object') {
        origine = coupOuOrigine.origine;
        destination = coupOuOrigine.destination;
    }
    if (!estValide(position, origine, destination)) return position;
    const colonnes = Array.prototype.slice.call(position.colonnes);
    const o = colonnes[origine];
    colonnes[destination] = colonne(colonnes[destination].hauteur + o.hauteur, o.sommet);
    colonnes[origine] = COLONNE_VIDE;
    // The array is left unfrozen: reading a frozen array's elements costs Node twice as much,
    // and a search reads little else.
    return Object.freeze({ tour: position.tour === JAUNE ? ROUGE : JAUNE, colonnes });
}

/** getCoupsLegaux(position): every legal move, ordered by origin and, within an origin, by the
 *  destination's place in TOPOLOGIE; stacks of both colours, whatever the colour to move. A new
 *  array (the author may sort it) of shared frozen moves {origine, destination}. */
function getCoupsLegaux(position) {
    const c = position.colonnes;
    const coups = new Array(COUPS.length); // sized once: cheaper than growing it
    let n = 0;
    for (let o = 0; o < NB_COLONNES; ++o) {
        const h = c[o].hauteur;
        if (h === 0) continue;
        for (let k = DEBUT[o], fin = DEBUT[o + 1]; k < fin; ++k) {
            const hd = c[VOISINES[k]].hauteur;
            if (hd !== 0 && h + hd <= HAUTEUR_MAX) coups[n++] = COUPS[k];
        }
    }
    coups.length = n;
    return coups;
}

/** evaluerScore(position): {nbJaunes, nbJaunes5, nbRouges, nbRouges5}, the stacks of each colour
 *  and those of height 5 among them. A stack whose top is not JAUNE counts as red. */
function evaluerScore(position) {
    let nbJaunes = 0;
    let nbJaunes5 = 0;
    let nbRouges = 0;
    let nbRouges5 = 0;
    for (const { hauteur, sommet } of position.colonnes) {
        if (hauteur === 0) continue;
        const cinq = hauteur === HAUTEUR_MAX ? 1 : 0;
        if (sommet === JAUNE) {
            nbJaunes++;
            nbJaunes5 += cinq;
        } else {
            nbRouges++;
            nbRouges5 += cinq;
        }
    }
    return { nbJaunes, nbJaunes5, nbRouges, nbRouges5 };
}

/** vainqueur(position): who wins when the game ends on this position: JAUNE or ROUGE for the
 *  colour with more stacks, then with more stacks of 5; VIDE for a draw. */
function vainqueur(position) {
    const s = evaluerScore(position);
    if (s.nbJaunes !== s.nbRouges) return s.nbJaunes > s.nbRouges ? JAUNE : ROUGE;
    if (s.nbJaunes5 !== s.nbRouges5) return s.nbJaunes5 > s.nbRouges5 ? JAUNE : ROUGE;
    return VIDE;
}

/** adversaire(couleur): ROUGE for JAUNE, JAUNE for ROUGE, VIDE for anything else. */
function adversaire(couleur) {
    return couleur === JAUNE ? ROUGE : couleur === ROUGE ? JAUNE : VIDE;
}

// ---------------------------------------------------------------------------------------------
// The frames

const VERSION = 2;
const PENDULE_MAX_MS = 1000000000;
const ESSAIS_MAX = 16;
const TAILLE_TEXTE_MAX = 64;
const TAILLE_BIENVENUE = 3;
const TAILLE_POSITION = 97;
const TAILLE_LISTE = 772;
const TAILLE_TOUR = TAILLE_POSITION + TAILLE_LISTE + 1 + 3 * 4;
const TAILLE_REFUS = 7;
const TAILLE_FIN = 6;
const TAILLE_MAX = TAILLE_TOUR;
const DELAI_ACCUEIL_MS = 30000;

const BONJOUR = 1;
const BIENVENUE = 2;
const TOUR = 3;
const COUP = 4;
const REFUS = 5;
const FIN = 6;
const NOMS_DE_TYPES = ['inconnu', 'BONJOUR', 'BIENVENUE', 'TOUR', 'COUP', 'REFUS', 'FIN'];
const AUCUN_COUP = 1;
const INDICE_HORS_LISTE = 2;

function nomType(type) {
    return NOMS_DE_TYPES[type] || 'inconnu';
}

// How a read ended when it brought no frame, in the C host's words.
const LECTURES = {
    FERMEE: 'connexion fermée',
    ERREUR: 'erreur de connexion',
    TROP_LONGUE: 'trame de longueur invalide',
    DELAI: 'temps dépassé',
};

function trame(type, donnees) {
    const t = Buffer.alloc(5 + donnees.length);
    t.writeUInt32LE(donnees.length + 1, 0);
    t[4] = type;
    donnees.copy(t, 5);
    return t;
}

// A text of at most 64 bytes, cut at a character's boundary.
function texteCourt(texte) {
    let octets = Buffer.from(texte, 'utf8');
    if (octets.length <= TAILLE_TEXTE_MAX) return octets;
    let n = TAILLE_TEXTE_MAX;
    while (n > 0 && (octets[n] & 0xc0) === 0x80) --n;
    octets = octets.subarray(0, n);
    return octets;
}

function bonjour(nom, jeton) {
    const n = texteCourt(nom);
    const j = texteCourt(jeton);
    const d = Buffer.alloc(8 + n.length + j.length);
    d.write('VSKR', 0, 'latin1');
    d.writeUInt16LE(VERSION, 4);
    d[6] = n.length;
    n.copy(d, 7);
    d[7 + n.length] = j.length;
    j.copy(d, 8 + n.length);
    return trame(BONJOUR, d);
}

function coup(choisi, indice) {
    const d = Buffer.alloc(5);
    d[0] = choisi;
    d.writeInt32LE(indice, 1);
    return trame(COUP, d);
}

function lirePosition(d) {
    const colonnes = new Array(NB_COLONNES);
    for (let i = 0; i < NB_COLONNES; ++i) colonnes[i] = colonne(d[1 + 2 * i], d[2 + 2 * i]);
    return Object.freeze({ tour: d[0], colonnes: Object.freeze(colonnes) });
}

function positionValide(p) {
    if (p.tour !== JAUNE && p.tour !== ROUGE) return false;
    return p.colonnes.every(
        (c) =>
            c.hauteur <= HAUTEUR_MAX &&
            c.sommet <= ROUGE &&
            (c.hauteur === 0) === (c.sommet === VIDE),
    );
}

function penduleValide(p) {
    const borne = (ms) => ms >= 0 && ms <= PENDULE_MAX_MS;
    if (p.resteMs === -1) return p.incrementMs === 0 && (p.parCoupMs === -1 || borne(p.parCoupMs));
    return (
        borne(p.resteMs) && borne(p.incrementMs) && borne(p.parCoupMs) && p.parCoupMs <= p.resteMs
    );
}

// A TOUR frame, checked as the C host checks it: its size, every field in range, and the list
// byte for byte the position's legal moves (the unused entries all zero). Answers the turn, or
// throws the fault.
function lireTour(t) {
    if (t.donnees.length !== TAILLE_TOUR) throw new Faute('taille de trame invalide', 'TOUR');
    const d = t.donnees;
    const position = lirePosition(d);
    const nombre = d.readInt32LE(TAILLE_POSITION);
    const essai = d[TAILLE_POSITION + TAILLE_LISTE];
    const o = TAILLE_POSITION + TAILLE_LISTE + 1;
    const pendule = Object.freeze({
        resteMs: d.readInt32LE(o),
        incrementMs: d.readInt32LE(o + 4),
        parCoupMs: d.readInt32LE(o + 8),
    });
    const cases = d.subarray(TAILLE_POSITION + 4, TAILLE_POSITION + TAILLE_LISTE);
    if (!positionValide(position)) throw new Faute('position invalide', 'TOUR');
    const horsPlateau = (c) => c >= NB_COLONNES;
    if (nombre < 0 || nombre > MAX_COUPS || cases.subarray(0, 2 * nombre).some(horsPlateau))
        throw new Faute('liste de coups invalide', 'TOUR');
    if (essai < 1 || essai > ESSAIS_MAX)
        throw new Faute("numéro d'essai invalide", `essai ${essai}`);
    if (!penduleValide(pendule)) {
        const { resteMs, incrementMs, parCoupMs } = pendule;
        throw new Faute(
            'pendule invalide',
            `reste ${resteMs} ms, incrément ${incrementMs} ms, par coup ${parCoupMs} ms`,
        );
    }
    // Players rely on the list being the position's legal moves in the library's order.
    const coups = getCoupsLegaux(position);
    const pareille =
        nombre === coups.length &&
        coups.every((c, k) => cases[2 * k] === c.origine && cases[2 * k + 1] === c.destination) &&
        cases.subarray(2 * nombre).every((c) => c === 0);
    if (!pareille)
        throw new Faute("la liste reçue n'est pas celle des coups légaux de la position");
    return { position, coups: Object.freeze(coups), pendule };
}

function lireRefus(t) {
    if (t.donnees.length !== TAILLE_REFUS) throw new Faute('taille de trame invalide', 'REFUS');
    const d = t.donnees;
    const r = { raison: d[0], indice: d.readInt32LE(1), essai: d[5], essaisPermis: d[6] };
    const valide =
        (r.raison === AUCUN_COUP || r.raison === INDICE_HORS_LISTE) &&
        r.essaisPermis >= 1 &&
        r.essaisPermis <= ESSAIS_MAX &&
        r.essai >= 1 &&
        r.essai <= r.essaisPermis;
    if (!valide)
        throw new Faute(
            'refus invalide',
            `motif ${r.raison}, essai ${r.essai} sur ${r.essaisPermis}`,
        );
    return r;
}

// What the C host prints when the referee refuses an answer.
function direRefus(r, nombre) {
    let texte = `Coup refusé (essai ${r.essai} sur ${r.essaisPermis}) : `;
    if (r.raison === AUCUN_COUP) texte += 'aucun coup choisi.\n';
    else if (nombre > 0)
        texte += `l'indice ${r.indice} n'est pas dans la liste (0 à ${nombre - 1}).\n`;
    else texte += `l'indice ${r.indice} n'est pas dans la liste.\n`;
    process.stderr.write(texte);
}

// A fault that ends the program: "hôte : message[ : detail]" on standard error, exit 1.
class Faute extends Error {
    constructor(message, detail) {
        super(detail === undefined ? message : `${message} : ${detail}`);
    }
}

// Frames read from a stream as they come, a partial one kept until its rest arrives. lire(delaiMs)
// answers the next frame {type, donnees}, or {lecture} naming why none came (see LECTURES).
function lecteurDeTrames(socket) {
    let tampon = Buffer.alloc(0);
    let fin = null;
    let livrer = null;
    const essayer = () => {
        if (!livrer) return;
        if (tampon.length >= 5) {
            const longueur = tampon.readUInt32LE(0);
            if (longueur === 0 || longueur - 1 > TAILLE_MAX)
                return livrer({ lecture: 'TROP_LONGUE' });
            if (tampon.length >= 4 + longueur) {
                const t = { type: tampon[4], donnees: tampon.subarray(5, 4 + longueur) };
                tampon = tampon.subarray(4 + longueur);
                return livrer(t);
            }
        }
        if (fin) livrer({ lecture: fin });
    };
    socket.on('data', (d) => {
        tampon = tampon.length ? Buffer.concat([tampon, d]) : d;
        essayer();
    });
    const finir = (comment) => {
        fin = fin || comment;
        essayer();
    };
    socket.on('end', () => finir('FERMEE'));
    socket.on('close', () => finir('FERMEE'));
    socket.on('error', (e) =>
        finir(e.code === 'ECONNRESET' || e.code === 'EPIPE' ? 'FERMEE' : 'ERREUR'),
    );
    return (delaiMs) =>
        new Promise((resolve) => {
            const minuterie =
                delaiMs >= 0 ? setTimeout(() => livrer({ lecture: 'DELAI' }), delaiMs) : null;
            livrer = (resultat) => {
                if (minuterie) clearTimeout(minuterie);
                livrer = null;
                resolve(resultat);
            };
            essayer();
        });
}

function ecrire(socket, octets) {
    return new Promise((resolve) => {
        if (socket.destroyed || !socket.writable) return resolve(false);
        socket.write(octets, (erreur) => resolve(!erreur));
    });
}

// Waits until what the player wrote on a stream has gone out (a no-op where Node writes at once).
function vider(flux) {
    if (!flux.writableLength) return Promise.resolve();
    return new Promise((resolve) => flux.write('', () => resolve()));
}

// The answer of choisir as the index sent in COUP: an integer (clamped to 32 bits), one of the
// given moves, or null/undefined for none.
function indiceDeLaReponse(reponse, coups) {
    if (reponse === null || reponse === undefined) return { choisi: 0, indice: -1 };
    const borner = (n) => Number(n < -2147483648 ? -2147483648 : n > 2147483647 ? 2147483647 : n);
    if ((typeof reponse === 'number' && Number.isInteger(reponse)) || typeof reponse === 'bigint')
        return { choisi: 1, indice: borner(reponse) };
    if (typeof reponse === 'object') {
        const pareil = (c) =>
            c.origine === reponse.origine && c.destination === reponse.destination;
        const k = coups.indexOf(reponse) >= 0 ? coups.indexOf(reponse) : coups.findIndex(pareil);
        if (k >= 0) return { choisi: 1, indice: k };
    }
    const texte = util.inspect(reponse, { breakLength: Infinity });
    throw new Faute(
        'réponse de choisir invalide',
        `${texte} (attendu : un indice de la liste, un de ses coups, ou null)`,
    );
}

// Greets the referee, then serves each turn until the referee closes after a game's end.
// Answers the exit status; throws a Faute on any fault of the referee's frames.
async function servir(socket, nom, jeton, local, choisir) {
    const lire = lecteurDeTrames(socket);
    if (!(await ecrire(socket, bonjour(nom, jeton)))) throw new Faute("l'arbitre ne répond pas");
    // A game that ended before this player was greeted is not this player's: the referee that
    // started it closes without a word, having said why, and the player leaves as quietly as
    // after a game. Over the network, a close there is a seat refused; a FIN there says the game
    // ended.
    const SANS_ACCUEIL = "la partie a pris fin avant l'accueil du joueur";
    let t = await lire(DELAI_ACCUEIL_MS);
    if (t.lecture === 'FERMEE' && local) return 0;
    if (t.lecture === 'FERMEE')
        throw new Faute(
            "l'arbitre a refusé la connexion (nom ou jeton inattendu, ou place déjà prise)",
        );
    if (t.lecture) throw new Faute("pas d'accueil de l'arbitre", LECTURES[t.lecture]);
    if (t.type === FIN) throw new Faute(SANS_ACCUEIL);
    if (t.type !== BIENVENUE) throw new Faute('type de trame inattendu', nomType(t.type));
    if (t.donnees.length !== TAILLE_BIENVENUE)
        throw new Faute('taille de trame invalide', nomType(t.type));
    if (t.donnees.readUInt16LE(0) !== VERSION) throw new Faute('version du protocole différente');

    let nombre = 0; // moves of the last list, for the refusals' message
    let fini = false; // after a game's end the referee starts another one or closes
    for (;;) {
        t = await lire(-1);
        if (fini && t.lecture === 'FERMEE') return 0;
        if (t.lecture) throw new Faute("connexion à l'arbitre perdue", LECTURES[t.lecture]);
        if (t.type === TOUR) {
            const tour = lireTour(t);
            nombre = tour.coups.length;
            fini = false;
            const { choisi, indice } = indiceDeLaReponse(
                await choisir(tour.position, tour.coups, tour.pendule),
                tour.coups,
            );
            await Promise.all([vider(process.stdout), vider(process.stderr)]);
            if (!(await ecrire(socket, coup(choisi, indice))))
                throw new Faute("l'arbitre ne répond pas");
        } else if (t.type === REFUS) {
            direRefus(lireRefus(t), nombre);
        } else if (t.type === FIN) {
            if (t.donnees.length !== TAILLE_FIN) throw new Faute('taille de trame invalide', 'FIN');
            fini = true;
        } else {
            throw new Faute("trame inattendue de l'arbitre", nomType(t.type));
        }
    }
}

// ---------------------------------------------------------------------------------------------
// The program's arguments and the connection

// The host's options first, each with its value, in any order; then an optional "--"; the rest
// is the player's.
function lireOptions(argv) {
    const options = { fd: null, adresse: null, jeton: null };
    let k = 0;
    for (; k + 1 < argv.length; k += 2) {
        if (argv[k] === '--arbitre-fd') options.fd = argv[k + 1];
        else if (argv[k] === '--connecter') options.adresse = argv[k + 1];
        else if (argv[k] === '--jeton') options.jeton = argv[k + 1];
        else break;
    }
    if (k < argv.length && argv[k] === '--') ++k;
    options.arguments = Object.freeze(argv.slice(k));
    return options;
}

const OPTIONS = lireOptions(process.argv.slice(2));

function programme() {
    return process.argv[1] || 'joueur.js';
}

function usage() {
    const p = programme();
    process.stderr.write(
        `${path.basename(p)} est un joueur : c'est l'arbitre qui le lance.\n` +
            `Pour une partie : arbitre ${p} ia_glouton\n` +
            `Pour une partie en réseau : node ${p} --connecter HOTE:PORT [--jeton JETON] ` +
            '[ARGUMENTS]\n',
    );
    return 2;
}

// The descriptor of the socket the referee handed over, or -1.
function descripteurArbitre(texte) {
    if (!/^[0-9]{1,10}$/.test(texte) || Number(texte) > 2147483647) return -1;
    try {
        return fs.fstatSync(Number(texte)).isSocket() ? Number(texte) : -1;
    } catch {
        return -1;
    }
}

// HOTE:PORT, the port in digits from 1 to 65535; a numeric IPv6 address goes in brackets.
function lireAdresse(adresse) {
    const i = adresse.lastIndexOf(':');
    if (i <= 0) return null;
    const port = adresse.slice(i + 1);
    if (!/^[0-9]{1,5}$/.test(port) || Number(port) < 1 || Number(port) > 65535) return null;
    let hote = adresse.slice(0, i);
    if (hote.length >= 2 && hote.startsWith('[') && hote.endsWith(']')) hote = hote.slice(1, -1);
    return { hote, port: Number(port) };
}

function connecter({ hote, port }) {
    return new Promise((resolve) => {
        const socket = net.connect({ host: hote, port });
        const rate = () => resolve(null);
        socket.once('error', rate);
        socket.once('connect', () => {
            socket.off('error', rate);
            socket.setNoDelay(true); // one small frame per turn: send it at once
            resolve(socket);
        });
    });
}

// The token is the seat: once read, it is wiped from the process's command line, which every
// user of the machine can list (ps). Node rewrites that line through its title: the same words,
// the token's letters turned into x, fit the line's place exactly.
function cacherJeton() {
    if (OPTIONS.jeton === null) return;
    try {
        const mots = fs.readFileSync('/proc/self/cmdline', 'utf8').split('\0');
        const k = mots.findIndex(
            (m, i) => i > 0 && mots[i - 1] === '--jeton' && m === OPTIONS.jeton,
        );
        if (k < 0) return;
        mots[k] = 'x'.repeat(Buffer.byteLength(OPTIONS.jeton));
        process.title = mots.join(' ').trimEnd();
    } catch {
        // no such line here: nothing to wipe
    }
}

// How to reach the referee: the descriptor it handed over (--arbitre-fd, else the variable
// VASKOR_ARBITRE_FD when no host option is given), or its address (--connecter, the token from
// --jeton or VASKOR_JETON); null: neither, or both.
function connexion() {
    const { fd, adresse, jeton } = OPTIONS;
    const fdVariable = process.env.VASKOR_ARBITRE_FD;
    if (fd !== null && adresse === null && jeton === null) return { fdTexte: fd };
    if (adresse !== null && fd === null)
        return { adresse, jeton: jeton !== null ? jeton : process.env.VASKOR_JETON || '' };
    if (fd === null && adresse === null && jeton === null && fdVariable !== undefined)
        return { fdTexte: fdVariable };
    return null;
}

async function terminer(code) {
    await Promise.all([vider(process.stdout), vider(process.stderr)]);
    process.exit(code);
}

let enJeu = false;

/** jouer(choisir, {nom}): plays every turn the referee sends with choisir(position, coups,
 *  pendule), until the referee closes; then the program ends (exit 0; 1 after a fault, 2 when
 *  started without a referee).
 *  - position: {tour, colonnes: [{hauteur, sommet} x 48]}, frozen;
 *  - coups: the legal moves {origine, destination} in the referee's order, frozen;
 *  - pendule: the mover's clock in milliseconds, {resteMs, incrementMs, parCoupMs}; resteMs -1
 *    when the game has no clock, parCoupMs -1 when the move has no limit.
 *  choisir answers (or returns a Promise of) an index into coups, one of the moves of coups, or
 *  null/undefined for no move this turn. An exception in choisir, or anything else answered,
 *  ends the program with its message on standard error. nom: the name sent to the referee
 *  (default: the script's file name). */
async function jouer(choisir, { nom } = {}) {
    if (typeof choisir !== 'function')
        throw new TypeError('vaskor.jouer attend une fonction choisir');
    if (enJeu) throw new Error('vaskor.jouer est déjà appelé');
    enJeu = true;
    const ou = connexion();
    if (!ou) return terminer(usage());
    const nomEnvoye = nom !== undefined ? String(nom) : path.basename(programme());
    let socket;
    try {
        if (ou.fdTexte !== undefined) {
            const n = descripteurArbitre(ou.fdTexte);
            if (n < 0) throw new Faute("descripteur de l'arbitre invalide", ou.fdTexte);
            socket = new net.Socket({ fd: n, readable: true, writable: true });
            return terminer(await servir(socket, nomEnvoye, '', true, choisir));
        }
        cacherJeton();
        const cible = lireAdresse(ou.adresse);
        if (!cible)
            throw new Faute(
                'adresse invalide (attendu : HOTE:PORT, où PORT va de 1 à 65535)',
                ou.adresse,
            );
        socket = await connecter(cible);
        if (!socket) throw new Faute("connexion impossible à l'arbitre", ou.adresse);
        return terminer(await servir(socket, nomEnvoye, ou.jeton, false, choisir));
    } catch (e) {
        if (e instanceof Faute) process.stderr.write(`hôte : ${e.message}\n`);
        else process.stderr.write(`${e instanceof Error && e.stack ? e.stack : util.inspect(e)}\n`);
        if (socket) socket.destroy();
        return terminer(1);
    }
}

module.exports = Object.freeze({
    VIDE,
    JAUNE,
    ROUGE,
    NB_COLONNES,
    HAUTEUR_MAX,
    MAX_VOISINS,
    MAX_COUPS,
    TOPOLOGIE,
    POSITION_INITIALE,
    getVoisins,
    estValide,
    jouerCoup,
    getCoupsLegaux,
    evaluerScore,
    vainqueur,
    adversaire,
    jouer,
    /** The player's own arguments: the program's, the host's options removed (a frozen array). */
    arguments: OPTIONS.arguments,
});
