# Fails when the program imports any operation of the rules library.
set(operations addCoup afficherListeCoups afficherPosition afficherScore estValide evaluerScore
    getCoupsLegaux getPositionInitiale getVoisins jouerCoup listerVoisins nbVoisins)
execute_process(COMMAND nm -D --undefined-only --format=posix ${PROGRAMME}
    OUTPUT_VARIABLE importes RESULT_VARIABLE code)
if(NOT code EQUAL 0)
    message(FATAL_ERROR "nm failed on ${PROGRAMME}")
endif()
# The check sees the imports at all: the host's ecrireIndexCoup must be among them.
if(NOT importes MATCHES "(^|\n)ecrireIndexCoup ")
    message(FATAL_ERROR "ecrireIndexCoup not among the imports of ${PROGRAMME}:\n${importes}")
endif()
foreach(op IN LISTS operations)
    if(importes MATCHES "(^|\n)${op} ")
        message(FATAL_ERROR "${PROGRAMME} imports ${op}")
    endif()
endforeach()
