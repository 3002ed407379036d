# The referee's help, as its command line prints it (CLI11) in a given language (en or fr): read by
# the script that makes the manual pages and by the test of those pages. The language is set
# explicitly, so that the texts never depend on the builder's locale.

# What the help's headings read in each language, as the catalogues translate them.
set(AIDE_ARBITRE_USAGE_en "Usage:")
set(AIDE_ARBITRE_USAGE_fr "Utilisation :")
set(AIDE_ARBITRE_SOUS_COMMANDES_en "Subcommands:")
set(AIDE_ARBITRE_SOUS_COMMANDES_fr "Sous-commandes :")

# The output of `arbitre ARGUMENTS...` in the language `langue` into `sortie`; stops on a failure.
function(aideArbitre arbitre langue sortie)
    execute_process(
        COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C.UTF-8 LANGUAGE=${langue} ${arbitre} ${ARGN}
        OUTPUT_VARIABLE texte ERROR_VARIABLE erreurs RESULT_VARIABLE statut)
    if(NOT statut EQUAL 0)
        message(FATAL_ERROR "${arbitre} ${ARGN} a échoué (${statut}) : ${erreurs}")
    endif()
    set(${sortie} "${texte}" PARENT_SCOPE)
endfunction()

# The sub-commands that `arbitre --help` lists, in its order: the first word of each line of its
# sub-commands' block, which ends at the first blank line.
function(sousCommandesArbitre arbitre langue sortie)
    aideArbitre(${arbitre} ${langue} aide --help)
    if(NOT aide MATCHES "\n${AIDE_ARBITRE_SOUS_COMMANDES_${langue}}\n(([^\n]+\n)*)")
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
