# The referee's manual page, made by help2man from the program itself, so that it says what the
# program does: `arbitre --help` and `--version` give its name, synopsis and options, and a
# section SUBCOMMANDS holds each sub-command's own help, as printed.
#   cmake -DARBITRE=... -DHELP2MAN=... -DSORTIE=.../arbitre.1 -P page_de_manuel.cmake
cmake_minimum_required(VERSION 3.20)
include(${CMAKE_CURRENT_LIST_DIR}/aide_arbitre.cmake)

# Text shown as it is in a roff page: no escape, request or control line of its own.
function(enRoff texte sortie)
    string(REPLACE "\\" "\\e" texte "${texte}")
    string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" texte "${texte}")
    set(${sortie} "${texte}" PARENT_SCOPE)
endfunction()

sousCommandesArbitre(${ARBITRE} sousCommandes)
set(ajout "[SUBCOMMANDS]\nEach sub-command takes its own options:\n")
foreach(sous IN LISTS sousCommandes)
    aideArbitre(${ARBITRE} aide ${sous} --help)
    enRoff("${aide}" aide)
    string(APPEND ajout ".SS \"arbitre ${sous}\"\n.nf\n${aide}.fi\n")
endforeach()
string(APPEND ajout "[SEE ALSO]\nThe protocol that players speak: share/doc/vaskor/protocole.md.\n")
get_filename_component(dossier "${SORTIE}" DIRECTORY)
file(MAKE_DIRECTORY "${dossier}")
file(WRITE "${SORTIE}.ajout" "${ajout}")

execute_process(
    COMMAND ${CMAKE_COMMAND} -E env LANGUAGE= LC_ALL=C.UTF-8
        ${HELP2MAN} --no-info --no-discard-stderr --section=1 --source=vaskor
            "--name=l'arbitre des parties de vaskor" --include=${SORTIE}.ajout
            --output=${SORTIE}.tmp ${ARBITRE}
    RESULT_VARIABLE statut ERROR_VARIABLE erreurs)
if(NOT statut EQUAL 0)
    message(FATAL_ERROR "help2man a échoué (${statut}) : ${erreurs}")
endif()
file(RENAME "${SORTIE}.tmp" "${SORTIE}")
