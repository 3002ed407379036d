// A player whose choice throws: the kit shows the error and ends the script.
const vaskor = require('vaskor');

vaskor.jouer(() => {
    throw new Error('exprès');
});
