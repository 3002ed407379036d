#!/bin/bash
# slurm.sh BUILD EXEMPLES ESSAI CMAKE
#
# A tournament on a one-node Slurm, as exemples/grappe/soumettre.sh submits it: this test starts
# munged (a throw-away key), slurmctld and slurmd on loopback, with their configuration, state and
# logs in its own folder, submits the check of the node, a job array of three shares that depends
# on it, asking for the memory of their games, and the merge that depends on them, and waits for
# the queue to empty. The merged standings must be those of the same tournament
# played here in one go. Exits 77 when Slurm or munge is missing or a daemon cannot start here;
# stops every daemon it started, whatever happens.
set -euo pipefail
build=$1 exemples=$2 essai=$3 cmake=$4
source "$(dirname "$0")/commun.sh"

source "$(dirname "$0")/slurm_local.sh"
demarrerSlurm

installer
classementSurUneMachine

# Each share asks for the memory of a game per core: two players of 1024 MiB (the referee's
# default) and the referee's 256. A node with less (RealMemory, as slurmd counts it) could never
# run it: the test then asks for half of what the node has.
memoireNoeud=$(sed -n 's/.*RealMemory=\([0-9]*\).*/\1/p' <<<"$materiel")
attendue="Mémoire : 2304 Mio par cœur (deux joueurs de 1024 Mio et l'arbitre)."
if [ -n "$memoireNoeud" ] && [ "$memoireNoeud" -lt 2304 ]; then
    export MEMOIRE_PAR_COEUR=$((memoireNoeud / 2))
    attendue="Mémoire : $MEMOIRE_PAR_COEUR Mio par cœur (MEMOIRE_PAR_COEUR)."
fi

resultats=$essai/resultats
# The node is checked by a job of its own (srun on every node listed) before the shares start.
CPUS=1 VERIFIER_NOEUDS=$noeud "$exemples/grappe/soumettre.sh" 3 "$resultats" "${TOURNOI[@]}" |
    tee "$essai/soumission.log"
grep -qxF "$attendue" "$essai/soumission.log" || echec "la demande de mémoire n'est pas « $attendue »"
# ... and Slurm has it, as the memory of each of the shares' cores.
travail=$(sed -n 's/^Tranches : travail \([0-9]*\) .*/\1/p' "$essai/soumission.log")
memoire=$(sed -n 's/^Mémoire : \([0-9]*\) Mio.*/\1/p' "$essai/soumission.log")
scontrol show job "$travail" | grep -q "MinMemoryCPU=${memoire}M" ||
    { scontrol show job "$travail"; echec "les tranches ne demandent pas ${memoire} Mio par cœur"; }
for _ in $(seq 600); do
    [ -z "$(squeue -h -o %i)" ] && break
    sleep 0.5
done
[ -z "$(squeue -h -o %i)" ] || { squeue; journaux; echec "les travaux ne finissent pas"; }
for f in "$resultats"/*.log; do
    echo "=== ${f##*/}"
    cat "$f"
done
grep -qx "0: Tous les joueurs sont prêts sur $(hostname)." "$resultats/verification.log" ||
    { journaux; echec "le nœud n'a pas été vérifié avant les tranches"; }
[ -s "$resultats/classement.txt" ] || { journaux; echec "le travail de classement n'a rien écrit"; }
# Its log holds what the merge said on standard error: nothing, every share being there and whole.
comparer "$resultats/classement.txt" "$resultats/classement.log"
