// A player for the protocol's tests: it says what it was given on standard output and answers as
// its first argument says (an index, a move, nothing, a Promise, or one of the faults).
'use strict';

const vaskor = require('vaskor');

const [mode] = vaskor.arguments;
const reponses = {
    indice: () => 2,
    nomme: () => 0,
    coup: (coups) => coups[3],
    copie: (coups) => ({ origine: coups[4].origine, destination: coups[4].destination }),
    aucun: () => null,
    promesse: () => new Promise((resolve) => setTimeout(() => resolve(1), 20)),
    enorme: () => 2 ** 40,
    exception: () => {
        throw new Error('panne voulue');
    },
    rejet: () => Promise.reject(new Error('rejet voulu')),
    texte: () => 'trois',
    etranger: () => ({ origine: 0, destination: 47 }),
};

vaskor.jouer(
    (position, coups, { resteMs, incrementMs, parCoupMs }) => {
        process.stdout.write(
            `trait ${position.tour} : ${coups.length} coups, pendule ${resteMs}/${incrementMs}/` +
                `${parCoupMs}, arguments ${JSON.stringify(vaskor.arguments)}\n`,
        );
        return reponses[mode](coups);
    },
    mode === 'nomme' ? { nom: 'Éclair' } : {},
);
