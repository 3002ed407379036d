// Fuzz target for the reader of record files (lireRegistre), which every command that reads a
// file goes through: classement, the tournament's resume, the replay and its page. The input is
// the whole file. Checked afterwards:
// - reading ends, with games or with an error, whatever the bytes (no crash, no hang, no deep
//   recursion, no line held whole past the length limit);
// - an error is one line of bounded length that names the file;
// - every game read is consistent (the reader's own check, run again) and reads back the same
//   from its own record line; names shown on a terminal hold no control character.
#include "banc.h"
#include "commun/texte.h"
#include "registres/enregistrement.h"
#include "registres/registre.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

using namespace arbitre;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *donnees, size_t taille) {
    const int fd = memfd_create("registre", MFD_CLOEXEC);
    VERIFIER(fd >= 0, "memfd_create");
    size_t ecrit = 0;
    while (ecrit < taille) {
        const ssize_t n = write(fd, donnees + ecrit, taille - ecrit);
        VERIFIER(n > 0, "écriture du fichier d'essai");
        ecrit += size_t(n);
    }
    const std::string chemin = "/proc/self/fd/" + std::to_string(fd);
    Registre registre;
    const Erreur e = lireRegistre(chemin, registre);
    close(fd);
    if (e) {
        VERIFIER(e.raison.rfind(chemin, 0) == 0, "l'erreur ne nomme pas le fichier : %s",
                 e.raison.c_str());
        VERIFIER(e.raison.size() < 400 && e.raison.find('\n') == std::string::npos,
                 "erreur trop longue ou sur plusieurs lignes (%zu octets)", e.raison.size());
        return 0;
    }
    for (const Partie &p : registre.parties) {
        const Erreur v = verifierPartie(p);
        VERIFIER(!v, "partie lue mais incohérente : %s", v.raison.c_str());
        Partie relue;
        const Erreur r = depuisJson(versJson(p), relue);
        VERIFIER(!r, "la partie ne se relit pas : %s", r.raison.c_str());
        VERIFIER(relue.jaune == p.jaune && relue.rouge == p.rouge &&
                     relue.coups.size() == p.coups.size() && relue.resultat == p.resultat,
                 "la partie relue diffère");
        for (const std::string &nom : {p.jaune, p.rouge})
            for (unsigned char c : affichable(nom))
                VERIFIER(c >= 0x20 && c != 0x7f, "caractère de contrôle affiché");
    }
    return 0;
}
