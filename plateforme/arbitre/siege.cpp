#include "siege.h"

#include "processus.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace arbitre {

namespace {

using Horloge = std::chrono::steady_clock;

constexpr uid_t PERSONNE = 65534; // the unprivileged user a sandboxed player runs as

std::string cheminDuReferee() {
    char chemin[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", chemin, sizeof chemin - 1);
    if (n <= 0) return "";
    chemin[n] = 0;
    return chemin;
}

// The bubblewrap program: VASKOR_BWRAP when set (a path or a name), else bwrap from the PATH.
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

// Whether every user may reach and run the file: then a sandboxed player can run as the
// unprivileged user outside its sandbox too, not only inside.
bool ouvertATous(const std::string &chemin) {
    struct stat s;
    for (size_t k = 1; k <= chemin.size(); ++k) {
        if (k < chemin.size() && chemin[k] != '/') continue;
        if (stat(chemin.substr(0, k).c_str(), &s) != 0 || !(s.st_mode & S_IXOTH)) return false;
    }
    return stat(chemin.c_str(), &s) == 0 && (s.st_mode & S_IROTH);
}

bool sousTmp(const std::string &chemin) {
    return chemin.rfind("/tmp/", 0) == 0;
}

// The folder above the program's own: a build or install tree whose libraries the program
// needs, made visible again over the sandbox's empty /tmp.
std::string arbre(const std::string &chemin) {
    std::string d = chemin.substr(0, chemin.rfind('/'));
    const size_t p = d.rfind('/');
    return p == 0 || p == std::string::npos ? d : d.substr(0, p);
}

// The player's own command: its program, the host's option, then its arguments, after "--"
// when the first of them would otherwise be taken for one of the host's options.
std::vector<std::string> commandeDuJoueur(const Lancement &l) {
    std::vector<std::string> a = {l.programme, "--arbitre-fd", "3"};
    if (!l.arguments.empty()) {
        const std::string &premier = l.arguments[0];
        if (premier == "--" || premier == "--arbitre-fd" || premier == "--connecter" ||
            premier == "--jeton")
            a.push_back("--");
        a.insert(a.end(), l.arguments.begin(), l.arguments.end());
    }
    return a;
}

std::vector<std::string> commandeBwrap(const std::string &bwrap, const std::string &referee,
                                       const Lancement &l) {
    const Limites &m = l.limites;
    std::vector<std::string> a = {bwrap,
                                  "--unshare-all",
                                  "--unshare-user",
                                  "--uid",
                                  std::to_string(PERSONNE),
                                  "--gid",
                                  std::to_string(PERSONNE),
                                  "--die-with-parent",
                                  "--as-pid-1",
                                  "--new-session",
                                  "--cap-drop",
                                  "ALL",
                                  "--ro-bind",
                                  "/",
                                  "/",
                                  "--dev",
                                  "/dev",
                                  "--proc",
                                  "/proc",
                                  "--size",
                                  std::to_string(m.fichierMio << 20),
                                  "--tmpfs",
                                  "/tmp"};
    std::vector<std::string> vus;
    for (const std::string &c : {referee, l.programme})
        if (sousTmp(c) && std::find(vus.begin(), vus.end(), arbre(c)) == vus.end()) {
            vus.push_back(arbre(c));
            a.insert(a.end(), {"--ro-bind", arbre(c), arbre(c)});
        }
    // Its own folder, when it has one, is seen read-only at the same path, and it starts there.
    if (!l.dossier.empty()) a.insert(a.end(), {"--ro-bind", l.dossier, l.dossier});
    a.insert(a.end(),
             {"--chdir", l.dossier.empty() ? "/tmp" : l.dossier, "--setenv", "TMPDIR", "/tmp", "--",
              referee, OPTION_BAC, std::to_string(m.memoireMio), std::to_string(m.processus),
              std::to_string(m.fichierMio), std::to_string(m.processeurSecondes)});
    const std::vector<std::string> joueur = commandeDuJoueur(l);
    a.insert(a.end(), joueur.begin(), joueur.end());
    return a;
}

void limiter(int ressource, rlim_t valeur) {
    const rlimit r{valeur, valeur};
    setrlimit(ressource, &r);
}

// The limits a process sets on itself before it becomes the player. Memory is left to the
// address sanitizer's own limit in a sanitizer build, whose shadow memory no address-space
// limit allows.
void poserLimites(long memoireMio, long processus, long fichierMio, long processeur) {
#if !defined(__SANITIZE_ADDRESS__)
    limiter(RLIMIT_AS, rlim_t(memoireMio) << 20);
#else
    (void)memoireMio;
#endif
    if (processus > 0) limiter(RLIMIT_NPROC, rlim_t(processus));
    limiter(RLIMIT_FSIZE, rlim_t(fichierMio) << 20);
    limiter(RLIMIT_CPU, rlim_t(processeur));
    limiter(RLIMIT_CORE, 0);
}

int pidfdOuvrir(pid_t pid) {
    return int(syscall(SYS_pidfd_open, pid, 0));
}

double secondesJusqua(Horloge::time_point t) {
    return std::chrono::duration<double>(t - Horloge::now()).count();
}

// Milliseconds left before the deadline, for poll; -1 without one.
int resteMs(bool limite, Horloge::time_point echeance) {
    if (!limite) return -1;
    const double s = secondesJusqua(echeance);
    return s <= 0 ? 0 : int(std::min(s * 1000 + 1, double(INT_MAX)));
}

// Passes on what the program wrote on one of its pipes, up to its allowance for the game.
void relayer(Siege &s, int &tube) {
    char tampon[65536];
    const ssize_t n = read(tube, tampon, sizeof tampon);
    if (n <= 0) {
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) return;
        close(tube);
        tube = -1;
        return;
    }
    const long permis = std::max(0L, s.lancement.limites.sortieOctets - s.sortieEcrite);
    const size_t garde = size_t(std::min<long>(n, permis));
    s.sortieEcrite += long(garde);
    const int vers = s.lancement.destination >= 0 ? s.lancement.destination
                     : &tube == &s.erreurs        ? STDERR_FILENO
                                                  : STDOUT_FILENO;
    fflush(vers == STDERR_FILENO ? stderr : stdout);
    auto ecrire = [&](const char *texte, size_t taille) {
        while (taille > 0) {
            const ssize_t e = write(vers, texte, taille);
            if (e < 0 && errno == EINTR) continue;
            if (e <= 0) return;
            texte += e;
            taille -= size_t(e);
        }
    };
    // In a log that both players share, each of its lines opens with whose it is.
    const std::string &prefixe = s.lancement.prefixe;
    if (prefixe.empty()) {
        ecrire(tampon, garde);
    } else {
        std::string lignes;
        for (size_t k = 0; k < garde; ++k) {
            if (s.debutDeLigne) lignes += prefixe;
            lignes += tampon[k];
            s.debutDeLigne = tampon[k] == '\n';
        }
        ecrire(lignes.data(), lignes.size());
    }
    if (garde < size_t(n) && !s.sortieCoupee) {
        s.sortieCoupee = true;
        char avis[128];
        const int t =
            snprintf(avis, sizeof avis, "\n[arbitre] sortie du joueur coupée après %ld octets\n",
                     s.lancement.limites.sortieOctets);
        ecrire(avis, size_t(t));
    }
}

// Passes on everything already written, without waiting for more.
void relayerTout(Siege &s) {
    for (int *tube : {&s.sortie, &s.erreurs})
        while (*tube >= 0) {
            pollfd f{*tube, POLLIN, 0};
            if (poll(&f, 1, 0) <= 0 || !(f.revents & (POLLIN | POLLHUP))) break;
            relayer(s, *tube);
        }
}

// What poll watches besides the connection: the program's end, its output, the interruption.
struct Veille {
    pollfd fds[5];
    nfds_t n = 1;
    int fin = -1, sortie = -1, erreurs = -1, interruption = -1; // their places in fds

    Veille(const Siege &s, short evenement, int fdInterruption) {
        fds[0] = {s.fd, evenement, 0};
        if (s.pidfd >= 0) fin = ajouter(s.pidfd);
        if (s.sortie >= 0) sortie = ajouter(s.sortie);
        if (s.erreurs >= 0) erreurs = ajouter(s.erreurs);
        if (fdInterruption >= 0) interruption = ajouter(fdInterruption);
    }
    // Passes on the output that came.
    void relayerSorties(Siege &s) const {
        if (pret(sortie)) relayer(s, s.sortie);
        if (pret(erreurs)) relayer(s, s.erreurs);
    }
    int ajouter(int fd) {
        fds[n] = {fd, POLLIN, 0};
        return int(n++);
    }
    bool pret(int i) const { return i >= 0 && fds[i].revents; }
};

// A whole frame at the start of the buffer: moved into trame.
Echange extraireTrame(Siege &s, protocole::Trame &trame, bool &complete) {
    complete = false;
    if (s.nRecu < 5) return Echange::OK;
    uint32_t longueur;
    memcpy(&longueur, s.recu, 4);
    if (longueur == 0 || longueur - 1 > protocole::TAILLE_MAX) return Echange::TROP_LONGUE;
    if (s.nRecu < 4 + longueur) return Echange::OK;
    trame.type = s.recu[4];
    trame.taille = longueur - 1;
    memcpy(trame.donnees, s.recu + 5, trame.taille);
    s.nRecu -= 4 + longueur;
    memmove(s.recu, s.recu + 4 + longueur, s.nRecu);
    complete = true;
    return Echange::OK;
}

// Takes what has come, without waiting. FIN when the connection is closed.
Echange prendre(Siege &s) {
    const ssize_t n = recv(s.fd, s.recu + s.nRecu, sizeof s.recu - s.nRecu, MSG_DONTWAIT);
    if (n > 0) {
        s.nRecu += uint32_t(n);
        return Echange::OK;
    }
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return Echange::OK;
    return Echange::FIN;
}

} // namespace

bool bacASableDisponible() {
    // Tried once with the very options a player gets: a kernel without user namespaces, or a
    // bubblewrap that cannot start here, is found before any game.
    static const bool disponible = [] {
        const std::string bwrap = programmeBwrap();
        std::string pourquoi;
        if (bwrap.empty()) {
            const char *choix = getenv("VASKOR_BWRAP");
            pourquoi =
                std::string("bubblewrap introuvable : ") + (choix && *choix ? choix : "bwrap");
        } else {
            Lancement essai;
            essai.programme = "/bin/true";
            essai.destination = -2;
            std::vector<std::string> args = commandeBwrap(bwrap, "/bin/true", essai);
            args.resize(std::find(args.begin(), args.end(), "--") - args.begin());
            args.insert(args.end(), {"--", "/bin/true"});
            std::vector<char *> argv;
            for (std::string &a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            const pid_t pid = fork();
            if (pid == 0) {
                const int nulle = open("/dev/null", O_RDWR);
                dup2(nulle, 0);
                dup2(nulle, 1);
                dup2(nulle, 2);
                execv(argv[0], argv.data());
                _exit(127);
            }
            int statut = -1;
            while (pid > 0 && waitpid(pid, &statut, 0) < 0 && errno == EINTR) {}
            if (pid < 0 || !WIFEXITED(statut) || WEXITSTATUS(statut) != 0)
                pourquoi = bwrap + " ne démarre pas ici";
        }
        if (pourquoi.empty()) return true;
        fprintf(stderr,
                "arbitre : bac à sable indisponible (%s) : les joueurs tournent sans, avec les "
                "seules limites de ressources\n",
                pourquoi.c_str());
        return false;
    }();
    return disponible;
}

Erreur lancer(const Lancement &lancement, Siege &siege) {
    siege = Siege{};
    siege.lancement = lancement;
    const bool bac = lancement.bacASable && bacASableDisponible();
    const std::string referee = cheminDuReferee();
    std::vector<std::string> args;
    if (bac)
        args = commandeBwrap(programmeBwrap(), referee, lancement);
    else
        args = commandeDuJoueur(lancement);
    std::vector<char *> argv;
    for (std::string &a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    // Its environment: the referee's. In a sanitizer build without the sandbox, the sanitizer's
    // runtime enforces the memory limit, told through its options (the sandbox's first process
    // does the same inside).
    std::vector<std::string> environnement;
    for (char **e = environ; *e; ++e) environnement.push_back(*e);
    // The player's own variables, in place of the referee's of the same name.
    for (const auto &[nom, valeur] : lancement.environnement) {
        std::erase_if(environnement, [&](const std::string &e) {
            return e.size() > nom.size() && e[nom.size()] == '=' &&
                   e.compare(0, nom.size(), nom) == 0;
        });
        environnement.push_back(nom + "=" + valeur);
    }
#if defined(__SANITIZE_ADDRESS__)
    if (!bac) {
        const char *options = getenv("ASAN_OPTIONS");
        std::erase_if(environnement,
                      [](const std::string &e) { return e.rfind("ASAN_OPTIONS=", 0) == 0; });
        environnement.push_back(
            std::string("ASAN_OPTIONS=") + (options ? options : "") +
            ":hard_rss_limit_mb=" + std::to_string(lancement.limites.memoireMio));
    }
#endif
    std::vector<char *> envp;
    for (std::string &e : environnement) envp.push_back(e.data());
    envp.push_back(nullptr);
    // As root, the sandboxed player is the unprivileged user outside its sandbox as well, when
    // that user may run it.
    const bool changerDUtilisateur = bac && geteuid() == 0 && ouvertATous(lancement.programme) &&
                                     ouvertATous(referee) &&
                                     (lancement.dossier.empty() || ouvertATous(lancement.dossier));

    // Output to nowhere goes straight to /dev/null; to a log, both outputs share one pipe so that
    // the log keeps their order; on a terminal, each has its own.
    int paire[2], tube[2] = {-1, -1}, tubeErreurs[2] = {-1, -1};
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, paire) != 0)
        return echec(std::string("socketpair : ") + strerror(errno));
    const int nulle = lancement.destination == -2 ? open("/dev/null", O_WRONLY | O_CLOEXEC) : -1;
    if ((nulle < 0 && pipe2(tube, O_CLOEXEC) != 0) ||
        (lancement.destination == -1 && pipe2(tubeErreurs, O_CLOEXEC) != 0)) {
        const int e = errno;
        for (int fd : {paire[0], paire[1], tube[0], tube[1], tubeErreurs[0], tubeErreurs[1], nulle})
            if (fd >= 0) close(fd);
        return echec(std::string("pipe : ") + strerror(e));
    }
    const int sortieEnfant = nulle >= 0 ? nulle : tube[1];
    const int erreursEnfant = tubeErreurs[1] >= 0 ? tubeErreurs[1] : sortieEnfant;
    const Limites &m = lancement.limites;
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid == 0) {
        // In the child: only async-signal-safe calls until exec.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent) _exit(127);
        sigset_t tous;
        sigemptyset(&tous);
        sigprocmask(SIG_SETMASK, &tous, nullptr);
        signal(SIGINT, SIG_DFL);
        signal(SIGTERM, SIG_DFL);
        signal(SIGPIPE, SIG_DFL);
        if (lancement.entree >= 0) dup2(lancement.entree, 0);
        dup2(sortieEnfant, 1);
        dup2(erreursEnfant, 2);
        dup2(paire[1], 3); // dup2 clears close-on-exec on the copy
        if (paire[1] == 3) fcntl(3, F_SETFD, 0);
        if (changerDUtilisateur &&
            (setgroups(0, nullptr) != 0 || setgid(PERSONNE) != 0 || setuid(PERSONNE) != 0))
            _exit(126);
        // Without the sandbox, the limits are the program's own; the number of processes is
        // left out, as it would count every process of the user.
        if (!bac) poserLimites(m.memoireMio, 0, m.fichierMio, m.processeurSecondes);
        // Outside the sandbox, it starts in its own folder when it has one (inside, bubblewrap
        // takes it there).
        if (!bac && !lancement.dossier.empty() && chdir(lancement.dossier.c_str()) != 0) _exit(127);
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    for (int fd : {paire[1], tube[1], tubeErreurs[1], nulle})
        if (fd >= 0) close(fd);
    if (pid < 0) {
        for (int fd : {paire[0], tube[0], tubeErreurs[0]})
            if (fd >= 0) close(fd);
        return echec(std::string("fork : ") + strerror(errno));
    }
    siege.pid = pid;
    siege.pidfd = pidfdOuvrir(pid);
    siege.fd = paire[0];
    siege.sortie = tube[0];
    siege.erreurs = tubeErreurs[0];
    return {};
}

Siege siegeReseau(int fd) {
    Siege s;
    s.genre = GenreSiege::RESEAU;
    s.fd = fd;
    s.accueilli = true;
    return s;
}

Echange envoyer(Siege &s, protocole::Type type, const void *donnees, uint32_t taille, int delaiMs,
                int interruption) {
    if (s.fd < 0) return Echange::FIN;
    uint8_t trame[5 + protocole::TAILLE_MAX];
    const uint32_t longueur = taille + 1;
    memcpy(trame, &longueur, 4);
    trame[4] = type;
    memcpy(trame + 5, donnees, taille);
    const auto echeance = Horloge::now() + std::chrono::milliseconds(std::max(delaiMs, 0));
    size_t envoye = 0;
    while (envoye < 5 + size_t(taille)) {
        const ssize_t n =
            send(s.fd, trame + envoye, 5 + taille - envoye, MSG_DONTWAIT | MSG_NOSIGNAL);
        if (n > 0) {
            envoye += size_t(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return Echange::FIN;
        // The seat is not reading: wait for room, relaying its output, until the deadline.
        Veille v(s, POLLOUT, interruption);
        if (poll(v.fds, v.n, resteMs(delaiMs >= 0, echeance)) < 0 && errno != EINTR)
            return Echange::FIN;
        if (v.pret(v.interruption)) return Echange::INTERROMPUE;
        v.relayerSorties(s);
        if (v.pret(v.fin)) return Echange::FIN;
        if (!v.fds[0].revents && delaiMs >= 0 && secondesJusqua(echeance) <= 0)
            return Echange::BLOQUE;
    }
    return Echange::OK;
}

Echange recevoir(Siege &s, protocole::Trame &trame, int delaiMs, int interruption) {
    if (s.fd < 0) return Echange::FIN;
    const auto echeance = Horloge::now() + std::chrono::milliseconds(std::max(delaiMs, 0));
    for (;;) {
        bool complete;
        const Echange e = extraireTrame(s, trame, complete);
        if (e != Echange::OK || complete) return e;
        Veille v(s, POLLIN, interruption);
        const int n = poll(v.fds, v.n, resteMs(delaiMs >= 0, echeance));
        if (n < 0 && errno != EINTR) return Echange::FIN;
        if (v.pret(v.interruption)) return Echange::INTERROMPUE;
        v.relayerSorties(s);
        if (v.fds[0].revents) {
            if (prendre(s) == Echange::FIN) {
                relayerTout(s);
                return Echange::FIN;
            }
            continue;
        }
        if (v.pret(v.fin)) {
            // The program ended: a frame it sent before it did still counts.
            if (prendre(s) == Echange::OK && extraireTrame(s, trame, complete) == Echange::OK &&
                complete)
                return Echange::OK;
            relayerTout(s);
            return Echange::FIN;
        }
        if (n == 0 && delaiMs >= 0 && secondesJusqua(echeance) <= 0) return Echange::DELAI;
    }
}

Faute accueillir(Siege &s, uint8_t couleur, int delaiMs, int interruption, bool &interrompu) {
    protocole::Trame trame;
    switch (recevoir(s, trame, delaiMs, interruption)) {
    case Echange::OK:
        break;
    case Echange::INTERROMPUE:
        interrompu = true;
        return {};
    case Echange::DELAI:
        return {"temps", "pas de salut dans le temps permis"};
    case Echange::TROP_LONGUE:
        return {"protocole", "trame de longueur invalide"};
    default:
        arreter(s, 1000);
        return constaterFin(s, "connexion perdue");
    }
    const char *faute = nullptr;
    protocole::Salut salut;
    if (!protocole::lireBonjour(trame, salut, &faute))
        return {"protocole",
                std::string(faute) + " à l'accueil (" + protocole::nomType(trame.type) + ")"};
    uint8_t d[protocole::TAILLE_BIENVENUE];
    const Echange e = envoyer(s, protocole::BIENVENUE, d, protocole::coderBienvenue(couleur, d),
                              delaiMs, interruption);
    if (e == Echange::INTERROMPUE) {
        interrompu = true;
        return {};
    }
    if (e != Echange::OK) {
        arreter(s, 1000);
        return constaterFin(s, "connexion perdue à l'accueil");
    }
    s.accueilli = true;
    return {};
}

void arreter(Siege &s, int delaiMs) {
    if (s.fd >= 0) {
        close(s.fd);
        s.fd = -1;
    }
    s.nRecu = 0;
    if (s.pid > 0 && !s.termine) {
        if (delaiMs > 0 && s.pidfd >= 0) {
            // Its last output is passed on while it leaves.
            const auto fin = Horloge::now() + std::chrono::milliseconds(delaiMs);
            while (secondesJusqua(fin) > 0) {
                Veille v(s, 0, -1);
                v.fds[0].fd = -1; // the connection is closed: only the end and the output
                if (poll(v.fds, v.n, resteMs(true, fin)) < 0 && errno != EINTR) break;
                if (v.pret(v.fin)) break;
                v.relayerSorties(s);
            }
        }
        pid_t r;
        // Without a pidfd (an old kernel, or under a tool that does not know it), the end is
        // looked for every few milliseconds.
        const auto fin = Horloge::now() + std::chrono::milliseconds(s.pidfd < 0 ? delaiMs : 0);
        while (((r = wait4(s.pid, &s.statut, WNOHANG, &s.usage)) == 0 && secondesJusqua(fin) > 0) ||
               (r < 0 && errno == EINTR)) {
            relayerTout(s);
            usleep(2000);
        }
        if (r == 0) {
            // Killing the sandbox's outer process ends the sandbox and all it holds.
            kill(s.pid, SIGKILL);
            s.tue = true;
            while (wait4(s.pid, &s.statut, 0, &s.usage) < 0 && errno == EINTR) {}
        }
        s.termine = true;
    }
    relayerTout(s);
    for (int *fd : {&s.pidfd, &s.sortie, &s.erreurs})
        if (*fd >= 0) close(*fd), *fd = -1;
}

Faute constaterFin(const Siege &s, const std::string &quoi) {
    // A person closes the connection only by leaving the game (end of input, the page's button).
    if (s.genre == GenreSiege::PERSONNE) return {"abandon", "la personne a quitté la partie"};
    if (s.pid <= 0) return {"connexion", quoi}; // a network peer: nothing more is known
    if (s.tue) return {"connexion", quoi + " (le joueur a fermé sa connexion)"};
    // A sandbox's outer process ends as its player did: 128 + the signal that killed it.
    const bool bac = s.lancement.bacASable && bacASableDisponible();
    // A program that ended in trouble near its memory limit ran out of memory: allocations fail
    // at the limit, and what follows is an abort or a crash. In a sandbox, the referee's own
    // program between bubblewrap and the player tells it by its exit code.
    int signal = WIFSIGNALED(s.statut) ? WTERMSIG(s.statut) : 0;
    const int code = WIFEXITED(s.statut) ? WEXITSTATUS(s.statut) : 0;
    if (bac && code > 128 && code < 128 + 65) signal = code - 128;
    const bool memoire = (bac && code == CODE_MEMOIRE) ||
                         (!bac && (signal || code) &&
                          s.usage.ru_maxrss >= s.lancement.limites.memoireMio * 1024 / 2);
    std::string comment;
    if (signal) {
        const char *nom = strsignal(signal);
        comment = "tué par le signal " + std::to_string(signal) +
                  (nom ? std::string(" (") + nom + ")" : "");
    } else {
        comment = "terminé avec le code " + std::to_string(code);
    }
    const std::string detail = quoi + " (" + comment + ")";
    const Limites &m = s.lancement.limites;
    if (signal == SIGXCPU) return {"processeur", "temps de processeur dépassé (" + comment + ")"};
    if (signal == SIGXFSZ) return {"fichier", "fichier trop grand (" + comment + ")"};
    if (memoire)
        return {"mémoire", "mémoire dépassée (limite de " + std::to_string(m.memoireMio) + " Mio)"};
    if (signal || code) return {"plantage", detail};
    return {"connexion", detail};
}

void nouvellePartie(Siege &s) {
    s.sortieEcrite = 0;
    s.sortieCoupee = false;
}

int entrerDansLeBac(int argc, char **argv) {
    // arbitre --dans-le-bac-a-sable MEMOIRE PROCESSUS FICHIER PROCESSEUR PROGRAMME ARGS...
    if (argc < 7) return 127;
    const long memoire = atol(argv[2]);
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizer's runtime enforces the memory limit in its stead.
    std::string options = getenv("ASAN_OPTIONS") ? getenv("ASAN_OPTIONS") : "";
    options += ":hard_rss_limit_mb=" + std::to_string(memoire);
    setenv("ASAN_OPTIONS", options.c_str(), 1);
#endif
    poserLimites(memoire, atol(argv[3]), atol(argv[4]), atol(argv[5]));
    prctl(PR_SET_NAME, "bac-a-sable"); // what the player sees of it
    // This program is the sandbox's first process, which nothing inside may signal; the player
    // runs as its child, so that its end and its peak memory are known here (the referee,
    // outside, only sees this process). Orphans are reaped as they come; when the player ends,
    // this process ends, and the kernel ends every process left in the sandbox with it.
    const pid_t joueur = fork();
    if (joueur == 0) {
        execv(argv[6], argv + 6);
        fprintf(stderr, "arbitre : %s : %s\n", argv[6], strerror(errno));
        _exit(127);
    }
    if (joueur < 0) return 127;
    close(3);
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
