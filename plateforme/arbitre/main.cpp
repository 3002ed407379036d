// arbitre: runs games between player programs, tournaments and tests between many, and replays,
// ranks and analyses the games it recorded. The command line is read and carried out in
// commandes/.
#include "commandes/executer.h"

#include "langue.h"

int main(int argc, char **argv) {
    langue::choisirLangue();
    return arbitre::executer(argc, argv);
}
