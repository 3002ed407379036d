// The libraries of its own that a program loads, found the way the loader finds them, by
// reading the program and never running it: each name it needs (DT_NEEDED) is looked for in its
// run path (DT_RUNPATH, or the older DT_RPATH, with $ORIGIN its own folder), and so on for the
// libraries found. The sandbox binds those files, and those alone, so that a program built
// against libraries of its tree (as the project's players are) finds them, while a run path can
// show nothing else: only 64-bit ELF shared objects are kept.
#pragma once

#include <string>
#include <vector>

namespace arbitre {

// The paths of the libraries found, outside the system's folders (systeme says which are), at
// most 64; none for a file that is not a 64-bit ELF program (a script, say).
std::vector<std::string> bibliothequesPropres(const std::string &programme,
                                              bool (*systeme)(const std::string &));

} // namespace arbitre
