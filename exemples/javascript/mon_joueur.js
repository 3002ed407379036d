#!/usr/bin/env node
// mon_joueur: a player of one's own, in JavaScript. It makes a stack of five of its colour when it
// can, else plays the first move of the list. The kit (vaskor.js) talks with the referee and calls
// choisir on each turn; choisir answers the index of its move in the list.
'use strict';

module.paths.push(__dirname); // the kit: on NODE_PATH (the referee sets it), else beside this file
const vaskor = require('vaskor');

function choisir(position, coups) {
    if (coups.length === 0) return null;
    const c = position.colonnes;
    // The moved stack's top piece ends on top: the new stack belongs to the moved stack's owner.
    const cinq = coups.findIndex(
        ({ origine, destination }) =>
            c[origine].sommet === position.tour &&
            c[origine].hauteur + c[destination].hauteur === vaskor.HAUTEUR_MAX,
    );
    const i = Math.max(cinq, 0);
    console.log(`Je joue ${coups[i].origine} -> ${coups[i].destination}`);
    return i;
}

vaskor.jouer(choisir);
