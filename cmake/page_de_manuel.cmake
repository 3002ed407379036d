# The referee's manual page in one language, made by help2man from the program itself, so that it
# says what the program does: `arbitre --help` and `--version` give its name, synopsis and options,
# and a section of sub-commands holds each sub-command's own help, as printed in that language.
#   cmake -DARBITRE=... -DHELP2MAN=... -DLANGUE=en|fr -DSORTIE=.../arbitre.1 -P page_de_manuel.cmake
cmake_minimum_required(VERSION 3.20)
include(${CMAKE_CURRENT_LIST_DIR}/aide_arbitre.cmake)

# One line shown as it is in a roff page: no escape, request or control line of its own.
function(enRoff ligne sortie)
    string(REPLACE "\\" "\\e" ligne "${ligne}")
    string(REGEX REPLACE "^([.'])" "\\\\&\\1" ligne "${ligne}")
    set(${sortie} "${ligne}" PARENT_SCOPE)
endfunction()

# A sub-command's help in roff, laid out as help2man lays out the main one: its headings
# ("Options:") as paragraphs, each option or argument as a tagged paragraph (the option, then
# what it does), so that man fills the lines to the reader's width.
function(aideEnRoff aide sortie)
    string(ASCII 1 pointVirgule)
    string(REPLACE ";" "${pointVirgule}" aide "${aide}")
    string(REPLACE "\n" ";" lignes "${aide}")
    set(roff "")
    foreach(ligne IN LISTS lignes)
        if(ligne MATCHES "^  ([^ ]+( [^ ]+)*)  +([^ ].*)$")
            set(terme "${CMAKE_MATCH_1}")
            set(texte "${CMAKE_MATCH_3}")
            enRoff("${terme}" terme)
            enRoff("${texte}" texte)
            string(APPEND roff ".TP\n\\fB${terme}\\fR\n${texte}\n")
        elseif(ligne MATCHES "^  ([^ ].*)$")
            enRoff("${CMAKE_MATCH_1}" terme)
            string(APPEND roff ".TP\n\\fB${terme}\\fR\n")
        elseif(ligne MATCHES "^ +([^ ].*)$")
            enRoff("${CMAKE_MATCH_1}" texte)
            string(APPEND roff "${texte}\n")
        elseif(ligne MATCHES "^[^ ]")
            enRoff("${ligne}" texte)
            string(APPEND roff ".PP\n${texte}\n")
        endif()
    endforeach()
    string(REPLACE "${pointVirgule}" ";" roff "${roff}")
    set(${sortie} "${roff}" PARENT_SCOPE)
endfunction()

# The page's own words, in its language. help2man reads the program's help with the headings of
# the C locale ("Usage", "Options"), the only one every machine has: the French page names its
# sections itself, and its synopsis is the first line of its help.
if(LANGUE STREQUAL "fr")
    set(nom "l'arbitre des parties de vaskor")
    set(manuel "Commandes")
    set(titreSousCommandes "SOUS-COMMANDES")
    set(introSousCommandes "Chaque sous-commande a ses propres options :")
    set(titreVoirAussi "VOIR AUSSI")
    set(voirAussi "Le protocole que parlent les joueurs : share/doc/vaskor/protocole.md.")
else()
    set(nom "the referee of vaskor's games")
    set(manuel "User Commands")
    set(titreSousCommandes "SUBCOMMANDS")
    set(introSousCommandes "Each sub-command takes its own options:")
    set(titreVoirAussi "SEE ALSO")
    set(voirAussi "The protocol that players speak: share/doc/vaskor/protocole.md.")
endif()
set(usage "${AIDE_ARBITRE_USAGE_${LANGUE}}")

sousCommandesArbitre(${ARBITRE} ${LANGUE} sousCommandes)
set(ajout "")
if(NOT LANGUE STREQUAL "en")
    aideArbitre(${ARBITRE} ${LANGUE} aide --help)
    set(debut "\n${usage} ${ARBITRE} ")
    string(FIND "${aide}" "${debut}" k)
    if(k GREATER -1)
        string(LENGTH "${debut}" n)
        math(EXPR k "${k} + ${n}")
        string(SUBSTRING "${aide}" ${k} -1 synopsis)
        string(FIND "${synopsis}" "\n" fin)
        string(SUBSTRING "${synopsis}" 0 ${fin} synopsis)
        enRoff("${synopsis}" synopsis)
        string(APPEND ajout "[SYNOPSIS]\n\\fBarbitre\\fR ${synopsis}\n")
    endif()
endif()
string(APPEND ajout "[${titreSousCommandes}]\n${introSousCommandes}\n")
foreach(sous IN LISTS sousCommandes)
    aideArbitre(${ARBITRE} ${LANGUE} aide ${sous} --help)
    # The usage line names the program as it was run: here, the build's path.
    string(REPLACE "${usage} ${ARBITRE} " "${usage} arbitre " aide "${aide}")
    aideEnRoff("${aide}" aide)
    string(APPEND ajout ".SS \"arbitre ${sous}\"\n${aide}")
endforeach()
string(APPEND ajout "[${titreVoirAussi}]\n${voirAussi}\n")
get_filename_component(dossier "${SORTIE}" DIRECTORY)
file(MAKE_DIRECTORY "${dossier}")
file(WRITE "${SORTIE}.ajout" "${ajout}")

# help2man runs the program it is given through the shell, in the locale it is given and without
# LANGUAGE: the language goes in with the program, by env.
execute_process(
    COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C.UTF-8
        ${HELP2MAN} --locale=C.UTF-8 --no-info --no-discard-stderr --section=1 "--name=${nom}"
            "--manual=${manuel}" --include=${SORTIE}.ajout --output=${SORTIE}.tmp
            "env LC_ALL=C.UTF-8 LANGUAGE=${LANGUE} ${ARBITRE}"
    RESULT_VARIABLE statut ERROR_VARIABLE erreurs)
if(NOT statut EQUAL 0)
    message(FATAL_ERROR "help2man a échoué (${statut}) : ${erreurs}")
endif()
if(NOT LANGUE STREQUAL "en")
    # What help2man writes in the words of the C locale: the heading of the name and the month;
    # and the usage line it did not take for the synopsis, which names the build's path.
    file(READ "${SORTIE}.tmp" page)
    string(REPLACE "\n.SH NAME\n" "\n.SH NOM\n" page "${page}")
    string(REGEX REPLACE "\n${usage} \\\\fI[^\n]*\n" "\n" page "${page}")
    set(mois January February March April May June July August September October November
        December)
    set(moisFr janvier février mars avril mai juin juillet août septembre octobre novembre
        décembre)
    foreach(k RANGE 11)
        list(GET mois ${k} en)
        list(GET moisFr ${k} fr)
        string(REGEX REPLACE "(\n\\.TH [^\n]*\")${en} ([0-9]+\")" "\\1${fr} \\2" page "${page}")
    endforeach()
    file(WRITE "${SORTIE}.tmp" "${page}")
endif()
file(RENAME "${SORTIE}.tmp" "${SORTIE}")
