// The seccomp filter of the sandbox: every system call is allowed but those that no player needs
// and that would reach past the sandbox or the machine's state: tracing or reading other
// processes (ptrace, process_vm_*, pidfd_getfd), the kernel's keys, BPF and performance
// counters, mounts and new namespaces (user namespaces above all), modules, kexec, the clocks,
// reboot and swap, io_uring, terminal input injection (TIOCSTI). Those fail with EPERM. System
// calls of another architecture (32-bit calls on a 64-bit machine) end the process, as they
// would bypass the filter's numbers.
#pragma once

#include "commun/erreur.h"

namespace arbitre {

// The filter as bubblewrap reads it (--seccomp): a descriptor on its compiled program, read
// from the start, closed on exec (the caller keeps it open for bubblewrap only).
Erreur filtreSeccomp(int &fd);

} // namespace arbitre
