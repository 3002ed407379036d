# The referee's manual page, arbitre.1, made at build time from the program just built (help2man
# reads its --help, --version and each sub-command's --help), so that it cannot say anything the
# program does not; installed into share/man/man1. Without help2man the page is left out, and
# nothing else changes.
if(NOT TARGET arbitre)
    return()
endif()
find_program(VASKOR_HELP2MAN help2man)
if(NOT VASKOR_HELP2MAN)
    message(STATUS "help2man absent : la page de manuel de l'arbitre n'est pas faite (make partie l'installe)")
    return()
endif()

set(pageArbitre ${PROJECT_BINARY_DIR}/man/arbitre.1)
add_custom_command(OUTPUT ${pageArbitre}
    COMMAND ${CMAKE_COMMAND} -DARBITRE=$<TARGET_FILE:arbitre> -DHELP2MAN=${VASKOR_HELP2MAN}
            -DSORTIE=${pageArbitre} -P ${CMAKE_CURRENT_LIST_DIR}/page_de_manuel.cmake
    DEPENDS arbitre ${CMAKE_CURRENT_LIST_DIR}/page_de_manuel.cmake
            ${CMAKE_CURRENT_LIST_DIR}/aide_arbitre.cmake
    COMMENT "Page de manuel de l'arbitre, faite de son aide"
    VERBATIM)
add_custom_target(man_arbitre ALL DEPENDS ${pageArbitre})
install(FILES ${pageArbitre} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# The page is there and has a section for every sub-command the help lists (and the help at
# least those the referee has always had); man renders it, where man is installed.
find_program(VASKOR_MAN man)
add_test(NAME man.arbitre
    COMMAND ${CMAKE_COMMAND} -DARBITRE=$<TARGET_FILE:arbitre> -DPAGE=${pageArbitre}
            -DMAN=${VASKOR_MAN} -P ${CMAKE_CURRENT_LIST_DIR}/verifier_manuel.cmake)
set_tests_properties(man.arbitre PROPERTIES ENVIRONMENT "${VASKOR_EN_FRANCAIS}")
