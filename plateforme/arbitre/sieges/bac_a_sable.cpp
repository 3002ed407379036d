#include "sieges/bac_a_sable.h"

#include "sieges/bibliotheques.h"
#include "sieges/filtre.h"
#include "sieges/variables.h"

#include "langue.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pwd.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace arbitre {

namespace {

constexpr uid_t PERSONNE = 65534; // the unprivileged user a sandboxed player runs as

// The system's program and library folders: bound read-only, or made the same links into /usr
// where the host has them as links.
constexpr const char *SYSTEME[] = {"/usr", "/bin", "/sbin", "/lib", "/lib32", "/lib64", "/libx32"};
// The files of /etc that the loader and the C library read.
constexpr const char *ETC[] = {"/etc/ld.so.cache", "/etc/ld.so.conf", "/etc/ld.so.conf.d",
                               "/etc/localtime", "/etc/alternatives"};
// What the sandbox makes its own: nothing of the host's may be bound there.
constexpr const char *PROPRES[] = {"/proc", "/sys", "/dev", "/run", "/etc"};

constexpr const char *CHEMIN = "/usr/local/bin:/usr/bin:/bin";

bool sous(const std::string &chemin, const std::string &dossier) {
    return chemin == dossier ||
           (chemin.size() > dossier.size() && chemin.compare(0, dossier.size(), dossier) == 0 &&
            chemin[dossier.size()] == '/');
}

bool sousLeSysteme(const std::string &chemin) {
    return std::any_of(std::begin(SYSTEME), std::end(SYSTEME),
                       [&](const char *d) { return sous(chemin, d); });
}

bool propre(const std::string &chemin) {
    return std::any_of(std::begin(PROPRES), std::end(PROPRES),
                       [&](const char *d) { return sous(chemin, d); });
}

std::string parent(const std::string &chemin) {
    const size_t barre = chemin.rfind('/');
    return barre == 0 || barre == std::string::npos ? "/" : chemin.substr(0, barre);
}

// The sandbox's command line, built in order: bubblewrap sets it up as it reads it.
struct Plan {
    std::vector<std::string> &a;
    std::vector<int> &descripteurs;
    bool privilegie; // as root: the sandbox is built with root's rights, the player is not
    std::vector<std::string> lies; // folders and files bound so far
    std::vector<std::string> crees;

    // The folders above a bound path, open to every user so that the player can reach it.
    void creerParents(const std::string &chemin) {
        std::vector<std::string> manquants;
        for (std::string d = parent(chemin); d != "/"; d = parent(d)) manquants.push_back(d);
        for (auto d = manquants.rbegin(); d != manquants.rend(); ++d) {
            if (std::find(crees.begin(), crees.end(), *d) != crees.end() || *d == "/tmp") continue;
            crees.push_back(*d);
            a.insert(a.end(), {"--perms", "0755", "--dir", *d});
        }
    }

    bool dejaVisible(const std::string &chemin) const {
        return sousLeSysteme(chemin) ||
               std::any_of(lies.begin(), lies.end(), [&](auto &l) { return sous(chemin, l); });
    }

    void lier(const std::string &chemin) {
        if (dejaVisible(chemin) || chemin == "/" || propre(chemin)) return;
        creerParents(chemin);
        a.insert(a.end(), {"--ro-bind", chemin, chemin});
        lies.push_back(chemin);
    }

    // A folder the player may enter: as root, only one every user may enter (the player runs
    // as the unprivileged user, whose rights the bind keeps).
    void lierDossier(const std::string &dossier) {
        struct stat s;
        if (stat(dossier.c_str(), &s) != 0 || !S_ISDIR(s.st_mode)) return;
        if (privilegie && !(s.st_mode & S_IXOTH)) return;
        lier(dossier);
    }

    // A program, with its own folder and the folders of its libraries. As root, a program the
    // unprivileged user may not read and run is copied in, open to it, at the same path.
    Erreur lierProgramme(const std::string &programme, bool avecSonDossier) {
        struct stat s;
        if (stat(programme.c_str(), &s) != 0)
            return echec(langue::formater(_("%s: %s"), programme.c_str(), strerror(errno)));
        const bool ouvert = (s.st_mode & S_IROTH) && (s.st_mode & S_IXOTH);
        if (privilegie && !ouvert && !dejaVisible(programme)) {
            const int fd = open(programme.c_str(), O_RDONLY | O_CLOEXEC);
            const int copie = fd < 0 ? -1 : fcntl(fd, F_DUPFD_CLOEXEC, 10);
            if (fd >= 0) close(fd);
            if (copie < 0)
                return echec(langue::formater(_("%s: %s"), programme.c_str(), strerror(errno)));
            descripteurs.push_back(copie);
            creerParents(programme);
            a.insert(a.end(), {"--perms", "0555", "--file", std::to_string(copie), programme});
            lies.push_back(programme);
        } else if (avecSonDossier) {
            lierDossier(parent(programme));
        }
        lier(programme);
        // The libraries of its own that it loads, each as a file of its own.
        for (const std::string &b : bibliothequesPropres(programme, sousLeSysteme)) lier(b);
        return {};
    }

    // An interpreter installed outside the system (PREFIX/bin/python3, with its library under
    // PREFIX/lib): its whole installation, read-only. Never a folder that may hold more than an
    // installation: /, a folder of the root, a home folder or one right in it (~/.local holds
    // keyrings too).
    void lierInstallation(const std::string &programme) {
        char vrai[PATH_MAX];
        if (!realpath(programme.c_str(), vrai)) return;
        const std::string dossier = parent(vrai);
        if (dossier.size() < 4 || dossier.compare(dossier.size() - 4, 4, "/bin") != 0) return;
        const std::string prefixe = parent(dossier);
        const char *maison = getenv("HOME");
        const passwd *moi = getpwuid(getuid());
        const auto aLaMaison = [&](const std::string &d) {
            return (maison && d == maison) || (moi && d == moi->pw_dir) || parent(d) == "/home";
        };
        if (prefixe == "/" || parent(prefixe) == "/" || aLaMaison(prefixe) ||
            aLaMaison(parent(prefixe)))
            return;
        lierDossier(prefixe);
    }
};

// The referee's language, for the host in the player: its locale variables that are set to
// plain locale names (LANGUAGE: a list of them), and LANG always (C.UTF-8 when it names none).
std::vector<std::string> variablesDeLangue() {
    std::vector<std::string> r;
    for (const char *nom : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char *l = getenv(nom);
        const std::string v = l ? l : "";
        const char *permis = std::strcmp(nom, "LANGUAGE") == 0 ? "_.@-:" : "_.@-";
        const bool simple =
            !v.empty() && v.size() <= 64 && std::all_of(v.begin(), v.end(), [&](char c) {
                return isalnum(static_cast<unsigned char>(c)) || strchr(permis, c);
            });
        if (simple || std::strcmp(nom, "LANG") == 0)
            r.insert(r.end(), {"--setenv", nom, simple ? v : "C.UTF-8"});
    }
    return r;
}

void limiter(int ressource, rlim_t valeur) {
    const rlimit r{valeur, valeur};
    setrlimit(ressource, &r);
}

} // namespace

std::string programmeBwrap() {
    const char *choix = getenv("VASKOR_BWRAP");
    const std::string nom = choix && *choix ? choix : "bwrap";
    if (nom.find('/') != std::string::npos) return access(nom.c_str(), X_OK) == 0 ? nom : "";
    const char *chemins = getenv("PATH");
    std::string reste = chemins ? chemins : "/usr/bin:/bin";
    size_t debut = 0;
    while (debut <= reste.size()) {
        const size_t fin = std::min(reste.find(':', debut), reste.size());
        const std::string c = reste.substr(debut, fin - debut) + "/" + nom;
        if (access(c.c_str(), X_OK) == 0) return c;
        debut = fin + 1;
    }
    return "";
}

std::vector<std::string> commandeDuJoueur(const Lancement &l) {
    std::vector<std::string> a = {l.programme};
    if (l.interprete) {
        a.insert(a.end(), l.arguments.begin(), l.arguments.end());
        return a;
    }
    a.insert(a.end(), {"--arbitre-fd", std::to_string(FD_ARBITRE)});
    if (!l.arguments.empty()) {
        const std::string &premier = l.arguments[0];
        if (premier == "--" || premier == "--arbitre-fd" || premier == "--connecter" ||
            premier == "--jeton")
            a.push_back("--");
        a.insert(a.end(), l.arguments.begin(), l.arguments.end());
    }
    return a;
}

Erreur verifierVariable(const std::string &nom) {
    if (nom.rfind("LD_", 0) == 0)
        return echec(langue::formater(_("the variable %s is refused: loader variables (LD_*) "
                                        "would run code in programs other than the player"),
                                      nom.c_str()));
    return {};
}

Erreur verifierDossier(const std::string &dossier) {
    if (dossier == "/" || propre(dossier))
        return echec(langue::formater(_("the folder %s would show the player what its sandbox "
                                        "hides from it: choose a folder of its own"),
                                      dossier.c_str()));
    return {};
}

std::vector<std::string> environnementDeBwrap() {
    return {std::string("PATH=") + CHEMIN};
}

Erreur commandeBac(const std::string &bwrap, const std::string &referee, const Lancement &l,
                   bool groupe, CommandeBac &commande) {
    commande = CommandeBac{};
    for (const auto &[nom, valeur] : l.environnement)
        if (Erreur e = verifierVariable(nom)) return e;
    if (!l.dossier.empty())
        if (Erreur e = verifierDossier(l.dossier)) return e;
    for (const std::string &p : {l.programme, referee})
        if (propre(p))
            return echec(langue::formater(_("the program %s cannot run in a sandbox"), p.c_str()));
    const Limites &m = l.limites;
    // Without a memory controller, the tmpfs are sized so that they and the address space of
    // the player stay within its memory.
    const long tmp = std::max(1L, std::min(m.fichierMio, m.memoireMio / 4));
    const long shm = std::max(1L, m.memoireMio / 8);
    const long espace = groupe ? 0 : std::max(16L, m.memoireMio - tmp - shm);
    std::vector<std::string> &a = commande.arguments;
    const bool privilegie = geteuid() == 0;
    a = {bwrap};
    if (privilegie)
        a.insert(a.end(), {"--unshare-ipc", "--unshare-pid", "--unshare-net", "--unshare-uts",
                           "--unshare-cgroup-try", "--cap-drop", "ALL", "--cap-add", "CAP_SETUID",
                           "--cap-add", "CAP_SETGID"});
    else
        a.insert(a.end(), {"--unshare-all", "--unshare-user", "--disable-userns", "--uid",
                           std::to_string(PERSONNE), "--gid", std::to_string(PERSONNE),
                           "--cap-drop", "ALL"});
    a.insert(a.end(),
             {"--die-with-parent", "--as-pid-1", "--new-session", "--hostname", "bac-a-sable"});
    for (const char *d : SYSTEME) {
        char cible[PATH_MAX];
        const ssize_t n = readlink(d, cible, sizeof cible - 1);
        struct stat s;
        if (n > 0)
            a.insert(a.end(), {"--symlink", std::string(cible, size_t(n)), d});
        else if (lstat(d, &s) == 0 && S_ISDIR(s.st_mode))
            a.insert(a.end(), {"--ro-bind", d, d});
    }
    a.insert(a.end(), {"--perms", "0755", "--dir", "/etc"});
    for (const char *f : ETC) a.insert(a.end(), {"--ro-bind-try", f, f});
    a.insert(a.end(), {"--proc", "/proc", "--dev", "/dev", "--perms", "01777", "--size",
                       std::to_string(shm << 20), "--tmpfs", "/dev/shm", "--remount-ro", "/dev",
                       "--perms", "01777", "--size", std::to_string(tmp << 20), "--tmpfs", "/tmp"});
    Plan plan{a, commande.descripteurs, privilegie, {}, {}};
    Erreur e = plan.lierProgramme(l.programme, true);
    if (!e) e = plan.lierProgramme(referee, false);
    // An interpreter's script, with its folder; an interpreter of its own installation, with
    // the folders it reads; the kits that a script imports.
    if (!e && !l.script.empty()) {
        plan.lierDossier(parent(l.script));
        e = plan.lierProgramme(l.script, false);
    }
    if (!e && l.interprete) plan.lierInstallation(l.programme);
    for (const std::string &kit : dossiersDesKits()) plan.lier(kit);
    // The messages' catalogues, for the host to speak the referee's language.
    if (const std::string catalogues = dossierDesCatalogues(); !catalogues.empty())
        plan.lier(catalogues);
    // Its own folder, when it has one, is seen read-only at the same path, and it starts there.
    if (!l.dossier.empty()) plan.lier(l.dossier);
    // A folder it writes in is seen read-write: one of its own, never the system's.
    if (!e && !l.dossierEcrit.empty()) {
        if (sousLeSysteme(l.dossierEcrit) || l.dossierEcrit.front() != '/')
            e = echec(langue::formater(_("the folder %s cannot be opened for writing"),
                                       l.dossierEcrit.c_str()));
        else
            e = verifierDossier(l.dossierEcrit);
        if (!e) {
            plan.creerParents(l.dossierEcrit);
            a.insert(a.end(), {"--bind", l.dossierEcrit, l.dossierEcrit});
            plan.lies.push_back(l.dossierEcrit);
        }
    }
    if (e) {
        fermer(commande);
        return e;
    }
    a.insert(a.end(), {"--chdir", l.dossier.empty() ? "/tmp" : l.dossier, "--clearenv", "--setenv",
                       "PATH", CHEMIN, "--setenv", "HOME", "/tmp", "--setenv", "TMPDIR", "/tmp"});
    const std::vector<std::string> langage = variablesDeLangue();
    a.insert(a.end(), langage.begin(), langage.end());
#if defined(__SANITIZE_ADDRESS__)
    // A sanitizer build's players take the referee's sanitizer options.
    for (const char *nom : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"})
        if (const char *v = getenv(nom)) a.insert(a.end(), {"--setenv", nom, v});
#endif
    int filtre = -1;
    if (Erreur f = filtreSeccomp(filtre)) {
        fermer(commande);
        return f;
    }
    const int copie = fcntl(filtre, F_DUPFD_CLOEXEC, 10);
    close(filtre);
    if (copie < 0) {
        fermer(commande);
        return echec(langue::formater(_("seccomp filter: %s"), strerror(errno)));
    }
    commande.descripteurs.push_back(copie);
    a.insert(a.end(), {"--seccomp", std::to_string(copie), "--", referee, OPTION_BAC,
                       std::to_string(m.memoireMio), std::to_string(espace),
                       std::to_string(groupe ? 0 : m.processus), std::to_string(m.fichierMio),
                       std::to_string(m.processeurSecondes)});
    const std::map<std::string, std::string> variables = variablesDuJoueur(l, false);
    a.push_back(std::to_string(variables.size()));
    for (const auto &[nom, valeur] : variables) a.push_back(nom + "=" + valeur);
    const std::vector<std::string> joueur = commandeDuJoueur(l);
    a.insert(a.end(), joueur.begin(), joueur.end());
    return {};
}

void fermer(CommandeBac &commande) {
    for (int fd : commande.descripteurs) close(fd);
    commande.descripteurs.clear();
}

void poserLimites(long memoireMio, long processus, long fichierMio, long processeur) {
#if !defined(__SANITIZE_ADDRESS__)
    if (memoireMio > 0) limiter(RLIMIT_AS, rlim_t(memoireMio) << 20);
#else
    (void)memoireMio;
#endif
    if (processus > 0) limiter(RLIMIT_NPROC, rlim_t(processus));
    limiter(RLIMIT_FSIZE, rlim_t(fichierMio) << 20);
    limiter(RLIMIT_CPU, rlim_t(processeur));
    limiter(RLIMIT_CORE, 0);
}

int entrerDansLeBac(int argc, char **argv) {
    // arbitre --dans-le-bac-a-sable MEMOIRE ESPACE PROCESSUS FICHIER PROCESSEUR N VARIABLES...
    // PROGRAMME ARGS...
    if (argc < 9) return 127;
    const long memoire = atol(argv[2]);
    const long variables = atol(argv[7]);
    if (variables < 0 || variables > argc - 9) return 127;
    char **commande = argv + 8 + variables;
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizer's runtime enforces the memory limit in its stead.
    std::string options = getenv("ASAN_OPTIONS") ? getenv("ASAN_OPTIONS") : "";
    options += ":hard_rss_limit_mb=" + std::to_string(memoire);
    setenv("ASAN_OPTIONS", options.c_str(), 1);
#endif
    // The player's own variables, for the player alone.
    for (long k = 0; k < variables; ++k) putenv(argv[8 + k]);
    poserLimites(atol(argv[3]), atol(argv[4]), atol(argv[5]), atol(argv[6]));
    prctl(PR_SET_NAME, "bac-a-sable"); // what the player sees of it
    // A referee gone while the sandbox was being built left a closed connection: nobody is left
    // to play with, nor to end a player that would not notice.
    pollfd connexion{FD_ARBITRE, POLLRDHUP, 0};
    if (poll(&connexion, 1, 0) == 1 && (connexion.revents & (POLLHUP | POLLRDHUP)) != 0) _exit(127);
    // This program is the sandbox's first process, which nothing inside may signal; the player
    // runs as its child, so that its end and its peak memory are known here (the referee,
    // outside, only sees this process). Orphans are reaped as they come; when the player ends,
    // this process ends, and the kernel ends every process left in the sandbox with it.
    const pid_t joueur = fork();
    if (joueur == 0) {
        // Nothing but its connection and its outputs: bubblewrap's own descriptors stay here.
        syscall(SYS_close_range, 4U, ~0U, 0U);
        // Built with root's rights, the sandbox runs its player as the unprivileged user.
        if (getuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(PERSONNE) != 0 ||
                              setuid(PERSONNE) != 0 || getuid() != PERSONNE))
            _exit(126);
        execv(commande[0], commande);
        fprintf(stderr, _("arbitre: %s: %s\n"), commande[0], strerror(errno));
        _exit(127);
    }
    if (joueur < 0) return 127;
    syscall(SYS_close_range, 3U, ~0U, 0U);
    int statut = 0;
    rusage usage{};
    for (;;) {
        const pid_t fini = wait4(-1, &statut, 0, &usage);
        if (fini == joueur || (fini < 0 && errno != EINTR)) break;
    }
    const bool echec = WIFSIGNALED(statut) || WEXITSTATUS(statut) != 0;
    // Straight out: nothing at exit (a sanitizer's leak check, say) may change the code.
    if (echec && usage.ru_maxrss >= memoire * 1024 / 2) _exit(CODE_MEMOIRE);
    _exit(WIFSIGNALED(statut) ? 128 + WTERMSIG(statut) : WEXITSTATUS(statut));
}

} // namespace arbitre
