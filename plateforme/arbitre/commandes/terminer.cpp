#include "commandes/terminer.h"

#include "commun/processus.h"
#include "langue.h"

#include <cstdio>

namespace arbitre {

int terminer(const Erreur &erreur) {
    if (!erreur) return 0;
    if (!erreur.raison.empty()) fprintf(stderr, _("arbitre: %s\n"), erreur.raison.c_str());
    // A signal that came while the work failed is why it failed: reading stops at once on one.
    const int signal = erreur.signal ? erreur.signal : signalRecu();
    if (signal) return 128 + signal;
    return erreur.usage ? 2 : 1;
}

} // namespace arbitre
