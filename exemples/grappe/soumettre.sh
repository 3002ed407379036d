#!/bin/bash
# soumettre.sh N DOSSIER [options de tournoi] JOUEUR...
#
# Submits a tournament to Slurm as a job array of N shares (tranches.sbatch, one share per array
# task), and the merge (classement.sbatch), which starts once every share has ended well
# (afterok). The shares' records, their logs and the standings (classement.txt) land in DOSSIER,
# which every node must see (a shared folder). The referee is $ARBITRE, "arbitre" from PATH by
# default: an installed copy, at the same path on every node. CPUS (4 by default) is the cores
# each share asks for: it plays that many games at once.
set -euo pipefail
if [ $# -lt 2 ]; then
    echo "usage : $0 N DOSSIER [options de tournoi] JOUEUR..." >&2
    exit 2
fi
ici=$(cd "$(dirname "$0")" && pwd)
n=$1 dossier=$2
shift 2
mkdir -p "$dossier"
dossier=$(cd "$dossier" && pwd)

# --parsable prints "id" or "id;cluster".
tranches=$(sbatch --parsable --array="1-$n" --cpus-per-task="${CPUS:-4}" \
    --output="$dossier/tranche-%a.log" "$ici/tranches.sbatch" "$dossier" "$@")
tranches=${tranches%%;*}
# Without --kill-on-invalid-dep, a merge whose shares failed would wait in the queue for ever.
classement=$(sbatch --parsable --dependency="afterok:$tranches" --kill-on-invalid-dep=yes \
    --output="$dossier/classement.log" "$ici/classement.sbatch" "$dossier")
classement=${classement%%;*}
echo "Tranches : travail $tranches (1 à $n) ; classement : travail $classement, dans $dossier/classement.txt"
