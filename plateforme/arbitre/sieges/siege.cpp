#include "sieges/siege.h"

#include "commun/processus.h"
#include "commun/texte.h"
#include "sieges/bac_a_sable.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace arbitre {

namespace {

using Horloge = std::chrono::steady_clock;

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

// The program's bytes as a terminal may show them: every control character but the line's end
// and the tab escaped (affichable), so that a player cannot clear the screen, retitle the
// window, write to the clipboard or rewrite a line of the referee's. A character cut at the end
// of a read waits for the rest (until the pipe closes: fin).
std::string pourLeTerminal(Siege &s, int quel, const char *octets, size_t n, bool fin) {
    std::string texte(s.entame[quel], s.nEntame[quel]);
    texte.append(octets, n);
    s.nEntame[quel] = 0;
    for (size_t recul = 1; !fin && recul <= 3 && recul <= texte.size(); ++recul) {
        const uint8_t c = uint8_t(texte[texte.size() - recul]);
        if ((c & 0xc0) == 0x80) continue; // a continuation byte: look further back
        const size_t attendu = c >= 0xf0 ? 4 : c >= 0xe0 ? 3 : c >= 0xc0 ? 2 : 1;
        if (attendu > recul) {
            s.nEntame[quel] = uint8_t(recul);
            memcpy(s.entame[quel], texte.data() + texte.size() - recul, recul);
            texte.resize(texte.size() - recul);
        }
        break;
    }
    std::string r;
    size_t debut = 0;
    for (size_t k = 0; k <= texte.size(); ++k)
        if (k == texte.size() || texte[k] == '\n' || texte[k] == '\t') {
            r += affichable(texte.substr(debut, k - debut));
            if (k < texte.size()) r += texte[k];
            debut = k + 1;
        }
    return r;
}

// Passes on what the program wrote on one of its pipes, up to its allowance for the game.
void relayer(Siege &s, int &tube) {
    char tampon[65536];
    const ssize_t n = read(tube, tampon, sizeof tampon);
    const int quel = &tube == &s.erreurs ? 1 : 0;
    if (n <= 0) {
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) return;
        close(tube);
        tube = -1;
        if (s.nEntame[quel] > 0) {
            const std::string reste = pourLeTerminal(s, quel, "", 0, true);
            const int vers = quel ? STDERR_FILENO : STDOUT_FILENO;
            if (write(vers, reste.data(), reste.size()) < 0) return;
        }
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
    if (s.echapper[quel]) {
        const std::string vu = pourLeTerminal(s, quel, tampon, garde, false);
        ecrire(vu.data(), vu.size());
    } else if (prefixe.empty()) {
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

// The argv or envp of the strings, for exec.
std::vector<char *> pointeurs(std::vector<std::string> &mots) {
    std::vector<char *> p;
    for (std::string &m : mots) p.push_back(m.data());
    p.push_back(nullptr);
    return p;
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
            CommandeBac commande;
            if (const Erreur e = commandeBac(bwrap, "/bin/true", essai, false, commande))
                pourquoi = e.raison;
            std::vector<std::string> &args = commande.arguments;
            args.resize(size_t(std::find(args.begin(), args.end(), "--") - args.begin()));
            args.insert(args.end(), {"--", "/bin/true"});
            std::vector<std::string> env = environnementDeBwrap();
            const std::vector<char *> argv = pointeurs(args), envp = pointeurs(env);
            const pid_t pid = pourquoi.empty() ? fork() : -1;
            if (pid == 0) {
                const int nulle = open("/dev/null", O_RDWR);
                dup2(nulle, 0);
                dup2(nulle, 1);
                dup2(nulle, 2);
                for (const int fd : commande.descripteurs) fcntl(fd, F_SETFD, 0);
                execve(argv[0], argv.data(), envp.data());
                _exit(127);
            }
            fermer(commande);
            int statut = -1;
            while (pid > 0 && waitpid(pid, &statut, 0) < 0 && errno == EINTR) {}
            if (pourquoi.empty() && (pid < 0 || !WIFEXITED(statut) || WEXITSTATUS(statut) != 0))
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
    std::vector<std::string> args, environnement;
    CommandeBac commande;
    if (bac) {
        // Its memory, tmpfs included, is bounded by a group of its own where the machine allows.
        const Limites &m = lancement.limites;
        const bool groupe =
            groupesDisponibles() && !creerGroupe(m.memoireMio, m.processus, siege.groupe);
        if (const Erreur e =
                commandeBac(programmeBwrap(), cheminDuProgramme(), lancement, groupe, commande)) {
            supprimerGroupe(siege.groupe);
            return e;
        }
        args = commande.arguments;
        environnement = environnementDeBwrap();
    } else {
        // Its environment: the referee's, with its own variables in place of the referee's of
        // the same name. In a sanitizer build, the sanitizer's runtime enforces the memory
        // limit, told through its options (the sandbox's first process does the same inside).
        args = commandeDuJoueur(lancement);
        for (char **e = environ; *e; ++e) environnement.push_back(*e);
        for (const auto &[nom, valeur] : lancement.environnement) {
            std::erase_if(environnement, [&](const std::string &e) {
                return e.size() > nom.size() && e[nom.size()] == '=' &&
                       e.compare(0, nom.size(), nom) == 0;
            });
            environnement.push_back(nom + "=" + valeur);
        }
#if defined(__SANITIZE_ADDRESS__)
        const char *options = getenv("ASAN_OPTIONS");
        std::erase_if(environnement,
                      [](const std::string &e) { return e.rfind("ASAN_OPTIONS=", 0) == 0; });
        environnement.push_back(
            std::string("ASAN_OPTIONS=") + (options ? options : "") +
            ":hard_rss_limit_mb=" + std::to_string(lancement.limites.memoireMio));
#endif
    }
    const std::vector<char *> argv = pointeurs(args), envp = pointeurs(environnement);
    // Only a person types to a program (humain); any other reads nothing.
    const int entree = lancement.clavier ? STDIN_FILENO : open("/dev/null", O_RDONLY | O_CLOEXEC);
    const auto abandonner = [&](const std::string &quoi, int erreur,
                                std::initializer_list<int> fds) {
        for (int fd : fds)
            if (fd >= 0) close(fd);
        if (entree != STDIN_FILENO && entree >= 0) close(entree);
        fermer(commande);
        supprimerGroupe(siege.groupe);
        return echec(quoi + " : " + strerror(erreur));
    };
    if (entree < 0) return abandonner("/dev/null", errno, {});

    // Output to nowhere goes straight to /dev/null; to a log, both outputs share one pipe so that
    // the log keeps their order; on a terminal, each has its own.
    int paire[2], tube[2] = {-1, -1}, tubeErreurs[2] = {-1, -1};
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, paire) != 0)
        return abandonner("socketpair", errno, {});
    const int nulle = lancement.destination == -2 ? open("/dev/null", O_WRONLY | O_CLOEXEC) : -1;
    if ((nulle < 0 && pipe2(tube, O_CLOEXEC) != 0) ||
        (lancement.destination == -1 && pipe2(tubeErreurs, O_CLOEXEC) != 0))
        return abandonner(
            "pipe", errno,
            {paire[0], paire[1], tube[0], tube[1], tubeErreurs[0], tubeErreurs[1], nulle});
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
        dup2(entree, 0);
        dup2(sortieEnfant, 1);
        dup2(erreursEnfant, 2);
        dup2(paire[1], 3); // dup2 clears close-on-exec on the copy
        if (paire[1] == 3) fcntl(3, F_SETFD, 0);
        // The sandbox joins its groups, and bubblewrap reads what it is given to set it up.
        if (!rejoindre(siege.groupe)) _exit(126);
        for (const int fd : commande.descripteurs) fcntl(fd, F_SETFD, 0);
        // Without the sandbox, the limits are the program's own; the number of processes is
        // left out, as it would count every process of the user.
        if (!bac) poserLimites(m.memoireMio, 0, m.fichierMio, m.processeurSecondes);
        // Outside the sandbox, it starts in its own folder when it has one (inside, bubblewrap
        // takes it there).
        if (!bac && !lancement.dossier.empty() && chdir(lancement.dossier.c_str()) != 0) _exit(127);
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    if (pid < 0)
        return abandonner(
            "fork", errno,
            {paire[0], paire[1], tube[0], tube[1], tubeErreurs[0], tubeErreurs[1], nulle});
    for (int fd : {paire[1], tube[1], tubeErreurs[1], nulle})
        if (fd >= 0) close(fd);
    if (entree != STDIN_FILENO) close(entree);
    fermer(commande);
    fermerEntrees(siege.groupe);
    // On a terminal, what it writes is shown with its control characters escaped.
    siege.echapper[0] = lancement.destination == -1 && isatty(STDOUT_FILENO);
    siege.echapper[1] = lancement.destination == -1 && isatty(STDERR_FILENO);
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
    // Its groups go once it has ended, and tell whether the kernel killed for want of memory.
    if (!s.groupe.memoire.empty()) {
        s.memoireEpuisee = memoireEpuisee(s.groupe);
        supprimerGroupe(s.groupe);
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
    const bool memoire = s.memoireEpuisee || (bac && code == CODE_MEMOIRE) ||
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

} // namespace arbitre
