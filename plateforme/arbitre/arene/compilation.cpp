#include "arene/compilation.h"

#include "arene/dossiers.h"
#include "commun/processus.h"
#include "commun/programmes.h"
#include "commun/texte.h"
#include "langue.h"
#include "sieges/bac_a_sable.h"
#include "sieges/siege.h"

#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#ifndef VASKOR_KIT_ENTETES
#define VASKOR_KIT_ENTETES "include/vaskor"
#endif
#ifndef VASKOR_KIT_BIBLIOTHEQUES
#define VASKOR_KIT_BIBLIOTHEQUES "lib"
#endif

namespace arbitre {

namespace {

constexpr uid_t PERSONNE = 65534; // the user a sandbox runs its program as (bac_a_sable.h)
constexpr const char *BROUILLON = "compilation"; // the compiler's scratch folder, beside the files

std::string parent(const std::string &chemin) {
    const size_t barre = chemin.rfind('/');
    return barre == 0 || barre == std::string::npos ? "/" : chemin.substr(0, barre);
}

std::string base(const std::string &chemin) {
    return chemin.substr(chemin.rfind('/') + 1);
}

bool fichierOrdinaire(const std::string &chemin) {
    struct stat s;
    return stat(chemin.c_str(), &s) == 0 && S_ISREG(s.st_mode);
}

// Copies a file of the kit (followed through its links: the kit is the referee's own) into the
// scratch folder.
Erreur copierDuKit(const std::string &chemin, int vers) {
    char vrai[PATH_MAX];
    if (!realpath(chemin.c_str(), vrai))
        return echec(langue::formater(_("%s: %s"), chemin.c_str(), strerror(errno)));
    const Descripteur dossier(open(parent(vrai).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dossier.fd < 0)
        return echec(langue::formater(_("%s: %s"), chemin.c_str(), strerror(errno)));
    return copierFichier(dossier.fd, base(vrai), vers, base(chemin), 0644, PROGRAMME_MAX);
}

// Reads what the compiler said, at most MESSAGES_MAX bytes and the relay's note of a cut.
std::string lireMessages(int fd) {
    std::string brut;
    char tampon[4096];
    lseek(fd, 0, SEEK_SET);
    ssize_t n;
    while (brut.size() < size_t(MESSAGES_MAX) + 256 &&
           ((n = read(fd, tampon, sizeof tampon)) > 0 || (n < 0 && errno == EINTR)))
        if (n > 0) brut.append(tampon, size_t(n));
    while (!brut.empty() && brut.back() == '\n') brut.pop_back();
    return affichableParLignes(brut);
}

} // namespace

Erreur trouverKit(Kit &kit) {
    char vrai[PATH_MAX];
    const std::string dessus = dossierDuProgramme() + "/..";
    const std::string prefixe = realpath(dessus.c_str(), vrai) ? vrai : dessus;
    kit.entetes = prefixe + "/" + VASKOR_KIT_ENTETES;
    for (const char *f : {"vaskor.h", "hote.h"})
        if (!fichierOrdinaire(kit.entetes + "/" + f))
            return echec(
                langue::formater(_("compilation kit not found: no %s/%s"), kit.entetes.c_str(), f));
    // Installed, the libraries are in the library folder of the installation; in the build
    // tree, in build/lib.
    for (const char *dossier : {VASKOR_KIT_BIBLIOTHEQUES, "lib"}) {
        kit.bibliotheques = prefixe + "/" + dossier;
        if (fichierOrdinaire(kit.bibliotheques + "/libhote.so") &&
            fichierOrdinaire(kit.bibliotheques + "/libvaskor.so"))
            return {};
    }
    return echec(langue::formater(_("compilation kit not found: no libhote.so nor libvaskor.so "
                                    "in %s"),
                                  kit.bibliotheques.c_str()));
}

Langage langageDe(const std::string &nom) {
    const auto finit = [&](const char *fin) {
        const size_t n = strlen(fin);
        return nom.size() > n && nom.compare(nom.size() - n, n, fin) == 0;
    };
    if (finit(".c")) return Langage::C;
    if (finit(".cpp") || finit(".cc") || finit(".cxx")) return Langage::CPP;
    return Langage::AUCUN;
}

Erreur compiler(const std::string &dossier, const std::vector<std::string> &sources,
                Langage langage, const std::string &programme, bool bacASable, int interruption,
                std::string &messages) {
    messages.clear();
    Kit kit;
    if (Erreur e = trouverKit(kit)) return e;
    std::string compilateur;
    if (Erreur e = trouverProgramme(langage == Langage::C ? "cc" : "c++", compilateur))
        return echec(langue::formater(_("compiler not found: %s"), e.raison.c_str()));
    const Descripteur depot(
        open(parent(programme).c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (depot.fd < 0)
        return echec(langue::formater(_("%s: %s"), parent(programme).c_str(), strerror(errno)));
    // A fresh scratch folder, the compiler's (the sandbox's user's) alone, holding a copy of the
    // kit: the sandbox shows the compiler nothing else of the referee's.
    if (Erreur e = supprimerArbre(depot.fd, BROUILLON)) return e;
    bool cree = false;
    const Descripteur brouillon = ouvrirSousDossier(depot.fd, BROUILLON, 0700, &cree);
    if (brouillon.fd < 0 || !cree)
        return echec(langue::formater(_("%s: %s"), (parent(programme) + "/" + BROUILLON).c_str(),
                                      strerror(errno ?: EEXIST)));
    const std::string chemin = parent(programme) + "/" + BROUILLON;
    const auto finir = [&](Erreur e) {
        if (Erreur f = supprimerArbre(depot.fd, BROUILLON); f && !e) e = f;
        return e;
    };
    for (const char *f : {"vaskor.h", "hote.h"})
        if (Erreur e = copierDuKit(kit.entetes + "/" + f, brouillon.fd)) return finir(e);
    for (const char *f : {"libhote.so", "libvaskor.so"})
        if (Erreur e = copierDuKit(kit.bibliotheques + "/" + f, brouillon.fd)) return finir(e);
    if (geteuid() == 0 && fchown(brouillon.fd, PERSONNE, PERSONNE) != 0)
        return finir(echec(langue::formater(_("%s: %s"), chemin.c_str(), strerror(errno))));

    Lancement l;
    l.programme = compilateur;
    l.interprete = true; // its arguments are its own, without the host's option
    l.arguments = {langage == Langage::C ? "-std=gnu17" : "-std=gnu++20", "-O2",
                   "-fdiagnostics-color=never", "-o", chemin + "/programme"};
    // A source is named after "./", so that no name is taken for an option.
    for (const std::string &s : sources) l.arguments.push_back("./" + s);
    l.arguments.insert(l.arguments.end(),
                       {"-I", chemin, "-L", chemin, "-Wl,--no-as-needed", "-lhote", "-pthread",
                        "-lvaskor", "-rdynamic", "-Wl,-rpath," + kit.bibliotheques});
#if defined(__SANITIZE_ADDRESS__)
    // The kit of a sanitizer build needs the sanitizers' runtime in every program linked to it.
    l.arguments.push_back("-fsanitize=address,undefined");
#endif
    l.dossier = dossier;
    l.dossierEcrit = chemin;
    l.bacASable = bacASable;
    l.limites.memoireMio = COMPILATION_MEMOIRE_MIO;
    l.limites.processeurSecondes = COMPILATION_SECONDES;
    l.limites.sortieOctets = MESSAGES_MAX;
    const Descripteur sortie(memfd_create("compilation", MFD_CLOEXEC));
    if (sortie.fd < 0)
        return finir(echec(langue::formater(_("%s: %s"), "memfd_create", strerror(errno))));
    l.destination = sortie.fd;

    Siege siege;
    if (Erreur e = lancer(l, siege))
        return finir(
            echec(langue::formater(_("the compiler does not start: %s"), e.raison.c_str())));
    // It speaks no protocol: its connection closes when it ends.
    const auto fin = std::chrono::steady_clock::now() + std::chrono::seconds(COMPILATION_SECONDES);
    Echange r;
    do {
        const auto reste = std::chrono::duration_cast<std::chrono::milliseconds>(
            fin - std::chrono::steady_clock::now());
        protocole::Trame trame;
        r = reste.count() > 0 ? recevoir(siege, trame, int(reste.count()), interruption)
                              : Echange::DELAI;
    } while (r == Echange::OK);
    arreter(siege, r == Echange::FIN ? 5000 : 0);
    messages = lireMessages(sortie.fd);
    if (r == Echange::INTERROMPUE) return finir(arbitre::interruption(signalRecu() ?: SIGINT));
    if (r == Echange::DELAI)
        return finir(echec(
            langue::formater(_("the compilation took more than %ld s"), COMPILATION_SECONDES)));
    // A compiler that says no ends with its code, and its messages say why; one that was
    // stopped (a limit, a signal) is told as a player's end is.
    const int code = WIFEXITED(siege.statut) ? WEXITSTATUS(siege.statut) : 0;
    if (!siege.tue && code > 0 && code < 126 && code != CODE_MEMOIRE)
        return finir(
            echec(langue::formater(_("the compilation failed (ended with code %d)"), code)));
    if (siege.tue || code != 0 || !WIFEXITED(siege.statut)) {
        const MotifDeForfait f = constaterFin(siege, _("compiler stopped"));
        return finir(echec(langue::formater(_("the compilation failed: %s"), f.detail.c_str())));
    }
    return finir(
        copierFichier(brouillon.fd, "programme", depot.fd, base(programme), 0755, PROGRAMME_MAX));
}

} // namespace arbitre
