// A player that answers the index just past the end of the list.
const vaskor = require('vaskor');

vaskor.jouer((position, coups) => coups.length);
