#!/bin/bash
# Every node of a list checked at once, before any share is given out (submitted by soumettre.sh
# when VERIFIER_NOEUDS names the nodes):
#   sbatch --nodelist=NOEUDS verifier.sbatch DOSSIER [options de tournoi] JOUEUR...
# One task per node runs DOSSIER/verifier-noeud.sh there; the job fails when any node does, and
# the shares, which depend on it (afterok), are then never started.
#SBATCH --job-name=vaskor-verification
#SBATCH --ntasks-per-node=1
#SBATCH --cpus-per-task=1
set -euo pipefail
dossier=$1
shift
srun --ntasks-per-node=1 --label bash "$dossier/verifier-noeud.sh" "$@"
