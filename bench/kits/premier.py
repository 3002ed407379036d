# Answers the first move of every list at once: the kit's own cost per move shows through it.
import vaskor

vaskor.jouer(lambda position, coups, pendule: 0)
