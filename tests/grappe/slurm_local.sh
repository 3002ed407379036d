# A one-node Slurm on loopback for the tests (sourced): demarrerSlurm checks for the daemons
# (skipping the test without them), starts munged (a throw-away key), slurmctld and slurmd with
# their configuration, state and logs in $essai, waits for the node, and stops them all when the
# test exits, whatever happens. Sets SLURM_CONF, noeud and materiel (the node as slurmd sees it);
# journaux prints the daemons' last log lines. Set before sourcing: essai.

demarrerSlurm() {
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
}
