#!/bin/bash
# verifier.sh BUILD EXEMPLES ESSAI CMAKE
#
# The check every node runs before it plays a share (exemples/grappe/verifier-noeud.sh), on this
# machine, against the referee of the build: a node where the sandbox cannot start is refused,
# although the referee alone would only warn and play without it; so is a node without bubblewrap,
# without the referee or without a player. --sans-bac-a-sable needs no sandbox.
set -euo pipefail
build=$1 exemples=$2 essai=$3
source "$(dirname "$0")/commun.sh"
rm -rf "$essai"
mkdir -p "$essai"
verifier=$exemples/grappe/verifier-noeud.sh
ici=$(hostname)

# name | variables | arguments | status | what the output holds (standard output and error)
CAS=(
    "prêt||ia_glouton ia_discret|0|Tous les joueurs sont prêts sur $ici."
    "bubblewrap absent|VASKOR_BWRAP=$essai/absent|ia_glouton|1|$ici : bubblewrap introuvable ($essai/absent ; paquet bubblewrap)"
    "bubblewrap qui ne démarre pas|VASKOR_BWRAP=/bin/false|ia_glouton ia_discret|1|$ici : le bac à sable des joueurs ne démarre pas ici"
    "sans bac à sable|VASKOR_BWRAP=/bin/false|--sans-bac-a-sable ia_glouton ia_discret|0|Tous les joueurs sont prêts sur $ici."
    "arbitre absent|ARBITRE=$essai/arbitre|ia_glouton|1|$ici : arbitre introuvable : $essai/arbitre"
    "joueur absent||ia_glouton $essai/absent|1|$essai/absent : introuvable"
)
fautes=0
for c in "${CAS[@]}"; do
    IFS='|' read -r nom variables arguments attendu ligne <<<"$c"
    statut=0
    # shellcheck disable=SC2086 # the variables and the arguments are lists of words
    env ARBITRE="$build/bin/arbitre" $variables bash "$verifier" $arguments >"$essai/sortie" 2>&1 ||
        statut=$?
    if [ "$statut" != "$attendu" ] || ! grep -qF -- "$ligne" "$essai/sortie"; then
        echo "--- $nom : statut $statut (attendu $attendu), sans la ligne « $ligne » :"
        cat "$essai/sortie"
        fautes=$((fautes + 1))
    fi
done
[ "$fautes" = 0 ] || echec "$fautes cas sur ${#CAS[@]}"
echo "${#CAS[@]} cas"
