#!/bin/bash
# ssh.sh MACHINES N DOSSIER [options de tournoi] JOUEUR...
#
# Plays a tournament as N shares over the hosts listed in MACHINES (GNU parallel's --sshloginfile:
# one host per line, "4/hote" to run at most 4 shares there at once; by default as many as the
# host has cores), then merges the standings into DOSSIER/classement.txt.
#
# Nothing is copied by hand: every host runs its own installed copy of the system, the referee at
# the same path everywhere ($ARBITRE, "arbitre" from the remote PATH by default). Each share plays
# one game at a time in a folder of its own on its host ($DOSSIER_DISTANT, by default a fresh
# folder under ~/.parallel/tmp), and its record comes back to DOSSIER through --return, then is
# removed there (--cleanup): the hosts need no shared folder, but rsync, which parallel uses for
# that. The merge runs here, with the same
# $ARBITRE.
set -euo pipefail
if [ $# -lt 3 ]; then
    echo "usage : $0 MACHINES N DOSSIER [options de tournoi] JOUEUR..." >&2
    exit 2
fi
machines=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
n=$2 dossier=$3
shift 3
arbitre=${ARBITRE:-arbitre}
mkdir -p "$dossier"
cd "$dossier"

# Every host checks, once, that it can start and greet each player: a host without them is named
# before any game is played anywhere. (-q passes every argument to the remote shell as it is.)
parallel -q --sshloginfile "$machines" --nonall --tag "$arbitre" tournoi --verifier "$@"

# The shares: a failed one leaves the others running, and the merge says what is missing.
statut=0
parallel -q --sshloginfile "$machines" --workdir "${DOSSIER_DISTANT:-...}" \
    --return "tranche-{}-sur-$n.jsonl" --cleanup --tag \
    "$arbitre" tournoi "$@" --jobs 1 --tranche "{}/$n" --sortie "tranche-{}-sur-$n.jsonl" \
    ::: $(seq "$n") || statut=$?
shopt -s nullglob
revenues=(tranche-*-sur-"$n".jsonl)
if [ ${#revenues[@]} = 0 ]; then
    echo "ssh.sh : aucune tranche n'est revenue dans $PWD" >&2
    exit 1
fi
"$arbitre" classement "${revenues[@]}" >classement.txt
exit "$statut"
