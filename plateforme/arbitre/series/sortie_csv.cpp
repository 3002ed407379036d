/*
 * Swaps standard output and back by duplicating descriptors; what reserverSortieCsv returns goes
 * to rendreSortieCsv.
 */
#include "series/sortie_csv.h"

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace arbitre {

int reserverSortieCsv(const SortiesCsv &csv) {
    if (!csv.surSortieStandard()) return -1;
    fflush(stdout);
    const int fd = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
    if (fd >= 0) dup2(STDERR_FILENO, STDOUT_FILENO);
    return fd;
}

void rendreSortieCsv(int fd) {
    if (fd < 0) return;
    // Flushed before the switch, or text still buffered would land in the CSV.
    fflush(stdout);
    dup2(fd, STDOUT_FILENO);
    close(fd);
}

} // namespace arbitre
