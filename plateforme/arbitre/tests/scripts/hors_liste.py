# A player that answers the index just past the end of the list.
import vaskor

vaskor.jouer(lambda position, coups, pendule: len(coups))
