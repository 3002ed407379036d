#!/bin/bash
# The standings of a tournament's shares (submitted by soumettre.sh, after the job array):
#   sbatch --dependency=afterok:ARRAY classement.sbatch DOSSIER
# Writes DOSSIER/classement.txt; a share missing or cut short is said in this job's log.
#SBATCH --job-name=vaskor-classement
#SBATCH --cpus-per-task=1
set -euo pipefail
dossier=$1
"${ARBITRE:-arbitre}" classement "$dossier"/tranche-*.jsonl >"$dossier/classement.txt"
