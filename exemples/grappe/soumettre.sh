#!/bin/bash
# soumettre.sh N DOSSIER [options de tournoi] JOUEUR...
#
# Submits a tournament to Slurm as a job array of N shares (tranches.sbatch, one share per array
# task), and the merge (classement.sbatch), which starts once every share has ended well
# (afterok). The shares' records, their logs and the standings (classement.txt) land in DOSSIER,
# which every node must see (a shared folder); players of your own, a players file and an opening
# suite go there too, or anywhere else the nodes share at the same path.
#
#   ARBITRE            the referee, "arbitre" from PATH by default: an installed copy, at the same
#                      path on every node
#   CPUS               the cores each share asks for (4 by default): it plays that many games at once
#   MEMOIRE_PAR_COEUR  the memory asked per core, in MiB; by default what one game may hold: each
#                      of its two players --memoire MiB (taken from the options, 1024 by default,
#                      the referee's own default) and MEMOIRE_ARBITRE (256) for the referee and
#                      the sandbox around them; 0 asks for none (the cluster's default applies)
#   VERIFIER_NOEUDS    a Slurm list of nodes (calcul[1-16]) all checked by one job before any share
#                      is given out; without it each share checks its own node before it plays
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
# The nodes run the check from the shared folder: the batch scripts are copied by Slurm alone.
cp "$ici/verifier-noeud.sh" "$dossier/"

# A player's memory limit, as the referee reads it from the options; the last one given counts.
memoire=1024
suivante=
for a in "$@"; do
    if [ -n "$suivante" ]; then
        memoire=$a suivante=
    elif [ "$a" = --memoire ]; then
        suivante=1
    elif [ "${a#--memoire=}" != "$a" ]; then
        memoire=${a#--memoire=}
    fi
done
case $memoire in
'' | *[!0-9]*)
    echo "soumettre.sh : mémoire d'un joueur illisible : « $memoire » (--memoire en Mio)" >&2
    exit 2
    ;;
esac
parCoeur=${MEMOIRE_PAR_COEUR:-$((2 * memoire + ${MEMOIRE_ARBITRE:-256}))}
demande=()
[ "$parCoeur" = 0 ] || demande=(--mem-per-cpu="${parCoeur}M")

apres=()
if [ -n "${VERIFIER_NOEUDS:-}" ]; then
    verification=$(sbatch --parsable --nodelist="$VERIFIER_NOEUDS" "${demande[@]}" \
        --output="$dossier/verification.log" "$ici/verifier.sbatch" "$dossier" "$@")
    verification=${verification%%;*}
    apres=(--dependency="afterok:$verification" --kill-on-invalid-dep=yes)
    echo "Vérification des nœuds $VERIFIER_NOEUDS : travail $verification, dans $dossier/verification.log"
fi

# --parsable prints "id" or "id;cluster".
tranches=$(sbatch --parsable --array="1-$n" --cpus-per-task="${CPUS:-4}" "${demande[@]}" "${apres[@]}" \
    --output="$dossier/tranche-%a.log" "$ici/tranches.sbatch" "$dossier" "$@")
tranches=${tranches%%;*}
# Without --kill-on-invalid-dep, a merge whose shares failed would wait in the queue for ever.
classement=$(sbatch --parsable --dependency="afterok:$tranches" --kill-on-invalid-dep=yes \
    --output="$dossier/classement.log" "$ici/classement.sbatch" "$dossier")
classement=${classement%%;*}
if [ "$parCoeur" = 0 ]; then
    echo "Mémoire : celle que la grappe donne par défaut."
elif [ -n "${MEMOIRE_PAR_COEUR:-}" ]; then
    echo "Mémoire : $parCoeur Mio par cœur (MEMOIRE_PAR_COEUR)."
else
    echo "Mémoire : $parCoeur Mio par cœur (deux joueurs de $memoire Mio et l'arbitre)."
fi
echo "Tranches : travail $tranches (1 à $n) ; classement : travail $classement, dans $dossier/classement.txt"
