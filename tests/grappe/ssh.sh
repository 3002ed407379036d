#!/bin/bash
# ssh.sh BUILD EXEMPLES ESSAI CMAKE
#
# A tournament over SSH with GNU parallel, as exemples/grappe/ssh.sh runs it, against an sshd this
# test starts on a free port of 127.0.0.1 (its own host key, a throw-away user key, the current
# user): two "hosts" (127.0.0.1 and localhost), three shares whose records come back by --return;
# the merged standings (the script's own and a merge run here) must be those of the same tournament played here in one go. Exits 77 when
# sshd or GNU parallel is missing or sshd cannot start here.
set -euo pipefail
build=$1 exemples=$2 essai=$3 cmake=$4
source "$(dirname "$0")/commun.sh"

sshd=/usr/sbin/sshd
[ -x "$sshd" ] || sauter "sshd est absent (paquet openssh-server)"
command -v parallel >/dev/null || sauter "GNU parallel est absent (paquet parallel)"
command -v ssh >/dev/null || sauter "ssh est absent (paquet openssh-client)"
command -v rsync >/dev/null || sauter "rsync est absent (paquet rsync : GNU parallel s'en sert pour --return)"

rm -rf "$essai"
mkdir -p "$essai"
essai=$(cd "$essai" && pwd)
pid=
arreter() {
    [ -z "$pid" ] || { kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null || true; }
}
trap arreter EXIT

ssh-keygen -q -t ed25519 -N '' -f "$essai/cle_hote"
ssh-keygen -q -t ed25519 -N '' -f "$essai/cle"
cp "$essai/cle.pub" "$essai/cles_autorisees"
port=$(portLibre)
cat >"$essai/sshd_config" <<FIN
Port $port
ListenAddress 127.0.0.1
HostKey $essai/cle_hote
AuthorizedKeysFile $essai/cles_autorisees
PubkeyAuthentication yes
PasswordAuthentication no
KbdInteractiveAuthentication no
PermitRootLogin prohibit-password
StrictModes no
UsePAM no
PidFile none
FIN
# sshd started by root needs its privilege separation folder, which the system's service makes.
[ "$(id -u)" != 0 ] || [ -d /run/sshd ] || mkdir -p -m 0755 /run/sshd 2>/dev/null || true
"$sshd" -t -f "$essai/sshd_config" 2>"$essai/sshd.log" ||
    sauter "sshd refuse de démarrer ici : $(tr '\n' ' ' <"$essai/sshd.log")"
"$sshd" -D -e -f "$essai/sshd_config" 2>>"$essai/sshd.log" &
pid=$!

# The client of the test only: its key, no host key kept, no question asked.
export PARALLEL_SSH="ssh -F /dev/null -i $essai/cle -p $port -o BatchMode=yes \
-o StrictHostKeyChecking=no -o UserKnownHostsFile=/dev/null -o LogLevel=ERROR"
pret=0
for _ in $(seq 100); do
    kill -0 "$pid" 2>/dev/null || break
    if $PARALLEL_SSH 127.0.0.1 true 2>/dev/null; then
        pret=1
        break
    fi
    sleep 0.1
done
[ "$pret" = 1 ] || sauter "sshd n'accepte pas de connexion ici : $(tr '\n' ' ' <"$essai/sshd.log")"

installer
classementSurUneMachine

printf '1/127.0.0.1\n1/localhost\n' >"$essai/machines"
export DOSSIER_DISTANT=$essai/distant
# A folder of players copied to every host first: here the hosts are this machine, so it is
# copied onto itself, and must come through whole.
mkdir -p "$essai/copie"
echo "[]" >"$essai/copie/joueurs.json"
export COPIER=$essai/copie
# HOME: GNU parallel keeps its own files there; the test leaves the user's alone.
HOME=$essai "$exemples/grappe/ssh.sh" "$essai/machines" 3 "$essai/tranches" "${TOURNOI[@]}" \
    >"$essai/parallel.log" 2>&1 || { cat "$essai/parallel.log"; echec "ssh.sh"; }
cat "$essai/parallel.log"
# Each host checked its players before any share was played.
for hote in 127.0.0.1 localhost; do
    # Each machine speaks its own language: SSH does not carry LANGUAGE over.
    grep -qxE "$hote	(Tous les joueurs sont prêts sur|All players are ready on) $(hostname)\." "$essai/parallel.log" ||
        echec "$hote n'a pas vérifié ses joueurs"
done
grep -qx "Copié sur chaque machine : $essai/copie" "$essai/parallel.log" || echec "COPIER n'a rien copié"
[ "$(cat "$essai/copie/joueurs.json")" = "[]" ] || echec "la copie sur soi-même a abîmé le dossier"
# The records came back, and were removed from the hosts.
ls "$essai/distant"/tranche-* 2>/dev/null && echec "des tranches sont restées sur les machines"
"$ARBITRE" classement "$essai"/tranches/tranche-*-sur-3.jsonl >"$essai/reuni.txt" 2>"$essai/reuni.err"
comparer "$essai/reuni.txt" "$essai/reuni.err"
diff "$essai/reuni.txt" "$essai/tranches/classement.txt"
