# The referee's manual page, made by help2man from the program itself, so that it says what the
# program does: `arbitre --help` and `--version` give its name, synopsis and options, and a
# section SUBCOMMANDS holds each sub-command's own help, as printed.
#   cmake -DARBITRE=... -DHELP2MAN=... -DSORTIE=.../arbitre.1 -P page_de_manuel.cmake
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

sousCommandesArbitre(${ARBITRE} sousCommandes)
set(ajout "[SUBCOMMANDS]\nEach sub-command takes its own options:\n")
foreach(sous IN LISTS sousCommandes)
    aideArbitre(${ARBITRE} aide ${sous} --help)
    # The usage line names the program as it was run: here, the build's path.
    string(REPLACE "Usage: ${ARBITRE} " "Usage: arbitre " aide "${aide}")
    aideEnRoff("${aide}" aide)
    string(APPEND ajout ".SS \"arbitre ${sous}\"\n${aide}")
endforeach()
string(APPEND ajout "[SEE ALSO]\nThe protocol that players speak: share/doc/vaskor/protocole.md.\n")
get_filename_component(dossier "${SORTIE}" DIRECTORY)
file(MAKE_DIRECTORY "${dossier}")
file(WRITE "${SORTIE}.ajout" "${ajout}")

execute_process(
    COMMAND ${CMAKE_COMMAND} -E env LANGUAGE= LC_ALL=C.UTF-8
        ${HELP2MAN} --locale=C.UTF-8 --no-info --no-discard-stderr --section=1
            "--name=l'arbitre des parties de vaskor" --include=${SORTIE}.ajout
            --output=${SORTIE}.tmp ${ARBITRE}
    RESULT_VARIABLE statut ERROR_VARIABLE erreurs)
if(NOT statut EQUAL 0)
    message(FATAL_ERROR "help2man a échoué (${statut}) : ${erreurs}")
endif()
file(RENAME "${SORTIE}.tmp" "${SORTIE}")
