// The kit against a referee played by this script: the frames the kit sends, what it prints, and
// how it ends, for whole games and for every fault of the referee's frames or of the player's
// answer. The player is joueur_essai.js, run with its connection on descriptor 3 (a stream socket
// pair, as the referee hands it over) or connecting over TCP. Every case is bounded in time.
'use strict';

const assert = require('assert');
const net = require('net');
const path = require('path');
const { spawn } = require('child_process');
const vaskor = require('vaskor');

const JOUEUR = path.join(__dirname, 'joueur_essai.js');
const DELAI_MS = 30000;

// ---- Frames, as the referee writes them

function trame(type, donnees) {
    const t = Buffer.alloc(5 + donnees.length);
    t.writeUInt32LE(donnees.length + 1, 0);
    t[4] = type;
    Buffer.from(donnees).copy(t, 5);
    return t;
}
const octets = (...champs) =>
    Buffer.concat(champs.map((c) => (Buffer.isBuffer(c) ? c : Buffer.from(c))));
const u16 = (n) => Buffer.from([n & 255, n >> 8]);
const i32 = (n) => {
    const b = Buffer.alloc(4);
    b.writeInt32LE(n);
    return b;
};

function bonjour(nom, jeton) {
    const n = Buffer.from(nom);
    const j = Buffer.from(jeton);
    return trame(1, octets('VSKR', u16(2), [n.length], n, [j.length], j));
}
const bienvenue = (couleur = 1, version = 2) => trame(2, octets(u16(version), [couleur]));
const coup = (choisi, indice) => trame(4, octets([choisi], i32(indice)));
const refus = (raison, indice, essai, permis) =>
    trame(5, octets([raison], i32(indice), [essai, permis]));
const fin = () => trame(6, [1, 0, 24, 0, 23, 0]);

const { tour: TRAIT, colonnes: COLONNES } = vaskor.POSITION_INITIALE;
const DEPART = octets([TRAIT], COLONNES.flatMap((c) => [c.hauteur, c.sommet]));
function liste(coups) {
    const l = Buffer.alloc(772);
    l.writeInt32LE(coups.length);
    coups.forEach(([o, d], k) => ((l[4 + 2 * k] = o), (l[5 + 2 * k] = d)));
    return l;
}
const LEGAUX = vaskor
    .getCoupsLegaux(vaskor.POSITION_INITIALE)
    .map((c) => [c.origine, c.destination]);

// A turn on the start position; change() may alter its payload before it is framed.
function tour({ essai = 1, pendule = [-1, 0, -1], coups = LEGAUX, change = () => {} } = {}) {
    const d = octets(DEPART, liste(coups), [essai], ...pendule.map(i32));
    change(d);
    return trame(3, d);
}

// ---- Running a case

// The frames read from a stream, one by one; null once it has closed.
function lecteur(flux) {
    let tampon = Buffer.alloc(0);
    let ferme = false;
    let attente = null;
    const essayer = () => {
        if (!attente) return;
        const n = tampon.length >= 4 ? 4 + tampon.readUInt32LE(0) : Infinity;
        if (tampon.length >= n) {
            const t = tampon.subarray(0, n);
            tampon = tampon.subarray(n);
            attente(t);
        } else if (ferme) attente(null);
    };
    flux.on('data', (d) => ((tampon = Buffer.concat([tampon, d])), essayer()));
    flux.on('close', () => ((ferme = true), essayer()));
    flux.on('error', () => {});
    return () =>
        new Promise((resolve) => {
            attente = (t) => ((attente = null), resolve(t));
            essayer();
        });
}

const attendre = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// A case: the player's arguments and environment, then the referee's steps: a frame to send
// (a Buffer, or an array of pieces sent apart), a frame expected (attendre), or closing (fermer).
// TCP: the player connects to this script instead of inheriting descriptor 3.
async function jouerCas(cas) {
    let serveur = null;
    let canal;
    let arguments_ = cas.arguments;
    if (cas.tcp) {
        serveur = net.createServer();
        await new Promise((resolve) => serveur.listen(0, '127.0.0.1', resolve));
        arguments_ = arguments_.map((a) => a.replace('PORT', serveur.address().port));
    }
    const env = { ...process.env };
    delete env.VASKOR_ARBITRE_FD;
    delete env.VASKOR_JETON;
    Object.assign(env, cas.env);
    const enfant = spawn(process.execPath, [JOUEUR, ...arguments_], {
        stdio: ['ignore', 'pipe', 'pipe', cas.tcp ? 'ignore' : 'pipe'],
        env,
    });
    const sorties = { stdout: '', stderr: '' };
    enfant.stdout.on('data', (d) => (sorties.stdout += d));
    enfant.stderr.on('data', (d) => (sorties.stderr += d));
    const fini = new Promise((resolve) => enfant.on('close', (code) => resolve(code)));
    const minuterie = setTimeout(() => enfant.kill('SIGKILL'), DELAI_MS);
    if (cas.tcp) {
        const connexion = new Promise((resolve) => serveur.once('connection', resolve));
        canal = await Promise.race([connexion, fini.then(() => null)]);
        serveur.close();
    } else canal = enfant.stdio[3];
    if (canal) {
        const lire = lecteur(canal);
        for (const etape of cas.etapes || []) {
            if (etape === 'fermer') canal.end();
            else if (Array.isArray(etape))
                for (const morceau of etape) {
                    canal.write(morceau);
                    await attendre(20);
                }
            else if (Buffer.isBuffer(etape)) canal.write(etape);
            else {
                const t = await lire();
                const attendu = etape.attendre && [...etape.attendre];
                assert.deepStrictEqual(t && [...t], attendu, `${cas.nom} : trame reçue`);
            }
        }
    }
    const code = await fini;
    clearTimeout(minuterie);
    assert.strictEqual(code, cas.code, `${cas.nom} : code de sortie\n${sorties.stderr}`);
    if (cas.stderr instanceof RegExp)
        assert.match(sorties.stderr, cas.stderr, `${cas.nom} : erreurs`);
    else assert.strictEqual(sorties.stderr, cas.stderr ?? '', `${cas.nom} : erreurs`);
    assert.strictEqual(sorties.stdout, cas.stdout ?? '', `${cas.nom} : sortie`);
}

// ---- The cases

const ACCUEIL = [{ attendre: bonjour('joueur_essai.js', '') }, bienvenue()];
const ligne = (args, pendule = '-1/0/-1') =>
    `trait 1 : 292 coups, pendule ${pendule}, arguments ${JSON.stringify(args)}\n`;

// One turn answered as the mode says, then the game's end and the referee's close: exit 0.
const reponses = [
    ['indice', coup(1, 2)],
    ['coup', coup(1, 3)],
    ['copie', coup(1, 4)],
    ['aucun', coup(0, -1)],
    ['promesse', coup(1, 1)],
    ['enorme', coup(1, 2147483647)],
].map(([mode, attendu]) => ({
    nom: `réponse ${mode}`,
    arguments: ['--arbitre-fd', '3', mode],
    etapes: [...ACCUEIL, tour(), { attendre: attendu }, fin(), 'fermer'],
    code: 0,
    stdout: ligne([mode]),
}));

// The referee's faults: the kit names them and leaves before the player sees the turn.
const faute = (nom, etapes, message) => ({
    nom,
    arguments: ['--arbitre-fd', '3', 'indice'],
    etapes,
    code: 1,
    stderr: `hôte : ${message}\n`,
});
const SALUT = { attendre: bonjour('joueur_essai.js', '') };
const SANS_ACCUEIL = "la partie a pris fin avant l'accueil du joueur";
const PAS_LA_LISTE = "la liste reçue n'est pas celle des coups légaux de la position";
const DESORDRE = [LEGAUX[1], LEGAUX[0], ...LEGAUX.slice(2)];
const fautes = [
    { ...faute('fermée avant l’accueil', [SALUT, 'fermer'], ''), code: 0, stderr: '' },
    faute('FIN avant l’accueil', [SALUT, fin()], SANS_ACCUEIL),
    faute('accueil trop court', [SALUT, trame(2, [2, 0])], 'taille de trame invalide : BIENVENUE'),
    faute('TOUR avant l’accueil', [SALUT, tour()], 'type de trame inattendu : TOUR'),
    faute('autre version', [SALUT, bienvenue(1, 1)], 'version du protocole différente'),
    faute(
        'TOUR trop court',
        [...ACCUEIL, trame(3, tour().subarray(5, -1))],
        'taille de trame invalide : TOUR',
    ),
    faute(
        'position invalide',
        [...ACCUEIL, tour({ change: (d) => (d[1] = 6) })],
        'position invalide : TOUR',
    ),
    faute(
        'trait vide',
        [...ACCUEIL, tour({ change: (d) => (d[0] = 0) })],
        'position invalide : TOUR',
    ),
    faute(
        'case hors du plateau',
        [...ACCUEIL, tour({ coups: [[0, 48]] })],
        'liste de coups invalide : TOUR',
    ),
    faute('liste dans le désordre', [...ACCUEIL, tour({ coups: DESORDRE })], PAS_LA_LISTE),
    faute('liste incomplète', [...ACCUEIL, tour({ coups: LEGAUX.slice(1) })], PAS_LA_LISTE),
    faute(
        'fin de liste non nulle',
        [...ACCUEIL, tour({ change: (d) => (d[97 + 771] = 1) })],
        PAS_LA_LISTE,
    ),
    faute('essai 0', [...ACCUEIL, tour({ essai: 0 })], "numéro d'essai invalide : essai 0"),
    faute(
        'pendule invalide',
        [...ACCUEIL, tour({ pendule: [100, 0, 200] })],
        'pendule invalide : reste 100 ms, incrément 0 ms, par coup 200 ms',
    ),
    faute(
        'refus invalide',
        [...ACCUEIL, refus(2, 9, 4, 3)],
        'refus invalide : motif 2, essai 4 sur 3',
    ),
    faute(
        'longueur nulle',
        [...ACCUEIL, Buffer.alloc(5)],
        "connexion à l'arbitre perdue : trame de longueur invalide",
    ),
    faute('COUP reçu', [...ACCUEIL, coup(1, 0)], "trame inattendue de l'arbitre : COUP"),
    {
        ...faute(
            'fermée en partie',
            [...ACCUEIL, tour(), { attendre: coup(1, 2) }, 'fermer'],
            "connexion à l'arbitre perdue : connexion fermée",
        ),
        stdout: ligne(['indice']),
    },
];

// The player's faults: the kit shows the error and leaves without answering.
const erreursDuJoueur = [
    ['exception', /^Error: panne voulue\n    at .*joueur_essai\.js:/],
    ['rejet', /^Error: rejet voulu\n    at .*joueur_essai\.js:/],
    [
        'texte',
        new RegExp(
            "^hôte : réponse de choisir invalide : 'trois' " +
                '\\(attendu : un indice de la liste, un de ses coups, ou null\\)\n$',
        ),
    ],
    ['etranger', /^hôte : réponse de choisir invalide : \{ origine: 0, destination: 47 \} /],
].map(([mode, stderr]) => ({
    nom: `faute ${mode}`,
    arguments: ['--arbitre-fd', '3', mode],
    etapes: [...ACCUEIL, tour(), { attendre: null }],
    code: 1,
    stderr,
    stdout: ligne([mode]),
}));

const USAGE =
    `joueur_essai.js est un joueur : c'est l'arbitre qui le lance.\n` +
    `Pour une partie : arbitre ${JOUEUR} ia_glouton\n` +
    `Pour une partie en réseau : node ${JOUEUR} --connecter HOTE:PORT [--jeton JETON] ` +
    '[ARGUMENTS]\n';

const cas = [
    {
        // Two games with the same process: refusals said as the C host says them, the turn's
        // frame arriving in pieces, the clock and the player's arguments passed on.
        nom: 'deux parties',
        arguments: ['--arbitre-fd', '3', '--', 'indice', '--x'],
        etapes: [
            ...ACCUEIL,
            tour(),
            { attendre: coup(1, 2) },
            refus(2, 2, 1, 3),
            refus(1, -1, 2, 3),
            (() => {
                const t = tour({ essai: 3, pendule: [5000, 100, 1000] });
                return [t.subarray(0, 3), t.subarray(3, 400), t.subarray(400)];
            })(),
            { attendre: coup(1, 2) },
            fin(),
            tour(),
            { attendre: coup(1, 2) },
            fin(),
            'fermer',
        ],
        code: 0,
        stdout:
            ligne(['indice', '--x']) +
            ligne(['indice', '--x'], '5000/100/1000') +
            ligne(['indice', '--x']),
        stderr:
            "Coup refusé (essai 1 sur 3) : l'indice 2 n'est pas dans la liste (0 à 291).\n" +
            'Coup refusé (essai 2 sur 3) : aucun coup choisi.\n',
    },
    {
        nom: 'descripteur par la variable, nom choisi',
        arguments: ['nomme'],
        env: { VASKOR_ARBITRE_FD: '3' },
        etapes: [
            { attendre: bonjour('Éclair', '') },
            bienvenue(),
            tour(),
            { attendre: coup(1, 0) },
            fin(),
            'fermer',
        ],
        code: 0,
        stdout: ligne(['nomme']),
    },
    ...reponses,
    ...fautes,
    ...erreursDuJoueur,
    { nom: 'sans arbitre', arguments: ['indice'], code: 2, stderr: USAGE },
    {
        nom: 'descripteur et adresse',
        arguments: ['--arbitre-fd', '3', '--connecter', 'h:1'],
        code: 2,
        stderr: USAGE,
    },
    {
        nom: 'jeton seul',
        arguments: ['--jeton', 'j'],
        env: { VASKOR_ARBITRE_FD: '3' },
        code: 2,
        stderr: USAGE,
    },
    {
        nom: 'pas une socket',
        arguments: ['--arbitre-fd', '0'],
        code: 1,
        stderr: "hôte : descripteur de l'arbitre invalide : 0\n",
    },
    {
        nom: 'port invalide',
        arguments: ['--connecter', 'localhost:65536'],
        code: 1,
        stderr:
            'hôte : adresse invalide (attendu : HOTE:PORT, où PORT va de 1 à 65535) : ' +
            'localhost:65536\n',
    },
    {
        nom: 'en réseau, jeton en option',
        tcp: true,
        arguments: ['--jeton', 'secret', '--connecter', '127.0.0.1:PORT', 'indice'],
        etapes: [
            { attendre: bonjour('joueur_essai.js', 'secret') },
            bienvenue(2),
            tour(),
            { attendre: coup(1, 2) },
            fin(),
            'fermer',
        ],
        code: 0,
        stdout: ligne(['indice']),
    },
    {
        nom: 'en réseau, jeton par la variable',
        tcp: true,
        arguments: ['--connecter', 'localhost:PORT', 'aucun'],
        env: { VASKOR_JETON: 'caché' },
        etapes: [{ attendre: bonjour('joueur_essai.js', 'caché') }, 'fermer'],
        code: 1,
        stderr:
            "hôte : l'arbitre a refusé la connexion " +
            '(nom ou jeton inattendu, ou place déjà prise)\n',
    },
];

(async () => {
    // A few cases at a time: each mostly waits for its player to start.
    const echecs = [];
    for (let k = 0; k < cas.length; k += 4)
        await Promise.all(
            cas
                .slice(k, k + 4)
                .map((c) => jouerCas(c).catch((e) => echecs.push(`${c.nom} : ${e.message}`))),
        );
    for (const e of echecs) process.stderr.write(`ÉCHEC ${e}\n`);
    process.stdout.write(`${cas.length - echecs.length} cas sur ${cas.length} réussis\n`);
    process.exit(echecs.length ? 1 : 0);
})();
