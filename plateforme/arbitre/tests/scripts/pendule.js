// A player that says its clock on each turn, then plays the first move.
const vaskor = require('vaskor');

vaskor.jouer((position, coups, pendule) => {
    process.stderr.write(`pendule : reste ${pendule.resteMs}, incrément ${pendule.incrementMs}, ` +
                         `par coup ${pendule.parCoupMs}\n`);
    return 0;
});
