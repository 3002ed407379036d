#!/bin/bash
# arene.sh BUILD EXEMPLES ESSAI CMAKE
#
# The arena on a one-node Slurm: three players, batches of two pairings in job arrays of two
# tasks, until eight games are recorded and the batches under way have ended. Every game the tasks
# recorded is in the arena's database exactly once; a task run again plays nothing twice; and the
# arena started again imports nothing twice. Exits 77 when Slurm or munge is missing or a daemon
# cannot start here.
set -euo pipefail
build=$1 exemples=$2 essai=$3 cmake=$4
source "$(dirname "$0")/commun.sh"
source "$(dirname "$0")/slurm_local.sh"
command -v sqlite3 >/dev/null || sauter "sqlite3 est absent (paquet sqlite3)"
demarrerSlurm
installer

arene=$essai/arene
for j in glouton discret paliers; do "$ARBITRE" arene "$arene" ajouter "$j" "ia_$j" >/dev/null; done
jeu=(--plis 2 --temps 20)
"$ARBITRE" arene "$arene" --slurm --tranches 2 --lot-paires 2 --arret-apres 8 --sans-page "${jeu[@]}" \
    >"$essai/arene.log" 2>&1 || { cat "$essai/arene.log"; journaux; echec "l'arène sur Slurm"; }
cat "$essai/arene.log"
grep -q "^Lot [0-9]* soumis à Slurm : travail [0-9]*, 2 tranches.$" "$essai/arene.log" ||
    echec "aucun lot soumis"

enregistrees() { cat "$arene"/lots/lot-*-sur-*.jsonl | grep -c .; }
importees() { sqlite3 "$arene/arene.db" "SELECT COUNT(*) FROM parties"; }
n=$(enregistrees)
[ "$n" -ge 8 ] || echec "$n parties enregistrées, 8 attendues au moins"
[ "$(importees)" = "$n" ] || echec "$(importees) parties importées pour $n enregistrées"
[ "$(sqlite3 "$arene/arene.db" "SELECT COUNT(DISTINCT fichier || '#' || numero) FROM parties")" = "$n" ] ||
    echec "une partie est importée deux fois"

# The first task of the first batch, run again as a requeued task would be: nothing to play.
premier=$(ls "$arene"/lots/lot-*-1-sur-2.jsonl | head -1)
lot=$(basename "$premier" | sed 's/^lot-\([0-9]*\)-1-sur-2.jsonl$/\1/')
avant=$(grep -c . "$premier")
"$ARBITRE" arene "$arene" --lot "$lot" --tranche 1/2 --jobs 1 "${jeu[@]}" ||
    echec "la tâche relancée"
[ "$(grep -c . "$premier")" = "$avant" ] || echec "la tâche relancée a rejoué des parties"

# Started again (its marks say what it imported), the arena imports nothing twice.
"$ARBITRE" arene "$arene" --slurm --tranches 2 --lot-paires 1 --arret-apres 1 --sans-page "${jeu[@]}" \
    >"$essai/reprise.log" 2>&1 || { cat "$essai/reprise.log"; echec "la reprise"; }
[ "$(importees)" = "$(enregistrees)" ] || echec "après la reprise : $(importees) importées pour $(enregistrees)"
echo "$(importees) parties, chacune importée une fois."
