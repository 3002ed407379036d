#!/bin/bash
# installation.sh BUILD EXEMPLES ESSAI CMAKE CC CXX DRAPEAUX LIBDIR VERSION AVEC_TARVEL
#
# Installs BUILD into ESSAI/prefixe, checks what landed there, builds each example of EXEMPLES
# against it twice (CMake with CMAKE_PREFIX_PATH, one compiler line with pkg-config) and plays a
# game of each, as yellow, against ia_glouton through the installed referee: the referee exits 0,
# writes one record line, nobody forfeits and the example wins. Then the Python and JavaScript
# examples, run by their interpreters, play a game each with no forfeit. DRAPEAUX go to every compilation;
# LIBDIR is the libraries' folder under the prefix, VERSION the project's; AVEC_TARVEL is 1 when the
# build has libtarvel (built with ia_motifs alone).
set -euo pipefail
build=$1 exemples=$2 essai=$3 cmake=$4 cc=$5 cxx=$6 drapeaux=$7 libdir=$8 version=$9
avecTarvel=${10}

echec() {
    echo "ÉCHEC : $*" >&2
    exit 1
}

rm -rf "$essai"
mkdir -p "$essai"
prefixe=$essai/prefixe
"$cmake" --install "$build" --prefix "$prefixe" >"$essai/installation.log" ||
    { cat "$essai/installation.log"; echec "cmake --install"; }

# What a player writer needs, and nothing of the build's own tests and benchmarks.
bibliotheques="vaskor hote"
[ "$avecTarvel" = 1 ] && bibliotheques+=" tarvel"
attendus="include/vaskor/vaskor.h include/vaskor/hote.h $libdir/cmake/Vaskor/VaskorConfig.cmake
    $libdir/cmake/Vaskor/VaskorConfigVersion.cmake $libdir/pkgconfig/vaskor.pc bin/arbitre bin/alea
    bin/ia_glouton share/vaskor/python/vaskor.py share/vaskor/javascript/vaskor.js
    share/doc/vaskor/protocole.md"
[ "$avecTarvel" = 1 ] && attendus+=" include/vaskor/tarvel.h"
for f in $attendus; do
    [ -e "$prefixe/$f" ] || echec "$f n'est pas installé"
done
for f in "$prefixe"/bin/*; do
    case ${f##*/} in test_* | bench_* | faute_* | pair_*) echec "${f##*/} ne devrait pas être installé" ;; esac
done
for nom in $bibliotheques; do
    soname=$(readelf -d "$prefixe/$libdir/lib$nom.so" | sed -n 's/.*(SONAME).*\[\(.*\)\]/\1/p')
    [ "$soname" = "lib$nom.so.${version%%.*}" ] || echec "lib$nom.so : soname « $soname »"
done
# Installed programs find the installed libraries, never those of the build tree.
for f in "$prefixe"/bin/*; do
    chemin=$(readelf -d "$f" | sed -n 's/.*(R\(UN\)\{0,1\}PATH).*\[\(.*\)\]/\2/p')
    case $chemin in '' | "\$ORIGIN/../$libdir") ;; *) echec "${f##*/} : chemin des bibliothèques « $chemin »" ;; esac
done

command -v pkg-config >/dev/null || echec "pkg-config est introuvable"
export PKG_CONFIG_PATH=$prefixe/$libdir/pkgconfig
[ "$(pkg-config --modversion vaskor)" = "$version" ] || echec "pkg-config --modversion vaskor"

# The player's libraries, in the order of its dynamic section: libhote must come before libvaskor.
verifierLiens() {
    local liens majeure=${version%%.*}
    liens=$(readelf -d "$1" | sed -n 's/.*(NEEDED).*\[\(lib\(hote\|vaskor\)\.so\..*\)\]/\1/p' | tr '\n' ' ')
    [ "$liens" = "libhote.so.$majeure libvaskor.so.$majeure " ] || echec "$1 : bibliothèques « $liens »"
}

# A game of ESSAI/DOSSIER/mon_joueur, as yellow, against ia_glouton, run from that folder.
jouer() {
    local dossier=$essai/$1 statut=0
    (cd "$dossier" && "$prefixe/bin/arbitre" --couleurs non --partie partie.jsonl \
        ./mon_joueur ia_glouton >partie.log 2>&1) || statut=$?
    [ "$statut" = 0 ] || { tail -20 "$dossier/partie.log"; echec "$1 : l'arbitre a fini sur $statut"; }
    [ "$(wc -l <"$dossier/partie.jsonl")" = 1 ] || echec "$1 : pas une ligne de partie"
    grep -q '"forfait":null' "$dossier/partie.jsonl" || echec "$1 : forfait"
    grep -q '"resultat":"jaune"' "$dossier/partie.jsonl" || echec "$1 : mon_joueur n'a pas gagné"
    echo "$1 : $(tail -2 "$dossier/partie.log" | tr '\n' ' ')"
}

# ESSAI/LANGUE-cmake/mon_joueur, with the example's own CMakeLists.txt.
construireAvecCMake() {
    local langue=$1 compilateur=$2 dossier=$essai/$1-cmake
    if ! CFLAGS=$drapeaux CXXFLAGS=$drapeaux LDFLAGS=$drapeaux "$cmake" -S "$exemples/$langue" \
        -B "$dossier" -DCMAKE_PREFIX_PATH="$prefixe" "$compilateur" >"$dossier.log" 2>&1 ||
        ! "$cmake" --build "$dossier" >>"$dossier.log" 2>&1; then
        cat "$dossier.log"
        echec "$langue : construction avec CMake"
    fi
}

# ESSAI/LANGUE-pkg-config/mon_joueur, with the one compiler line of the example's README.
construireAvecPkgConfig() {
    local langue=$1 compilateur=$2 source=$3 dossier=$essai/$1-pkg-config
    mkdir -p "$dossier"
    # shellcheck disable=SC2046,SC2086 # the flags are lists of words
    "$compilateur" $drapeaux "$exemples/$langue/$source" $(pkg-config --cflags --libs vaskor) \
        -o "$dossier/mon_joueur" || echec "$langue : construction avec pkg-config"
}

construireAvecCMake c -DCMAKE_C_COMPILER="$cc"
construireAvecPkgConfig c "$cc" mon_joueur.c
construireAvecCMake cpp -DCMAKE_CXX_COMPILER="$cxx"
construireAvecPkgConfig cpp "$cxx" mon_joueur.cpp
for dossier in c-cmake c-pkg-config cpp-cmake cpp-pkg-config; do
    verifierLiens "$essai/$dossier/mon_joueur"
    jouer $dossier
done
# A script of each kit's language, copied out of the tree: the installed referee gives it the
# installed kit. Where the interpreter is missing, said and left out.
for langage in python:python3:py javascript:node:js; do
    IFS=: read -r nom interprete fin <<<"$langage"
    command -v "$interprete" >/dev/null || { echo "$nom : $interprete introuvable, laissé de côté"; continue; }
    dossier=$essai/$nom
    mkdir -p "$dossier"
    cp "$exemples/$nom/mon_joueur.$fin" "$dossier/"
    statut=0
    (cd "$dossier" && "$prefixe/bin/arbitre" --couleurs non --partie partie.jsonl \
        "$interprete mon_joueur.$fin" ia_glouton >partie.log 2>&1) || statut=$?
    [ "$statut" = 0 ] || { tail -20 "$dossier/partie.log"; echec "$nom : l'arbitre a fini sur $statut"; }
    grep -q '"forfait":null' "$dossier/partie.jsonl" || echec "$nom : forfait"
    echo "$nom : $(tail -2 "$dossier/partie.log" | tr '\n' ' ')"
done
echo "installation : tout est en place"
