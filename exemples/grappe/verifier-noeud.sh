#!/bin/bash
# verifier-noeud.sh [options de tournoi] JOUEUR...
#
# What a machine needs before it plays a share, checked on that machine: the referee ($ARBITRE,
# "arbitre" from PATH by default), the players' sandbox (bubblewrap, and user namespaces that it
# may create), then every player started once and greeted, as a game would (arbitre tournoi
# --verifier, with the tournament's own options and players, so that a players file or an opening
# suite missing here is found too). Exits 1 at the first fault, naming the machine: a share must
# not play unsandboxed where the referee would only warn. A tournament played with
# --sans-bac-a-sable needs no sandbox.
set -euo pipefail
ici=$(hostname)
arbitre=${ARBITRE:-arbitre}
faute() {
    echo "$ici : $*" >&2
    exit 1
}
command -v "$arbitre" >/dev/null || faute "arbitre introuvable : $arbitre"

bac=1
for a in "$@"; do
    [ "$a" != --sans-bac-a-sable ] || bac=0
done
if [ "$bac" = 1 ]; then
    bwrap=${VASKOR_BWRAP:-bwrap}
    command -v "$bwrap" >/dev/null || faute "bubblewrap introuvable ($bwrap ; paquet bubblewrap)"
    [ "$(cat /proc/sys/user/max_user_namespaces 2>/dev/null || echo 1)" != 0 ] ||
        faute "espaces de noms utilisateur interdits (sysctl user.max_user_namespaces = 0)"
    if [ "$(id -u)" != 0 ] && [ "$(cat /proc/sys/kernel/unprivileged_userns_clone 2>/dev/null || echo 1)" = 0 ]; then
        faute "espaces de noms utilisateur interdits hors root (sysctl kernel.unprivileged_userns_clone = 0)"
    fi
fi

# The referee tries the sandbox with the very options a player gets; where it cannot start, it
# says so on standard error, in English or in French, and would play without.
erreurs=$(mktemp)
trap 'rm -f "$erreurs"' EXIT
statut=0
"$arbitre" tournoi --verifier "$@" 2>"$erreurs" || statut=$?
cat "$erreurs" >&2
if [ "$bac" = 1 ] && grep -qE "^arbitre ?: (sandbox unavailable|bac à sable indisponible)" "$erreurs"; then
    faute "le bac à sable des joueurs ne démarre pas ici"
fi
exit "$statut"
