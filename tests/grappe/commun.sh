# What the tests of tournaments across machines share (sourced): skipping, free ports, the
# installed copy every "machine" runs, the tournament they play and its one-machine standings.
# Set before sourcing: build (the build tree), essai (the test's folder), cmake.

# Exit status that CTest reads as "skipped" (SKIP_RETURN_CODE).
sauter() {
    echo "IGNORÉ : $*"
    exit 77
}

echec() {
    echo "ÉCHEC : $*" >&2
    exit 1
}

# A TCP port of the loopback on which nothing listens now.
portLibre() {
    local p
    for _ in $(seq 50); do
        p=$((20000 + RANDOM % 40000))
        (exec 3<>"/dev/tcp/127.0.0.1/$p") 2>/dev/null || {
            echo "$p"
            return
        }
    done
    echec "pas de port libre sur 127.0.0.1"
}

# The system installed as a user would install it; each host runs this copy.
installer() {
    "$cmake" --install "$build" --prefix "$essai/prefixe" >"$essai/installation.log" ||
        { cat "$essai/installation.log"; echec "cmake --install"; }
    export ARBITRE=$essai/prefixe/bin/arbitre
}

# The tournament every test plays: three players, one opening, six games.
TOURNOI=(--parties 1 --plis 2 --graine 21 --temps 20 ia_glouton ia_discret ia_paliers)

# The standings of the whole tournament played here in one go, into $essai/attendu.txt.
classementSurUneMachine() {
    "$ARBITRE" tournoi "${TOURNOI[@]}" --jobs 2 --sortie "$essai/tout.jsonl" >"$essai/tout.log" 2>&1 ||
        { cat "$essai/tout.log"; echec "le tournoi sur une machine"; }
    "$ARBITRE" classement "$essai/tout.jsonl" >"$essai/attendu.txt"
}

# The merged standings ($1) are those of the one machine, and the merge said nothing ($2).
comparer() {
    diff "$essai/attendu.txt" "$1" || echec "le classement réuni diffère de celui d'une machine"
    [ ! -s "$2" ] || { cat "$2"; echec "la réunion des tranches a signalé un manque"; }
    cat "$1"
}
