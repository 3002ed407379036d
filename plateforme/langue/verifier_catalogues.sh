#!/bin/sh
# verifier_catalogues.sh POT CATALOGUE...
# Each catalogue translates every message of POT (the texts marked in the source), none of them
# waiting for review (fuzzy), and each translation takes the same placeholders as its message
# (msgfmt --check, with the formats the source's messages use). Says what is wrong and exits 1.
set -u
pot=$1
shift
travail=$(mktemp -d)
trap 'rm -rf "$travail"' EXIT
statut=0
for catalogue in "$@"; do
    nom=$(basename "$catalogue")
    # Merged with the messages as they stand in the source, so that each entry carries the
    # source's format flags and a message missing from the catalogue shows as untranslated.
    if ! msgmerge --quiet --no-fuzzy-matching --no-wrap -o "$travail/$nom" "$catalogue" "$pot"; then
        statut=1
        continue
    fi
    manquants=$(msgattrib --untranslated --no-obsolete --no-wrap "$travail/$nom" | sed -n 's/^msgid "\(..*\)"$/\1/p')
    douteux=$(msgattrib --only-fuzzy --no-obsolete --no-wrap "$travail/$nom" | sed -n 's/^msgid "\(..*\)"$/\1/p')
    if [ -n "$manquants" ]; then
        printf '%s\n' "$manquants" | sed "s|^|$nom: untranslated: |"
        statut=1
    fi
    if [ -n "$douteux" ]; then
        printf '%s\n' "$douteux" | sed "s|^|$nom: to review (fuzzy): |"
        statut=1
    fi
    # Fuzzy entries included: merging marks fuzzy a translation whose placeholders differ.
    if ! msgfmt --check-format --check-domain --use-fuzzy -o /dev/null "$travail/$nom" 2>"$travail/erreurs"; then
        sed "s|^$travail/||" "$travail/erreurs"
        statut=1
    fi
done
exit $statut
