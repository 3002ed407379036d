#!/bin/sh
# verification.sh VERIFIER CAS: the catalogue check passes a complete catalogue, and fails, saying
# which message, on one that misses a message or changes a placeholder.
set -u
verifier=$1
cas=$2
echec=0
attendu() { # NAME EXPECTED-STATUS EXPECTED-OUTPUT
    sortie=$("$verifier" "$cas/source.pot" "$cas/$1.po" 2>&1)
    statut=$?
    if [ "$statut" != "$2" ] || [ "$sortie" != "$3" ]; then
        printf '%s.po: status %s, output:\n%s\nexpected status %s, output:\n%s\n' "$1" "$statut" "$sortie" "$2" "$3"
        echec=1
    fi
}
attendu complet 0 ""
attendu manque 1 "manque.po: untranslated: Standings"
attendu marques 1 "marques.po: to review (fuzzy): game %d of %s
marques.po:9: format specifications in 'msgid' and 'msgstr' for argument 2 are not the same
msgfmt: found 1 fatal error"
exit $echec
