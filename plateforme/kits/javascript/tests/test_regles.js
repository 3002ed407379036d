// The kit's rules against the rules library: reference_regles prints, for random positions, the
// library's legal moves, the position after a few legal and refused moves, and the score; the kit
// must give the same, byte for byte and in the same order. The first difference is reported with
// its position and the test fails.
//
//   node test_regles.js REFERENCE_REGLES [NOMBRE [GRAINE]]
'use strict';

const assert = require('assert');
const { execFileSync } = require('child_process');
const vaskor = require('vaskor');

const [reference, nombre = '3000', graine = '1'] = process.argv.slice(2);
if (!reference) {
    process.stderr.write('usage : node test_regles.js REFERENCE_REGLES [NOMBRE [GRAINE]]\n');
    process.exit(2);
}

// A position from its 97 bytes, as plain unfrozen objects of the test's own: the rules must take
// any object of this shape, not only the kit's.
function position(octets) {
    const colonnes = [];
    for (let i = 0; i < vaskor.NB_COLONNES; ++i)
        colonnes.push({ hauteur: octets[1 + 2 * i], sommet: octets[2 + 2 * i] });
    return { tour: octets[0], colonnes };
}

function octets(p) {
    return [p.tour, ...p.colonnes.flatMap((c) => [c.hauteur, c.sommet])];
}

const paires = (coups) => coups.map((c) => [c.origine, c.destination]);

// Two byte lists, and where they first differ.
function ecart(attendu, obtenu) {
    const k = attendu.findIndex((o, i) => o !== obtenu[i]);
    return (
        `octet ${k} : attendu ${attendu[k]}, obtenu ${obtenu[k]}\n` +
        `          attendu ${JSON.stringify(attendu)}\n` +
        `          obtenu  ${JSON.stringify(obtenu)}`
    );
}

// The board itself: 292 neighbour entries, ascending, symmetric, each cell facing cell 47 - i
// under a half turn; the start position has 24 stacks of each colour and 292 legal moves.
function verifierPlateau() {
    const { TOPOLOGIE, POSITION_INITIALE, JAUNE, ROUGE } = vaskor;
    assert.strictEqual(TOPOLOGIE.length, 48);
    assert.strictEqual(TOPOLOGIE.flat().length, 292, 'entrées de la table des voisins');
    TOPOLOGIE.forEach((voisins, c) => {
        const n = voisins.length;
        assert.ok(n >= 3 && n <= 8, `case ${c} : ${n} voisins`);
        assert.deepStrictEqual([...voisins], [...voisins].sort((a, b) => a - b), `case ${c}`);
        for (const v of voisins)
            assert.ok(TOPOLOGIE[v].includes(c), `${c} voit ${v}, pas l'inverse`);
        assert.deepStrictEqual(
            voisins.map((v) => 47 - v).sort((a, b) => a - b),
            [...TOPOLOGIE[47 - c]],
            `case ${c} : demi-tour`,
        );
        assert.strictEqual(vaskor.getVoisins(c), voisins);
    });
    assert.deepStrictEqual([...vaskor.getVoisins(48)], []);
    assert.strictEqual(POSITION_INITIALE.tour, JAUNE);
    const s = vaskor.evaluerScore(POSITION_INITIALE);
    assert.deepStrictEqual(s, { nbJaunes: 24, nbJaunes5: 0, nbRouges: 24, nbRouges5: 0 });
    assert.strictEqual(vaskor.getCoupsLegaux(POSITION_INITIALE).length, 292);
    assert.strictEqual(vaskor.adversaire(JAUNE), ROUGE);
    assert.strictEqual(vaskor.adversaire(ROUGE), JAUNE);
}

// One line of reference_regles against the kit; answers the first difference, or null.
function difference(ligne) {
    const attendu = JSON.parse(ligne);
    const p = position(attendu.position);
    const coups = vaskor.getCoupsLegaux(p);
    const obtenus = JSON.stringify(paires(coups));
    if (obtenus !== JSON.stringify(attendu.coups))
        return (
            `coups légaux : attendu ${JSON.stringify(attendu.coups)}\n` +
            `          obtenu  ${obtenus}`
        );
    for (const [o, d, apres] of attendu.apres) {
        const refuse = JSON.stringify(apres) === JSON.stringify(attendu.position);
        for (const [forme, q] of [
            ['(o, d)', vaskor.jouerCoup(p, o, d)],
            ['({origine, destination})', vaskor.jouerCoup(p, { origine: o, destination: d })],
        ]) {
            if (JSON.stringify(octets(q)) !== JSON.stringify(apres))
                return `jouerCoup${forme} de ${o} vers ${d} : ${ecart(apres, octets(q))}`;
            if (refuse && q !== p)
                return `jouerCoup de ${o} vers ${d} refusé : la position donnée n'est pas rendue`;
            if (!refuse && !Object.isFrozen(q))
                return `jouerCoup de ${o} vers ${d} : position non figée`;
        }
        if (vaskor.estValide(p, o, d) === refuse)
            return `estValide(${o}, ${d}) : attendu ${!refuse}`;
    }
    const [nbJaunes, nbJaunes5, nbRouges, nbRouges5] = attendu.score;
    const score = { nbJaunes, nbJaunes5, nbRouges, nbRouges5 };
    const s = vaskor.evaluerScore(p);
    if (JSON.stringify(s) !== JSON.stringify(score))
        return `score : attendu ${JSON.stringify(score)}, obtenu ${JSON.stringify(s)}`;
    const plus = (j, r) => (j > r ? vaskor.JAUNE : vaskor.ROUGE);
    const gagnant =
        nbJaunes !== nbRouges
            ? plus(nbJaunes, nbRouges)
            : nbJaunes5 !== nbRouges5
              ? plus(nbJaunes5, nbRouges5)
              : vaskor.VIDE;
    if (vaskor.vainqueur(p) !== gagnant)
        return `vainqueur : attendu ${gagnant}, obtenu ${vaskor.vainqueur(p)}`;
    return null;
}

verifierPlateau();
const lignes = execFileSync(reference, [nombre, graine], { encoding: 'utf8', maxBuffer: 1 << 30 })
    .split('\n')
    .filter((l) => l);
assert.strictEqual(lignes.length, Number(nombre), 'lignes de reference_regles');
// Among thousands of positions drawn from games, some are the start itself (no move drawn): the
// kit's start position must be the one the library's games start from.
const depart = JSON.stringify(octets(vaskor.POSITION_INITIALE));
if (lignes.length >= 3000)
    assert.ok(
        lignes.some((l) => JSON.stringify(JSON.parse(l).position) === depart),
        'POSITION_INITIALE ne figure pas parmi les positions tirées des parties ' +
            'de reference_regles',
    );
for (let n = 0; n < lignes.length; ++n) {
    const faute = difference(lignes[n]);
    if (faute) {
        const { position: octetsLus } = JSON.parse(lignes[n]);
        process.stderr.write(
            `position ${n} (graine ${graine}) : ${faute}\n  position : ${octetsLus}\n`,
        );
        process.exit(1);
    }
}
process.stdout.write(
    `${lignes.length} positions : les règles du kit sont celles de la bibliothèque\n`,
);
