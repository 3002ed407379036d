#!/usr/bin/env node
// chercheur: a player that searches. An alpha-beta search on the kit's rules, deepened one ply at
// a time while its time lasts, plays the move whose subtree scores best for it. Its evaluation
// counts stacks, the way a game is won: a stack that can no longer be moved nor covered is kept
// for good and weighs more than one still in play.
//
// Time: with a clock, a share of it (a twentieth of what is left plus most of the increment),
// never more than half the move's limit; without a clock, a fixed depth.
'use strict';

module.paths.push(__dirname); // the kit: on NODE_PATH (the referee sets it), else beside this file
const vaskor = require('vaskor');
const { getCoupsLegaux, jouerCoup, vainqueur, TOPOLOGIE, HAUTEUR_MAX, VIDE } = vaskor;

const PROFONDEUR_FIXE = 3;
const PROFONDEUR_MAX = 64;
const GAIN = 100000; // a won game, above any evaluation

class TempsEcoule extends Error {}

// The position from the mover's side: each stack counts 2 for its owner, 3 once it is kept for
// good (no neighbour it could go on or receive), with one more for a stack of five.
function evaluer(position) {
    const c = position.colonnes;
    let total = 0;
    for (let i = 0; i < c.length; ++i) {
        const h = c[i].hauteur;
        if (h === 0) continue;
        let valeur = 3;
        if (h === HAUTEUR_MAX) valeur = 4;
        else
            for (const v of TOPOLOGIE[i]) {
                const hv = c[v].hauteur;
                if (hv !== 0 && h + hv <= HAUTEUR_MAX) {
                    valeur = 2;
                    break;
                }
            }
        total += c[i].sommet === position.tour ? valeur : -valeur;
    }
    return total;
}

// Moves that take an opponent's stack first (the mover keeps its count, the opponent loses one),
// then the rest, each group in the list's order.
function ordonner(position, coups) {
    const c = position.colonnes;
    const prises = [];
    const autres = [];
    for (const coup of coups)
        (c[coup.destination].sommet !== position.tour ? prises : autres).push(coup);
    return prises.concat(autres);
}

function chercher(position, profondeur, alpha, beta, horloge) {
    if ((++horloge.noeuds & 1023) === 0 && horloge.fin && Date.now() > horloge.fin)
        throw new TempsEcoule();
    const coups = getCoupsLegaux(position);
    if (coups.length === 0) {
        const gagnant = vainqueur(position);
        return gagnant === VIDE ? 0 : gagnant === position.tour ? GAIN : -GAIN;
    }
    if (profondeur === 0) return evaluer(position);
    let meilleur = -Infinity;
    for (const coup of ordonner(position, coups)) {
        const valeur = -chercher(jouerCoup(position, coup), profondeur - 1, -beta, -alpha, horloge);
        if (valeur > meilleur) meilleur = valeur;
        if (valeur > alpha) alpha = valeur;
        if (alpha >= beta) break;
    }
    return meilleur;
}

// When the search must stop, as a Date.now() value: a twentieth of the clock's time left plus
// most of the increment, never more than half the move's limit; 0: no clock and no limit.
function echeance({ resteMs, incrementMs, parCoupMs }) {
    let ms = Infinity;
    if (resteMs >= 0) ms = resteMs / 20 + incrementMs * 0.8;
    if (parCoupMs >= 0) ms = Math.min(ms, parCoupMs / 2);
    return ms === Infinity ? 0 : Date.now() + ms;
}

function choisir(position, coups, pendule) {
    if (coups.length === 0) return null;
    // With a clock, as deep as its time allows; without one, a fixed depth (within the move's
    // limit, if it has one).
    const horloge = { fin: echeance(pendule), noeuds: 0 };
    const profondeurMax = pendule.resteMs >= 0 ? PROFONDEUR_MAX : PROFONDEUR_FIXE;
    let racine = ordonner(position, coups);
    let choisi = racine[0];
    let atteinte = 0;
    let valeur = 0;
    for (let profondeur = 1; profondeur <= profondeurMax; ++profondeur) {
        let meilleur = -Infinity;
        let meilleurCoup = null;
        try {
            for (const coup of racine) {
                const suite = jouerCoup(position, coup);
                const note = -chercher(suite, profondeur - 1, -Infinity, -meilleur, horloge);
                if (note > meilleur) (meilleur = note), (meilleurCoup = coup);
            }
        } catch (e) {
            if (e instanceof TempsEcoule) break; // the last whole depth's move stands
            throw e;
        }
        choisi = meilleurCoup;
        atteinte = profondeur;
        valeur = meilleur;
        // The best move first at the next depth; a decided game needs no deeper look.
        racine = [choisi, ...racine.filter((c) => c !== choisi)];
        if (Math.abs(meilleur) >= GAIN) break;
    }
    const { origine, destination } = choisi;
    console.log(`Je joue ${origine} -> ${destination} (profondeur ${atteinte}, valeur ${valeur})`);
    return choisi;
}

vaskor.jouer(choisir);
