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

for p in munged slurmctld slurmd sbatch squeue sinfo scancel; do
    command -v "$p" >/dev/null || PATH=$PATH:/usr/sbin command -v "$p" >/dev/null ||
        sauter "$p est absent (paquets slurm-wlm et munge)"
done
export PATH=$PATH:/usr/sbin
# slurmd starts each job as its user, which only root may do.
[ "$(id -u)" = 0 ] || sauter "slurmd doit être lancé par root pour exécuter des travaux"

rm -rf "$essai"
mkdir -p "$essai"
essai=$(cd "$essai" && pwd)
export SLURM_CONF=$essai/slurm.conf
pids=()
arreter() {
    # Jobs first, while slurmd is there to end them; then the daemons, last started first.
    scancel --quiet --full --signal=KILL --partition=essai 2>/dev/null || true
    local k
    for ((k = ${#pids[@]} - 1; k >= 0; k--)); do
        kill "${pids[k]}" 2>/dev/null || true
        wait "${pids[k]}" 2>/dev/null || true
    done
}
trap arreter EXIT
journaux() {
    for f in munged slurmctld slurmd; do
        echo "--- $f"
        tail -15 "$essai/$f.log" 2>/dev/null || true
    done
}

mkdir -m 0700 "$essai/munge"
head -c 1024 /dev/urandom >"$essai/munge/munge.key"
chmod 0400 "$essai/munge/munge.key"
socket=$essai/munge/munge.socket
munged --foreground --force --key-file="$essai/munge/munge.key" --socket="$socket" \
    --pid-file="$essai/munge/munged.pid" --seed-file="$essai/munge/seed" \
    --log-file="$essai/munged.log" 2>>"$essai/munged.log" &
pids+=($!)
for _ in $(seq 50); do
    [ -S "$socket" ] && break
    kill -0 "${pids[0]}" 2>/dev/null || break
    sleep 0.1
done
[ -S "$socket" ] || sauter "munged ne démarre pas ici : $(tail -3 "$essai/munged.log" | tr '\n' ' ')"

noeud=$(hostname -s)
# The node as slurmd sees it (CPUs, sockets, memory), so that its registration is accepted.
materiel=$(slurmd -C | head -1 | sed 's/^NodeName=[^ ]* //; s/ UpTime=.*//')
mkdir -p "$essai/etat" "$essai/spool"
cat >"$SLURM_CONF" <<FIN
ClusterName=essai
SlurmctldHost=$noeud(127.0.0.1)
SlurmctldPort=$(portLibre)
SlurmdPort=$(portLibre)
SlurmUser=root
SlurmdUser=root
AuthType=auth/munge
CredType=cred/munge
AuthInfo=socket=$socket
StateSaveLocation=$essai/etat
SlurmdSpoolDir=$essai/spool
SlurmctldPidFile=$essai/slurmctld.pid
SlurmdPidFile=$essai/slurmd.pid
SlurmctldLogFile=$essai/slurmctld.log
SlurmdLogFile=$essai/slurmd.log
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
JobAcctGatherType=jobacct_gather/none
AccountingStorageType=accounting_storage/none
JobCompType=jobcomp/none
SelectType=select/cons_tres
SelectTypeParameters=CR_CPU
SchedulerType=sched/builtin
MpiDefault=none
ReturnToService=2
MailProg=/bin/true
NodeName=$noeud NodeAddr=127.0.0.1 $materiel State=UNKNOWN
PartitionName=essai Nodes=$noeud Default=YES MaxTime=INFINITE State=UP
FIN

slurmctld -D -c -i -f "$SLURM_CONF" 2>>"$essai/slurmctld.log" &
pids+=($!)
slurmd -D -N "$noeud" -f "$SLURM_CONF" 2>>"$essai/slurmd.log" &
pids+=($!)
etat=
for _ in $(seq 150); do
    etat=$(sinfo -h -n "$noeud" -o %t 2>/dev/null || true)
    [ "$etat" = idle ] && break
    sleep 0.2
done
[ "$etat" = idle ] || { journaux; sauter "le nœud Slurm n'est pas prêt ici (état « $etat »)"; }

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
