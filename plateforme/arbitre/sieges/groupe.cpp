/*
 * Bounds a player's memory and number of processes with a control group, in the version 2
 * hierarchy or, failing that, in version 1. creerGroupe makes the folders, writes the limits and
 * opens the cgroup.procs files ahead of the fork; the child then enters through rejoindre, while
 * the parent drops its descriptors with fermerEntrees. The Groupe carries the folder paths and
 * those descriptors from one call to the next. memoireEpuisee has to be asked before
 * supprimerGroupe, which erases the paths.
 */
#include "sieges/groupe.h"

#include "langue.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace arbitre {

namespace {

// Without O_CREAT, a control file that is absent makes this fail; creerV2 relies on it to notice a
// controller that was not handed down. The value goes in a single write, and a limit the kernel
// refuses shows in its result.
bool ecrire(const std::string &fichier, const std::string &valeur) {
    const int fd = open(fichier.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = write(fd, valeur.data(), valeur.size()) == ssize_t(valeur.size());
    close(fd);
    return ok;
}

// A file that cannot be opened reads as an empty string, so callers see no line, no controller and
// no pid in it.
std::string lire(const std::string &fichier) {
    std::ifstream f(fichier);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

bool existe(const std::string &chemin) {
    return access(chemin.c_str(), F_OK) == 0;
}

// The value of a "clé N" line of a controller's file.
long compteur(const std::string &fichier, const std::string &cle) {
    // The space after the key makes the match exact: "oom_kill" does not take the
    // "oom_kill_disable" line of memory.oom_control. A missing line or file counts as 0.
    std::istringstream lignes(lire(fichier));
    for (std::string l; std::getline(lignes, l);)
        if (l.rfind(cle + " ", 0) == 0) return atol(l.c_str() + cle.size() + 1);
    return 0;
}

// The referee's own group in a hierarchy, from /proc/self/cgroup: the line of that controller
// ("4:memory:/chemin"), or of version 2 ("0::/chemin") with an empty controller.
std::string groupeDuReferee(const std::string &controleur) {
    std::istringstream lignes(lire("/proc/self/cgroup"));
    for (std::string l; std::getline(lignes, l);) {
        const size_t a = l.find(':'), b = l.find(':', a + 1);
        if (a == std::string::npos || b == std::string::npos) continue;
        const std::string liste = l.substr(a + 1, b - a - 1);
        std::istringstream noms(liste);
        bool trouve = controleur.empty() && liste.empty();
        // Controllers can share a hierarchy, as in "cpu,cpuacct", so whole names are compared
        // between the commas.
        for (std::string n; !trouve && std::getline(noms, n, ',');) trouve = n == controleur;
        // The root becomes an empty string, so that paths built from it get no double slash. "-"
        // is therefore the answer for no group at all, which callers must tell from the empty one.
        if (trouve) return l.substr(b + 1) == "/" ? "" : l.substr(b + 1);
    }
    return "-";
}

std::string nomAuHasard() {
    uint64_t n = 0;
    if (getrandom(&n, sizeof n, 0) != ssize_t(sizeof n)) n = uint64_t(getpid()) << 20;
    char t[48];
    // supprimerOrphelins reads the pid back from this name, so the two formats must change
    // together. The longest name is 7 + 11 + 1 + 16 = 35 characters, which fits in t.
    snprintf(t, sizeof t, "vaskor-%d-%016llx", int(getpid()), (unsigned long long)n);
    return t;
}

// The folder of the referee's own group in version 2; empty without one.
std::string parentV2() {
    const std::string moi = groupeDuReferee("");
    if (moi == "-") return "";
    const std::string racine = "/sys/fs/cgroup" + moi;
    // On a machine that mounts both versions, the version 2 hierarchy sits under "unified".
    return existe(racine + "/cgroup.subtree_control") ? racine : "/sys/fs/cgroup/unified" + moi;
}

// The same in a version 1 hierarchy; empty without that controller.
std::string parentV1(const std::string &controleur) {
    const std::string moi = groupeDuReferee(controleur);
    return moi == "-" ? "" : "/sys/fs/cgroup/" + controleur + moi;
}

// The groups that a referee killed outright could not remove: those of a process that is gone.
void supprimerOrphelins() {
    for (const std::string &parent : {parentV2(), parentV1("memory"), parentV1("pids")}) {
        DIR *d = parent.empty() ? nullptr : opendir(parent.c_str());
        if (!d) continue;
        while (const dirent *e = readdir(d)) {
            int pid = 0;
            // A group is removed only if its name carries a pid and the kernel answers ESRCH for
            // it. EPERM means that the process exists under another user, so its group stays.
            if (sscanf(e->d_name, "vaskor-%d-", &pid) != 1 || pid <= 0 ||
                kill(pid_t(pid), 0) == 0 || errno != ESRCH)
                continue;
            Groupe g;
            g.memoire = parent + "/" + e->d_name;
            supprimerGroupe(g);
        }
        closedir(d);
    }
}

Erreur creerV2(long memoire, long processus, Groupe &g) {
    const std::string racine = parentV2();
    if (racine.empty()) return echec(_("no version 2 hierarchy"));
    if (lire(racine + "/cgroup.controllers").find("memory") == std::string::npos)
        return echec(_("no memory controller in version 2"));
    // The controllers are handed down when this group may (it holds no process of its own, or
    // is the root); otherwise the child has no memory.max and version 1 is tried.
    ecrire(racine + "/cgroup.subtree_control", "+memory +pids");
    const std::string dossier = racine + "/" + nomAuHasard();
    if (mkdir(dossier.c_str(), 0755) != 0)
        return echec(langue::formater(_("%s: %s"), dossier.c_str(), strerror(errno)));
    // One folder serves both controllers here. Equal paths are how creerGroupe and supprimerGroupe
    // recognise version 2.
    g.memoire = g.processus = dossier;
    // Mebibytes to bytes: 64 << 20 is 67108864.
    if (!ecrire(dossier + "/memory.max", std::to_string(memoire << 20)) ||
        !ecrire(dossier + "/pids.max", std::to_string(processus))) {
        // Removes the folder and clears the paths, so that creerV1 starts afresh.
        supprimerGroupe(g);
        return echec(langue::formater(_("%s does not delegate the memory and pids controllers"),
                                      racine.c_str()));
    }
    // The result is ignored: the file does not exist where the kernel does not account swap.
    ecrire(dossier + "/memory.swap.max", "0");
    return {};
}

Erreur creerV1(long memoire, long processus, Groupe &g) {
    const std::string m = parentV1("memory"), p = parentV1("pids");
    if (m.empty() || p.empty()) return echec(_("no memory or pids controller"));
    const std::string nom = nomAuHasard();
    g.memoire = m + "/" + nom;
    if (mkdir(g.memoire.c_str(), 0755) != 0) {
        const std::string raison =
            langue::formater(_("%s: %s"), g.memoire.c_str(), strerror(errno));
        // This folder was not made here, so its path must not reach supprimerGroupe.
        g.memoire.clear();
        return echec(raison);
    }
    g.processus = p + "/" + nom;
    // A failure is recorded as an empty path; the test below then removes the memory group already
    // made.
    if (mkdir(g.processus.c_str(), 0755) != 0) g.processus.clear();
    const std::string octets = std::to_string(memoire << 20);
    // Swap counts too where the kernel accounts it (memsw is at least the memory limit).
    if (g.processus.empty() || !ecrire(g.memoire + "/memory.limit_in_bytes", octets) ||
        (existe(g.memoire + "/memory.memsw.limit_in_bytes") &&
         !ecrire(g.memoire + "/memory.memsw.limit_in_bytes", octets)) ||
        !ecrire(g.processus + "/pids.max", std::to_string(processus))) {
        supprimerGroupe(g);
        return echec(langue::formater(_("the groups of %s refuse their limits"), nom.c_str()));
    }
    return {};
}

} // namespace

Erreur creerGroupe(long memoireMio, long processus, Groupe &g) {
    // Any group that g still held would be forgotten here, its folders and descriptors left
    // behind, so it must have been deleted first.
    g = Groupe{};
    Erreur e = creerV2(memoireMio, processus, g);
    if (e) e = creerV1(memoireMio, processus, g);
    if (e) return e;
    const auto procs = [](const std::string &d) {
        return open((d + "/cgroup.procs").c_str(), O_WRONLY | O_CLOEXEC);
    };
    g.entrees[0] = procs(g.memoire);
    if (g.processus != g.memoire) g.entrees[1] = procs(g.processus);
    if (g.entrees[0] < 0 || (g.processus != g.memoire && g.entrees[1] < 0)) {
        // Saved first, as the system calls of supprimerGroupe can change errno.
        const int erreur = errno;
        supprimerGroupe(g);
        return echec(langue::formater(_("%s: %s"), "cgroup.procs", strerror(erreur)));
    }
    return {};
}

// The trial creates a real group and deletes it, once per process; later calls return the stored
// answer, so the warning is not repeated.
bool groupesDisponibles() {
    static const bool disponibles = [] {
        supprimerOrphelins();
        Groupe g;
        const Erreur e = creerGroupe(64, 8, g);
        supprimerGroupe(g);
        if (!e) return true;
        avertir(langue::formater(_("memory controller unavailable (%s): each player's memory is "
                                   "bounded process by process, and its temporary folders by "
                                   "their size"),
                                 e.raison.c_str()));
        return false;
    }();
    return disponibles;
}

// Writing "0" to cgroup.procs moves the calling process itself. It runs between fork and exec,
// hence a bare write on descriptors opened beforehand.
bool rejoindre(const Groupe &g) {
    for (const int fd : g.entrees)
        if (fd >= 0 && write(fd, "0", 1) != 1) return false;
    return true;
}

void fermerEntrees(Groupe &g) {
    // Set to -1 so that supprimerGroupe, which calls this again, does not close a number since
    // reused.
    for (int &fd : g.entrees)
        if (fd >= 0) close(fd), fd = -1;
}

bool memoireEpuisee(const Groupe &g) {
    if (g.memoire.empty()) return false;
    return existe(g.memoire + "/memory.events")
               ? compteur(g.memoire + "/memory.events", "oom_kill") > 0
               : compteur(g.memoire + "/memory.oom_control", "oom_kill") > 0;
}

void supprimerGroupe(Groupe &g) {
    fermerEntrees(g);
    // In version 2 both paths name one folder, to be removed once.
    if (g.processus == g.memoire) g.processus.clear();
    for (std::string *d : {&g.processus, &g.memoire}) {
        if (d->empty()) continue;
        // What the sandbox's end left behind dies with it; the group goes once it is empty.
        for (int essai = 0; essai < 500 && rmdir(d->c_str()) != 0 && errno == EBUSY; ++essai) {
            // Read again on each round, since a process may have forked since the last. The wait
            // is about half a second at most, 500 rounds of 1 ms, and an error other than EBUSY
            // ends it at once.
            std::istringstream pids(lire(*d + "/cgroup.procs"));
            for (long pid; pids >> pid;) kill(pid_t(pid), SIGKILL);
            usleep(1000);
        }
        // Cleared even if the folder remains, so a second call does nothing.
        d->clear();
    }
}

} // namespace arbitre
