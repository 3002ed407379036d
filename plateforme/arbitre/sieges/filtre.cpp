#include "sieges/filtre.h"

#include "langue.h"

#include <cerrno>
#include <cstring>
#include <sched.h>
#include <seccomp.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace arbitre {

namespace {

constexpr const char *REFUSES[] = {
    // Other processes.
    "ptrace", "process_vm_readv", "process_vm_writev", "pidfd_getfd", "kcmp",
    // The kernel's keys, BPF, performance counters, the kernel's log.
    "keyctl", "add_key", "request_key", "bpf", "perf_event_open", "syslog", "lookup_dcookie",
    // Mounts, roots, namespaces, handles that open files past the mounts.
    "mount", "umount2", "pivot_root", "chroot", "move_mount", "open_tree", "fsopen", "fsconfig",
    "fsmount", "fspick", "mount_setattr", "unshare", "setns", "open_by_handle_at",
    "name_to_handle_at",
    // Modules, kexec, reboot, swap, accounting, quotas.
    "init_module", "finit_module", "delete_module", "kexec_load", "kexec_file_load", "reboot",
    "swapon", "swapoff", "acct", "quotactl",
    // The machine's clocks and names.
    "clock_settime", "clock_adjtime", "adjtimex", "settimeofday", "sethostname", "setdomainname",
    // Raw ports, terminals, faults handled in user space, io_uring (a way around the filter).
    "iopl", "ioperm", "vhangup", "userfaultfd", "io_uring_setup", "io_uring_enter",
    "io_uring_register", "fanotify_init", "uselib"};

} // namespace

Erreur filtreSeccomp(int &fd) {
    fd = -1;
    scmp_filter_ctx ctx = seccomp_init(SCMP_ACT_ALLOW);
    if (!ctx) return echec(_("seccomp_init failed"));
    int r = 0;
    for (const char *nom : REFUSES) {
        const int numero = seccomp_syscall_resolve_name(nom);
        if (numero == __NR_SCMP_ERROR) continue; // not on this architecture
#if defined(__SANITIZE_ADDRESS__)
        // In a sanitizer build, the leak checker stops the threads of the process it checks
        // through ptrace: a player checks itself. Other processes stay out of reach, as the
        // kernel refuses to trace another user's or a sandbox's first process.
        if (strcmp(nom, "ptrace") == 0) continue;
#endif
        r = r ?: seccomp_rule_add(ctx, SCMP_ACT_ERRNO(EPERM), numero, 0);
    }
    // New namespaces through clone, and clone3 whose flags a filter cannot read (the C library
    // falls back on clone when it is refused with ENOSYS).
    for (const uint64_t espace : {CLONE_NEWUSER, CLONE_NEWNS, CLONE_NEWPID, CLONE_NEWNET,
                                  CLONE_NEWIPC, CLONE_NEWUTS, CLONE_NEWCGROUP})
        r = r
                ?: seccomp_rule_add(ctx, SCMP_ACT_ERRNO(EPERM), SCMP_SYS(clone), 1,
                                    SCMP_A0(SCMP_CMP_MASKED_EQ, espace, espace));
    r = r ?: seccomp_rule_add(ctx, SCMP_ACT_ERRNO(ENOSYS), SCMP_SYS(clone3), 0);
    for (const unsigned long requete : {TIOCSTI, TIOCLINUX})
        r = r
                ?: seccomp_rule_add(ctx, SCMP_ACT_ERRNO(EPERM), SCMP_SYS(ioctl), 1,
                                    SCMP_A1(SCMP_CMP_MASKED_EQ, 0xffffffffu, requete));
    if (r == 0) {
        fd = memfd_create("filtre-seccomp", MFD_CLOEXEC);
        if (fd < 0) r = -errno;
    }
    if (r == 0) r = seccomp_export_bpf(ctx, fd);
    seccomp_release(ctx);
    if (r == 0 && lseek(fd, 0, SEEK_SET) != 0) r = -errno;
    if (r != 0) {
        if (fd >= 0) close(fd), fd = -1;
        return echec(langue::formater(_("seccomp filter: %s"), strerror(-r)));
    }
    return {};
}

} // namespace arbitre
