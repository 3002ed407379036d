# The referee's help, as its command line prints it (CLI11): read by the script that makes the
# manual page and by the test of that page. No language is chosen, so the texts are those of the
# source, whatever the builder's locale.

# The output of `arbitre ARGUMENTS...` into `sortie`; stops on a failure.
function(aideArbitre arbitre sortie)
    execute_process(COMMAND ${CMAKE_COMMAND} -E env LANGUAGE= LC_ALL=C.UTF-8 ${arbitre} ${ARGN}
        OUTPUT_VARIABLE texte ERROR_VARIABLE erreurs RESULT_VARIABLE statut)
    if(NOT statut EQUAL 0)
        message(FATAL_ERROR "${arbitre} ${ARGN} a échoué (${statut}) : ${erreurs}")
    endif()
    set(${sortie} "${texte}" PARENT_SCOPE)
endfunction()

# The sub-commands that `arbitre --help` lists, in its order: the first word of each line of its
# "Subcommands:" block, which ends at the first blank line.
function(sousCommandesArbitre arbitre sortie)
    aideArbitre(${arbitre} aide --help)
    if(NOT aide MATCHES "\nSubcommands:\n(([^\n]+\n)*)")
        message(FATAL_ERROR "« ${arbitre} --help » ne donne pas de sous-commandes :\n${aide}")
    endif()
    # Each name follows a line break: MATCHALL would take "^" for the start of what is left.
    string(REGEX MATCHALL "\n  +[^ \n]+" noms "\n${CMAKE_MATCH_1}")
    set(liste)
    foreach(nom IN LISTS noms)
        string(STRIP "${nom}" nom)
        list(APPEND liste "${nom}")
    endforeach()
    set(${sortie} "${liste}" PARENT_SCOPE)
endfunction()
