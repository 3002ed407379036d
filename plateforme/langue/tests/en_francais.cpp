// Linked into the tests of what talks to a person: they assert its French messages whatever the
// machine's locale says, and so do the referees and players they start. The language is chosen
// at once, as a program's main does, so that the C library's messages (strerror) are French from
// the first test on. A test of the English messages sets its own language.
#include "langue.h"

#include <cstdlib>

namespace {

[[maybe_unused]] const bool enFrancais = setenv("LC_ALL", "C.UTF-8", 1) == 0 &&
                                         setenv("LANGUAGE", "fr", 1) == 0 &&
                                         (langue::choisirLangue(), true);

} // namespace
