# The referee's manual pages, arbitre.1 in English and in French, made at build time from the
# program just built (help2man reads its --help, --version and each sub-command's --help, in the
# page's language), so that they cannot say anything the program does not; installed into
# share/man/man1 and share/man/fr/man1. Without help2man the pages are left out, and nothing else
# changes.
if(NOT TARGET arbitre)
    return()
endif()
find_program(VASKOR_HELP2MAN help2man)
if(NOT VASKOR_HELP2MAN)
    message(STATUS "help2man absent : la page de manuel de l'arbitre n'est pas faite (make partie l'installe)")
    return()
endif()

set(pages)
set(pagesATester)
foreach(langue en fr)
    if(langue STREQUAL "en")
        set(page ${PROJECT_BINARY_DIR}/man/arbitre.1)
        set(destination ${CMAKE_INSTALL_MANDIR}/man1)
    else()
        set(page ${PROJECT_BINARY_DIR}/man/${langue}/arbitre.1)
        set(destination ${CMAKE_INSTALL_MANDIR}/${langue}/man1)
    endif()
    add_custom_command(OUTPUT ${page}
        COMMAND ${CMAKE_COMMAND} -DARBITRE=$<TARGET_FILE:arbitre> -DHELP2MAN=${VASKOR_HELP2MAN}
                -DLANGUE=${langue} -DSORTIE=${page} -P ${CMAKE_CURRENT_LIST_DIR}/page_de_manuel.cmake
        DEPENDS arbitre catalogues ${CMAKE_CURRENT_LIST_DIR}/page_de_manuel.cmake
                ${CMAKE_CURRENT_LIST_DIR}/aide_arbitre.cmake
        COMMENT "Page de manuel de l'arbitre (${langue}), faite de son aide"
        VERBATIM)
    install(FILES ${page} DESTINATION ${destination})
    list(APPEND pages ${page})
    list(APPEND pagesATester -DPAGE_${langue}=${page})
endforeach()
add_custom_target(man_arbitre ALL DEPENDS ${pages})

# Each page is there and has a section for every sub-command the help in its language lists (and
# the help at least those the referee has always had); man renders it, where man is installed.
find_program(VASKOR_MAN man)
add_test(NAME man.arbitre
    COMMAND ${CMAKE_COMMAND} -DARBITRE=$<TARGET_FILE:arbitre> ${pagesATester}
            -DMAN=${VASKOR_MAN} -P ${CMAKE_CURRENT_LIST_DIR}/verifier_manuel.cmake)
set_tests_properties(man.arbitre PROPERTIES ENVIRONMENT "${VASKOR_EN_FRANCAIS}")
