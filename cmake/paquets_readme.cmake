# The README's front page tells the truth about the Makefile: it gives make partie and make test as
# the two commands, and its table of packages names exactly those of PAQUETS_JEU, PAQUETS_TESTS
# and PAQUETS_FACULTATIFS, each on the row of the commands that install them.
#   cmake -DSOURCE=<the tree> -P paquets_readme.cmake
cmake_minimum_required(VERSION 3.20)
file(READ "${SOURCE}/Makefile" makefile)
file(READ "${SOURCE}/README.md" readme)
set(fautes)

foreach(commande partie test)
    if(NOT readme MATCHES "\n    make ${commande} ")
        list(APPEND fautes "le README ne donne pas la commande « make ${commande} »")
    endif()
    if(NOT makefile MATCHES "\n${commande}:")
        list(APPEND fautes "le Makefile n'a pas de cible « ${commande} »")
    endif()
endforeach()

# The packages of a Makefile list, its continued lines included.
function(paquetsDuMakefile variable sortie)
    if(NOT makefile MATCHES "\n${variable} :=(([^\n]*\\\\\n)*[^\n]*)")
        message(FATAL_ERROR "le Makefile n'a pas de liste ${variable}")
    endif()
    string(REPLACE "\\\n" " " liste "${CMAKE_MATCH_1}")
    separate_arguments(liste UNIX_COMMAND "${liste}")
    list(SORT liste)
    set(${sortie} "${liste}" PARENT_SCOPE)
endfunction()

# The packages of the table's row whose first cell starts with `debut`: the words in backticks of
# its second cell.
function(paquetsDuReadme debut sortie)
    if(NOT readme MATCHES "\n\\| ${debut}[^|\n]*\\|([^|\n]*)\\|")
        message(FATAL_ERROR "le README n'a pas de ligne « | ${debut}... » dans son tableau des paquets")
    endif()
    string(REGEX MATCHALL "`[^`]+`" mots "${CMAKE_MATCH_1}")
    string(REPLACE "`" "" mots "${mots}")
    list(SORT mots)
    set(${sortie} "${mots}" PARENT_SCOPE)
endfunction()

foreach(ligne "JEU|`make partie`" "TESTS|`make test`" "FACULTATIFS|tried by")
    string(REPLACE "|" ";" ligne "${ligne}")
    list(GET ligne 0 nom)
    list(GET ligne 1 debut)
    paquetsDuMakefile(PAQUETS_${nom} attendus)
    paquetsDuReadme("${debut}" ecrits)
    if(NOT attendus STREQUAL ecrits)
        set(manquants ${attendus})
        list(REMOVE_ITEM manquants ${ecrits})
        set(enTrop ${ecrits})
        list(REMOVE_ITEM enTrop ${attendus})
        list(APPEND fautes "la ligne « ${debut} » du README ne dit pas PAQUETS_${nom} : il y manque « ${manquants} », il y a en trop « ${enTrop} »")
    endif()
endforeach()

if(fautes)
    list(JOIN fautes "\n" fautes)
    message(FATAL_ERROR "${fautes}")
endif()
message(STATUS "le README dit les deux commandes et les paquets du Makefile")
