#!/bin/bash
# ssh.sh MACHINES N DOSSIER [options de tournoi] JOUEUR...
#
# Plays a tournament as N shares over the hosts listed in MACHINES (GNU parallel's --sshloginfile:
# one host per line, "4/hote" to run at most 4 shares there at once; by default as many as the
# host has cores), then merges the standings into DOSSIER/classement.txt.
#
# Every host runs its own installed copy of the system, the referee at the same path everywhere
# ($ARBITRE, "arbitre" from the remote PATH by default). COPIER names a folder of this machine
# (players of your own, a players file, an opening suite) copied first to every host at the same
# path, so that the options may name its files. Then every host is checked (verifier-noeud.sh:
# the sandbox, and each player started once): a host that fails is named and nothing is played.
# Each share plays one game at a time in a folder of its own on its host ($DOSSIER_DISTANT, by
# default a fresh folder under ~/.parallel/tmp), and its record comes back to DOSSIER through
# --return, then is removed there (--cleanup): the hosts need no shared folder, but rsync, which
# parallel uses for that. The hosts are reached with $PARALLEL_SSH ("ssh" by default), which
# must log in without a question. The merge runs here, with the same $ARBITRE.
set -euo pipefail
if [ $# -lt 3 ]; then
    echo "usage : $0 MACHINES N DOSSIER [options de tournoi] JOUEUR..." >&2
    exit 2
fi
ici=$(cd "$(dirname "$0")" && pwd)
machines=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
n=$2 dossier=$3
shift 3
arbitre=${ARBITRE:-arbitre}
ssh=${PARALLEL_SSH:-ssh}
mkdir -p "$dossier"
cd "$dossier"

# The hosts of MACHINES, without their share counts; ":" is this machine, which has the folder.
hotes() {
    sed -e 's/#.*//' -e 's|^[0-9]*/||' -e 's/[[:space:]]//g' "$machines" | grep -v -e '^$' -e '^:$'
}
if [ -n "${COPIER:-}" ]; then
    copie=$(cd "$COPIER" && pwd)
    for hote in $(hotes); do
        # shellcheck disable=SC2086 # PARALLEL_SSH is a command with its options
        $ssh "$hote" mkdir -p "$(printf %q "$copie")"
        rsync -a -e "$ssh" "$copie/" "$hote:$(printf %q "$copie")/" ||
            { echo "ssh.sh : copie de $copie vers $hote impossible" >&2; exit 1; }
    done
    echo "Copié sur chaque machine : $copie"
fi

# Every host checks, once, what it needs: a host without it is named before any game is played
# anywhere. The check is sent with the command, as the hosts have only the installed system.
# (-q passes every argument to the remote shell as it is.)
parallel -q --sshloginfile "$machines" --nonall --tag \
    env ARBITRE="$arbitre" bash -c "$(cat "$ici/verifier-noeud.sh")" verifier-noeud.sh "$@"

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
