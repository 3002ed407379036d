// With a CSV table on standard output, that output carries the CSV alone: until the end, standard
// output is standard error, so that nothing else the series prints (players found, progress,
// reports, standings in text) can reach the CSV.
#pragma once

#include "rapports/classement.h"

namespace arbitre {

// Puts standard error in the place of standard output when a CSV table goes there; returns the
// CSV's descriptor, or -1 when nothing was changed.
int reserverSortieCsv(const SortiesCsv &csv);

// Gives standard output back to the CSV, for the tables alone.
void rendreSortieCsv(int fd);

} // namespace arbitre
