/*
 * Completes the options in place before they reach ouvrirRegistre, so the settings compared with
 * the record file are the resolved ones; ouverturesDe later draws or picks openings from those
 * same options.
 */
#include "series/preparation.h"

#include "commun/processus.h"
#include "langue.h"
#include "series/calendrier.h"
#include "series/reprise.h"
#include "sieges/siege.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <thread>

namespace arbitre {

Erreur preparer(OptionsTournoi &o, Preparatifs &p) {
    if (const Erreur e = reunirEquipe(o, p.programmes)) return echecUsage(e.raison);
    if (!o.journaux.empty() && mkdir(o.journaux.c_str(), 0755) != 0 && errno != EEXIST) {
        // Copied at once: the calls that translate and format the message may change errno.
        const int erreur = errno;
        return echec(langue::formater(_("%s: %s"), o.journaux.c_str(), strerror(erreur)));
    }
    // hardware_concurrency may answer 0 when it cannot tell, hence at least one worker.
    if (o.jobs <= 0) o.jobs = int(std::max(1u, std::thread::hardware_concurrency()));
    if (o.bacASable) o.bacASable = bacASableDisponible();
    // A suite is read, and every opening of it checked, before anything is written or played.
    if (!o.fichierOuvertures.empty()) {
        if (const Erreur e = lireSuite(o.fichierOuvertures, p.suite)) return echecUsage(e.raison);
        // Filled in before ouvrirRegistre, which compares it: 0 with a suite of 50 openings is
        // recorded as 50.
        if (o.parties == 0) o.parties = int(p.suite.ouvertures.size());
    }
    if (const Erreur e = ouvrirRegistre(o, p.suite, p.registre, p.parties)) return e;
    devenirFaucheur();
    return {};
}

std::vector<Ouverture> ouverturesDe(const OptionsTournoi &o, const Suite &suite, int n) {
    if (o.fichierOuvertures.empty()) return ouverturesTirees(n, o.plis, o.graine);
    return ouverturesDeSuite(suite.ouvertures, n, o.melanger, o.graine);
}

} // namespace arbitre
