// Answers the first move of every list at once: the kit's own cost per move shows through it.
require('vaskor').jouer(() => 0);
