// The control groups of one sandbox: the kernel's memory controller bounds everything the
// sandbox's processes hold, the pages of its tmpfs (/tmp, /dev/shm) and of memfd files included,
// which an address-space limit does not count; the process controller bounds how many processes
// and threads it runs, apart from every other sandbox of the same user.
//
// Either hierarchy serves: version 2 where the referee's group may hand the controllers down,
// else version 1's memory and pids hierarchies. The referee creates a group per sandbox under
// its own, and removes it once the sandbox has ended (or, killed outright, at its next start).
// Creating groups needs the right to write there (root, or a group delegated to the user); where
// none is usable, the sandbox falls back on per-process limits and sized tmpfs (bac_a_sable.h).
#pragma once

#include "commun/erreur.h"

#include <string>

namespace arbitre {

struct Groupe {
    std::string memoire;       // the memory group's folder; empty: no group
    std::string processus;     // the process group's folder (the same as memoire in version 2)
    int entrees[2] = {-1, -1}; // their cgroup.procs, open for the sandbox to join
};

// Whether groups can be made here; said once on standard error when they cannot. The first call
// also removes the groups that referees killed outright left behind.
bool groupesDisponibles();

// The groups of one sandbox, its memory bounded to memoireMio MiB (swap included) and its
// processes to processus.
Erreur creerGroupe(long memoireMio, long processus, Groupe &g);

// In the sandbox's outer process, between fork and exec: joins the groups. Async-signal-safe.
bool rejoindre(const Groupe &g);

// Once the sandbox's outer process has joined them: closes what it needed to.
void fermerEntrees(Groupe &g);

// Whether the kernel had to kill a process of the group for want of memory.
bool memoireEpuisee(const Groupe &g);

// Kills what is left in the groups and removes them; harmless on a group already removed.
void supprimerGroupe(Groupe &g);

} // namespace arbitre
