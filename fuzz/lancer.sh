#!/bin/sh
# Runs every fuzz target for a bounded time. Configures a clang build with libFuzzer,
# AddressSanitizer and UndefinedBehaviorSanitizer (build-fuzz beside the sources), builds the fuzz
# programs, then runs each one for FUZZ_SECONDES seconds on a working corpus of the build folder,
# seeded from fuzz/corpus (which it never writes). A fault leaves its input in
# build-fuzz/fautes/<cible>/; the run goes on with the other targets and the script exits 1.
#
#   fuzz/lancer.sh [CIBLE...]           every target by default; e.g. fuzz/lancer.sh regles hote
#   FUZZ_SECONDES=10 fuzz/lancer.sh     short runs, for CI (60 s each by default)
#   FUZZ_BUILD=dossier                  the build folder (build-fuzz by default)
#   FUZZ_DELAI=secondes                 the watchdog's limit on one call (the targets' own default)
#   FUZZ_LISTES_LEGALES=1               players: only turns whose list is the legal moves
#   FUZZ_BAVARD=1                       the output of the code under test is not silenced
#
# To replay an input: build-fuzz/fuzz-bin/fuzz_<cible> FICHIER, or, in any build,
# build/fuzz-bin/rejeu_<cible> FICHIER.
set -eu

racine=$(cd "$(dirname "$0")/.." && pwd)
secondes=${FUZZ_SECONDES:-60}
build=${FUZZ_BUILD:-$racine/build-fuzz}
generateur=""
if command -v ninja >/dev/null 2>&1; then generateur="-G Ninja"; fi

for outil in clang clang++ cmake; do
    if ! command -v $outil >/dev/null 2>&1; then
        echo "lancer.sh : $outil manque (paquets Debian : clang libclang-rt-dev cmake)" >&2
        exit 2
    fi
done

echo "== Construction des cibles (clang, libFuzzer, ASan, UBSan) dans $build"
mkdir -p "$build"
cmake -S "$racine" -B "$build" $generateur -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_C_FLAGS=-fsanitize=fuzzer-no-link -DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link \
    -DVASKOR_SANITIZE=ON -DVASKOR_FUZZ=ON >"$build/configuration-fuzz.log" 2>&1 ||
    { cat "$build/configuration-fuzz.log" >&2; exit 2; }
cmake --build "$build" --target fuzzers -j "${FUZZ_JOBS:-2}"

if [ $# -gt 0 ]; then
    cibles="$*"
else
    cibles=$(cd "$build/fuzz-bin" && ls fuzz_* | sed 's/^fuzz_//')
fi

# Longest input each target takes in: its layout, with room to spare.
longueurMax() {
    case $1 in
    regles) echo 2048 ;;
    protocole | hote) echo 8192 ;;
    arbitre) echo 4096 ;;
    joueur_*) echo 1024 ;;
    *) echo 4096 ;;
    esac
}

export ASAN_OPTIONS="${ASAN_OPTIONS:-abort_on_error=1:detect_stack_use_after_return=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"

resume=""
fautes=0
for cible in $cibles; do
    programme="$build/fuzz-bin/fuzz_$cible"
    if [ ! -x "$programme" ]; then
        echo "lancer.sh : pas de cible $cible" >&2
        exit 2
    fi
    graines="$racine/fuzz/corpus/$cible"
    case $cible in joueur_*) graines="$racine/fuzz/corpus/joueurs $graines" ;; esac
    lues=""
    for g in $graines; do [ -d "$g" ] && lues="$lues $g"; done
    travail="$build/corpus/$cible"
    artefacts="$build/fautes/$cible"
    journal="$build/journaux/$cible.log"
    mkdir -p "$travail" "$artefacts" "$(dirname "$journal")"

    echo "== $cible : $secondes s"
    statut=0
    # -close_fd_mask=3: the target's own output is dropped, libFuzzer's and the sanitizers' kept.
    # shellcheck disable=SC2086
    "$programme" -max_total_time="$secondes" -max_len="$(longueurMax "$cible")" \
        -timeout=120 -rss_limit_mb=4096 -close_fd_mask=3 -print_final_stats=1 \
        -artifact_prefix="$artefacts/" "$travail" $lues >"$journal" 2>&1 || statut=$?
    executees=$(sed -n 's/^stat::number_of_executed_units: *//p' "$journal" | tail -n 1)
    taille=$(find "$travail" -type f | wc -l)
    if [ "$statut" -eq 0 ]; then
        verdict="rien trouvé"
    else
        fautes=$((fautes + 1))
        verdict="FAUTE (statut $statut) : voir $journal et $artefacts/"
        grep -E '^(fuzz :|==[0-9]+==ERROR|SUMMARY|.*runtime error)' "$journal" | head -n 5 || true
    fi
    ligne=$(printf '%-22s %10s entrées  corpus %5s  %s' "$cible" "${executees:-?}" "$taille" "$verdict")
    echo "$ligne"
    resume="$resume$ligne
"
done

echo
echo "== Bilan ($secondes s par cible)"
printf '%s' "$resume"
if [ "$fautes" -gt 0 ]; then
    echo "$fautes cible(s) en faute"
    exit 1
fi
