# Installation: programs in bin, libraries in lib, headers in include/vaskor. An installed program
# finds the libraries through a RPATH relative to itself, so any prefix works.
include(GNUInstallDirs)
set(CMAKE_INSTALL_RPATH "$ORIGIN/../${CMAKE_INSTALL_LIBDIR}")
set(VASKOR_INCLUDEDIR ${CMAKE_INSTALL_INCLUDEDIR}/vaskor)

# vaskor_joueur(NOM SOURCES fichier... [TESTS fichier...] [LIENS bibliotheque...])
#
# Declares a player: its code as the object library joueur_NOM (for tests, or another host), the
# program NOM linked, in this order, against libhote, the threads library and libvaskor, exporting
# choisirCoup and installed with the rest, and, with TESTS, the test program test_NOM linked against
# the test host.
# LIENS are further libraries the player needs (libtarvel for ia_motifs).
function(vaskor_joueur nom)
    cmake_parse_arguments(J "" "" "SOURCES;TESTS;LIENS" ${ARGN})
    add_library(joueur_${nom} OBJECT ${J_SOURCES})
    # Include paths only: the link order is set by each program below.
    target_include_directories(joueur_${nom} PUBLIC
        $<TARGET_PROPERTY:vaskor,INTERFACE_INCLUDE_DIRECTORIES>
        $<TARGET_PROPERTY:commun,INTERFACE_INCLUDE_DIRECTORIES>)
    # What else the player's code needs, for whoever links it against another host.
    set_target_properties(joueur_${nom} PROPERTIES VASKOR_LIENS "${J_LIENS}")
    foreach(lien IN LISTS J_LIENS)
        target_include_directories(joueur_${nom} PUBLIC
            $<TARGET_PROPERTY:${lien},INTERFACE_INCLUDE_DIRECTORIES>)
    endforeach()

    add_executable(${nom})
    target_link_libraries(${nom} PRIVATE joueur_${nom} commun ${VASKOR_LIB_HOTE} Threads::Threads
        vaskor ${J_LIENS})
    set_target_properties(${nom} PROPERTIES ENABLE_EXPORTS ON)
    # Every library of the contract is named by the program, even one it calls nothing of itself.
    target_link_options(${nom} PRIVATE "LINKER:--no-as-needed")
    install(TARGETS ${nom} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

    if(J_TESTS)
        add_executable(test_${nom} ${J_TESTS})
        target_link_libraries(test_${nom} PRIVATE joueur_${nom} commun testhote plateau vaskor
            ${J_LIENS} GTest::gtest_main)
        target_include_directories(test_${nom} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
        gtest_discover_tests(test_${nom} TEST_PREFIX ${nom}. DISCOVERY_TIMEOUT 60)
    endif()
endfunction()
