# The referee's manual pages against the referee, in each language (PAGE_en, PAGE_fr): each exists,
# its name and version are the program's, and it has a section "arbitre SOUS-COMMANDE" holding the
# help, in its language, of every sub-command that `arbitre --help` lists in that language, which
# must list at least the referee's long-standing ones. Where man is installed (MAN), each page
# renders without a complaint from the formatter.
#   cmake -DARBITRE=... -DPAGE_en=.../arbitre.1 -DPAGE_fr=.../fr/arbitre.1 [-DMAN=...]
#         -P verifier_manuel.cmake
cmake_minimum_required(VERSION 3.20)
include(${CMAKE_CURRENT_LIST_DIR}/aide_arbitre.cmake)

set(fautes)
aideArbitre(${ARBITRE} en version --version)
string(REGEX MATCH "[0-9]+\\.[0-9]+\\.[0-9]+" version "${version}")
# The heading of the program's name, in each page's language.
set(NOM_en "NAME")
set(NOM_fr "NOM")

foreach(langue en fr)
    set(PAGE "${PAGE_${langue}}")
    if(NOT EXISTS "${PAGE}")
        list(APPEND fautes "pas de page de manuel (${langue}) : ${PAGE}")
        continue()
    endif()
    file(READ "${PAGE}" page)

    sousCommandesArbitre(${ARBITRE} ${langue} sousCommandes)
    foreach(sous partie rejouer analyser classement tournoi sprt ouvertures)
        if(NOT sous IN_LIST sousCommandes)
            list(APPEND fautes "« arbitre --help » (${langue}) ne nomme pas la sous-commande ${sous}")
        endif()
    endforeach()
    foreach(sous IN LISTS sousCommandes)
        if(NOT page MATCHES "\n\\.SS \"arbitre ${sous}\"\n")
            list(APPEND fautes "la page ${langue} n'a pas de section « arbitre ${sous} »")
        endif()
        # The section holds that sub-command's help: its usage line.
        if(NOT page MATCHES "\n${AIDE_ARBITRE_USAGE_${langue}} arbitre ${sous}")
            list(APPEND fautes "la section « arbitre ${sous} » (${langue}) n'a pas son aide")
        endif()
    endforeach()

    if(NOT page MATCHES "\n\\.SH ${NOM_${langue}}\narbitre \\\\- ")
        list(APPEND fautes "la page ${langue} n'a pas de ${NOM_${langue}} « arbitre \\- ... »")
    endif()
    if(NOT version OR NOT page MATCHES "\\.TH ARBITRE \"1\" [^\n]*${version}")
        list(APPEND fautes
             "l'en-tête de la page ${langue} ne porte pas la version « ${version} » de l'arbitre")
    endif()

    if(MAN)
        execute_process(COMMAND ${CMAKE_COMMAND} -E env MANWIDTH=100 LC_ALL=C.UTF-8
                                MAN_KEEP_STDERR=1 ${MAN} --warnings -l ${PAGE}
            OUTPUT_VARIABLE rendu ERROR_VARIABLE plaintes RESULT_VARIABLE statut)
        if(NOT statut EQUAL 0 OR NOT plaintes STREQUAL "")
            list(APPEND fautes "man -l ne rend pas la page ${langue} (${statut}) : ${plaintes}")
        endif()
    endif()
    list(LENGTH sousCommandes n)
    message(STATUS "la page de manuel ${langue} a ses ${n} sous-commandes")
endforeach()

if(fautes)
    list(JOIN fautes "\n" fautes)
    message(FATAL_ERROR "${fautes}")
endif()
