# make partie and make jouer install only what building and playing need: the packages their
# dry run would install hold none of the test tools (run as: cmake -DMAKE=... -DSOURCE=...
# -DBUILD=... -P jouer_sans_outils_de_test.cmake).
cmake_minimum_required(VERSION 3.20)
set(outilsDeTest libgtest-dev libgmock-dev libbenchmark-dev valgrind clang-format chromium
    openssh-server parallel rsync slurm-wlm munge python3 nodejs)
foreach(cible partie jouer)
    execute_process(COMMAND ${MAKE} -n -C ${SOURCE} ${cible} BUILD=${BUILD}
        OUTPUT_VARIABLE sortie RESULT_VARIABLE statut)
    if(NOT statut EQUAL 0)
        message(FATAL_ERROR "make -n ${cible} a échoué (${statut})")
    endif()
    # Each package list is the list of a "for p in ...; do" of the installing recipe.
    string(REGEX MATCHALL "for p in [^;]*;" listes "${sortie}")
    if(NOT listes)
        message(FATAL_ERROR "make -n ${cible} n'installe rien : ${sortie}")
    endif()
    foreach(liste IN LISTS listes)
        string(REGEX REPLACE "^for p in |;$" "" liste "${liste}")
        separate_arguments(paquets UNIX_COMMAND "${liste}")
        foreach(outil IN LISTS outilsDeTest)
            if(outil IN_LIST paquets)
                message(FATAL_ERROR "make ${cible} installerait ${outil}, un outil de test")
            endif()
        endforeach()
    endforeach()
endforeach()
