// A player that takes longer than any limit the tests give.
const vaskor = require('vaskor');

vaskor.jouer(() => new Promise((fin) => setTimeout(() => fin(0), 30000)));
