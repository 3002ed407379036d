# The referee's manual page against the referee: it exists, its NAME and version are the
# program's, and it has a section "arbitre SOUS-COMMANDE" for every sub-command that
# `arbitre --help` lists, which must list at least the referee's long-standing ones. Where man is
# installed (MAN), the page renders without a complaint from the formatter.
#   cmake -DARBITRE=... -DPAGE=.../arbitre.1 [-DMAN=...] -P verifier_manuel.cmake
cmake_minimum_required(VERSION 3.20)
include(${CMAKE_CURRENT_LIST_DIR}/aide_arbitre.cmake)

if(NOT EXISTS "${PAGE}")
    message(FATAL_ERROR "pas de page de manuel : ${PAGE}")
endif()
file(READ "${PAGE}" page)
set(fautes)

sousCommandesArbitre(${ARBITRE} sousCommandes)
foreach(sous partie rejouer analyser classement tournoi sprt ouvertures)
    if(NOT sous IN_LIST sousCommandes)
        list(APPEND fautes "« arbitre --help » ne nomme pas la sous-commande ${sous}")
    endif()
endforeach()
foreach(sous IN LISTS sousCommandes)
    if(NOT page MATCHES "\n\\.SS \"arbitre ${sous}\"\n")
        list(APPEND fautes "la page n'a pas de section « arbitre ${sous} »")
    endif()
    # The section holds that sub-command's help: its usage line.
    if(NOT page MATCHES "\nUsage: arbitre ${sous}")
        list(APPEND fautes "la section « arbitre ${sous} » n'a pas l'aide de la sous-commande")
    endif()
endforeach()

aideArbitre(${ARBITRE} version --version)
string(REGEX MATCH "[0-9]+\\.[0-9]+\\.[0-9]+" version "${version}")
if(NOT page MATCHES "\n\\.SH NAME\narbitre \\\\- ")
    list(APPEND fautes "la page n'a pas de NAME « arbitre \\- ... »")
endif()
if(NOT version OR NOT page MATCHES "\\.TH ARBITRE \"1\" [^\n]*${version}")
    list(APPEND fautes "l'en-tête de la page ne porte pas la version « ${version} » de l'arbitre")
endif()

if(MAN)
    execute_process(COMMAND ${CMAKE_COMMAND} -E env MANWIDTH=100 LC_ALL=C.UTF-8
                            MAN_KEEP_STDERR=1 ${MAN} --warnings -l ${PAGE}
        OUTPUT_VARIABLE rendu ERROR_VARIABLE plaintes RESULT_VARIABLE statut)
    if(NOT statut EQUAL 0 OR NOT plaintes STREQUAL "")
        list(APPEND fautes "man -l ne rend pas la page (${statut}) : ${plaintes}")
    endif()
endif()

if(fautes)
    list(JOIN fautes "\n" fautes)
    message(FATAL_ERROR "${fautes}")
endif()
list(LENGTH sousCommandes n)
message(STATUS "la page de manuel a ses ${n} sous-commandes")
