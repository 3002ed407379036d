# cmake -DVALGRIND=... -DARBITRE=... -DDOSSIER=... -P valgrind_partie.cmake
# One whole game under memcheck, the referee and both players each with its own log (outside
# the sandbox, whose bubblewrap memcheck cannot follow, and with room for memcheck): every
# process must report no error (a player's errors do not change the referee's exit status).
file(REMOVE_RECURSE ${DOSSIER})
file(MAKE_DIRECTORY ${DOSSIER})
execute_process(COMMAND ${VALGRIND} --trace-children=yes --error-exitcode=99
                        --log-file=${DOSSIER}/memcheck.%p
                        ${ARBITRE} --sans-bac-a-sable --memoire 65536 --couleurs non ia_arbre ia_glouton
    RESULT_VARIABLE code OUTPUT_QUIET)
if(NOT code EQUAL 0)
    message(FATAL_ERROR "the game under valgrind ended with ${code}")
endif()
file(GLOB journaux ${DOSSIER}/memcheck.*)
list(LENGTH journaux n)
if(n LESS 3)
    message(FATAL_ERROR "expected the logs of the referee and two players, found ${n}")
endif()
foreach(journal IN LISTS journaux)
    file(READ ${journal} texte)
    if(NOT texte MATCHES "ERROR SUMMARY: 0 errors")
        message(FATAL_ERROR "memcheck reports errors in ${journal}:\n${texte}")
    endif()
endforeach()
message(STATUS "${n} processes, no memcheck error")
