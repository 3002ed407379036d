// The referee's command line: reads it, carries out the sub-command it names, and says the error
// that ended it, once. Returns the exit status.
#pragma once

namespace arbitre {

int executer(int argc, char **argv);

} // namespace arbitre
