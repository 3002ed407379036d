// The sandbox a local player runs in, built the way contest judges build theirs, with bubblewrap:
//
// - its own process, network, IPC and host-name namespaces: it sees only its own processes, has
//   no network and cannot signal anything outside;
// - a root of its own that holds only what a program needs to run: the system's program and
//   library folders (/usr and the links into it) read-only, the few files of /etc that the
//   loader and the C library read, the player's program, its folder and the folders its
//   libraries are searched in (read-only, at the same paths), the kits and the messages'
//   catalogues beside the referee (read-only), its working folder when it has one
//   (read-only), a folder it writes in when it has one (a compiler's output), a fresh /proc, a
//   minimal read-only /dev with a small /dev/shm, and an empty /tmp of its own where it starts.
//   Never the host's /, /home, /root, /run, /var or /tmp;
// - an environment built from nothing: PATH, HOME and TMPDIR of the sandbox, the referee's
//   language (LANG, and LANGUAGE, LC_ALL, LC_MESSAGES when set), then the player's own
//   variables, given to the player alone;
// - a seccomp filter (filtre.h) that refuses what no player needs and a sandbox must not allow;
// - the unprivileged user 65534, inside and outside, whatever folder its program lies in. As
//   root, bubblewrap builds the sandbox with root's rights (it can reach any folder to bind) and
//   the sandbox's first process, which keeps only the right to change users, becomes that user
//   before it starts the player; as another user, the sandbox is a user namespace of that user's;
// - memory, processes, file size and processor time bounded (groupe.h for the memory controller).
//
// The sandbox's first process is the referee's own program (entrerDansLeBac): it sets the
// limits, starts the player as its child and reports how it ended, then the sandbox ends.
#pragma once

#include "commun/erreur.h"
#include "sieges/siege.h"

#include <string>
#include <vector>

namespace arbitre {

// The bubblewrap program: VASKOR_BWRAP when set (a path or a name), else bwrap from the PATH;
// empty when there is none.
std::string programmeBwrap();

// What bubblewrap is given for one player: its command line, which ends with the sandbox's
// first process and the player's own command, and the descriptors it reads as it sets up (a
// program copied in, the seccomp filter), to be kept open across the exec.
struct CommandeBac {
    std::vector<std::string> arguments;
    std::vector<int> descripteurs;
};
// groupe: whether a memory controller bounds the whole sandbox (then no address-space limit is
// set, and the tmpfs are bounded by it too). An error when the player cannot be run safely (a
// working folder that would show the host, say).
Erreur commandeBac(const std::string &bwrap, const std::string &referee, const Lancement &l,
                   bool groupe, CommandeBac &commande);
void fermer(CommandeBac &commande);

// The environment of the bubblewrap program itself: only a PATH, so that nothing of the user's
// (a loader variable, a token) reaches it or the sandbox.
std::vector<std::string> environnementDeBwrap();

// Whether a player's variable may be set: loader variables (LD_*) would run code of the
// player's choice in programs that are not the player's.
Erreur verifierVariable(const std::string &nom);

// The player's own command: its program, the host's option, then its arguments, after "--"
// when the first of them would otherwise be taken for one of the host's options.
std::vector<std::string> commandeDuJoueur(const Lancement &l);

// The limits a process sets on itself before it becomes the player (0 for memory or processes:
// none). Memory is left to the address sanitizer's own limit in a sanitizer build, whose shadow
// memory no address-space limit allows. Async-signal-safe.
void poserLimites(long memoireMio, long processus, long fichierMio, long processeur);

// Whether a player's working folder may be shown to it in its sandbox: not /, nor anything the
// sandbox makes its own (/proc, /sys, /dev, /run, /etc), which would show the host's.
Erreur verifierDossier(const std::string &dossier);

// Entry of the referee's program as the sandbox's first process (argv: OPTION_BAC, memory in
// MiB (0: no address-space limit), processes (0: none), file size in MiB, processor seconds, the
// number of the player's variables, those variables as NAME=VALUE, then the player's command).
int entrerDansLeBac(int argc, char **argv);
inline constexpr const char *OPTION_BAC = "--dans-le-bac-a-sable";
// Its exit code when the player ended in trouble near its memory limit.
inline constexpr int CODE_MEMOIRE = 125;

} // namespace arbitre
