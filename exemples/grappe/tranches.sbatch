#!/bin/bash
# One share of a tournament per task of a Slurm job array (submitted by soumettre.sh):
#   sbatch --array=1-N --cpus-per-task=C --mem-per-cpu=M tranches.sbatch DOSSIER [options de tournoi] JOUEUR...
# Task I of N plays share I/N, C games at once, into DOSSIER/tranche-I-sur-N.jsonl. Run again (a
# requeued task), it resumes that file. Its node is checked first (DOSSIER/verifier-noeud.sh, which
# soumettre.sh puts there): a node without the sandbox, or where a player is missing or cannot
# start, fails at once, saying which, and plays nothing.
#SBATCH --job-name=vaskor-tranches
set -euo pipefail
dossier=$1
shift
arbitre=${ARBITRE:-arbitre}
# Any array (1-8, 0-7, ...) numbers its shares from 1.
i=$((SLURM_ARRAY_TASK_ID - SLURM_ARRAY_TASK_MIN + 1))
n=$SLURM_ARRAY_TASK_COUNT
# The cores Slurm gave this task, not those of the whole node.
jobs=${SLURM_CPUS_PER_TASK:-${SLURM_CPUS_ON_NODE:-1}}

bash "$dossier/verifier-noeud.sh" "$@"
exec "$arbitre" tournoi "$@" --jobs "$jobs" --tranche "$i/$n" --sortie "$dossier/tranche-$i-sur-$n.jsonl"
