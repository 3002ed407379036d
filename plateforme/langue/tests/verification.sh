#!/bin/sh
# verification.sh VERIFIER CAS: the catalogue check passes a complete catalogue, and fails, saying
# which message, on one that misses a message or changes a placeholder.
set -u
verifier=$1
cas=$2
echec=0
attendu() { # NAME EXPECTED-STATUS EXPECTED-LINES: the check's own lines about the catalogue
    sortie=$("$verifier" "$cas/source.pot" "$cas/$1.po" 2>&1)
    statut=$?
    lignes=$(printf '%s\n' "$sortie" | grep "^$1.po: ")
    if [ "$statut" != "$2" ] || [ "$lignes" != "$3" ]; then
        printf '%s.po: status %s, output:\n%s\nexpected status %s, lines:\n%s\n' "$1" "$statut" "$sortie" "$2" "$3"
        echec=1
    fi
}
attendu complet 0 ""
attendu manque 1 "manque.po: untranslated: Standings"
attendu marques 1 "marques.po: to review (fuzzy): game %d of %s"
# msgfmt names the entry whose placeholders differ, by its line.
"$verifier" "$cas/source.pot" "$cas/marques.po" 2>&1 | grep -q "^marques.po:9: " ||
    { echo "marques.po: the entry of line 9 is not named"; echec=1; }
exit $echec
