// A witness player for the referee's tests: on its first turn it says on its standard error what
// it was started with (the arguments passed on to it, its working folder, the variable
// VASKOR_TEMOIN and its memory limit), then plays the first move of every list.
#include "hote.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

namespace {
bool dit = false;
}

extern "C" void choisirCoup(Position, ListeCoups) {
    if (!dit) {
        dit = true;
        std::string ligne = "témoin : arguments";
        for (int i = 0; argumentJoueur(i); ++i)
            ligne += std::string(" [") + argumentJoueur(i) + "]";
        char ici[4096] = "?";
        if (!getcwd(ici, sizeof ici)) ici[0] = 0;
        const char *v = getenv("VASKOR_TEMOIN");
        ligne += std::string(" ; dossier ") + ici + " ; VASKOR_TEMOIN " + (v ? v : "(absente)");
#if !defined(__SANITIZE_ADDRESS__)
        // The sanitizer's runtime holds the memory limit in its stead (see the sandbox).
        rlimit r{};
        getrlimit(RLIMIT_AS, &r);
        ligne += " ; mémoire " + (r.rlim_cur == RLIM_INFINITY
                                      ? std::string("illimitée")
                                      : std::to_string(r.rlim_cur >> 20) + " Mio");
#endif
        fprintf(stderr, "%s\n", ligne.c_str());
    }
    ecrireIndexCoup(0);
}
