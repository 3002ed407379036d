# The package that players written outside this tree are built against, installed with the rest:
#   find_package(Vaskor)  lib/cmake/Vaskor: imported targets Vaskor::vaskor, Vaskor::hote (and
#                         Vaskor::tarvel) and vaskor_ajouter_joueur(NOM sources...)
#   pkg-config vaskor     lib/pkgconfig/vaskor.pc
# Both link a player as the system links its own: libhote, threads, libvaskor, choisirCoup exported.
include(CMakePackageConfigHelpers)

set(VASKOR_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/Vaskor)
set(paquet ${PROJECT_BINARY_DIR}/paquet)

configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/VaskorConfig.cmake.in
    ${paquet}/VaskorConfig.cmake
    INSTALL_DESTINATION ${VASKOR_CMAKEDIR}
    PATH_VARS CMAKE_INSTALL_LIBDIR VASKOR_INCLUDEDIR
    NO_CHECK_REQUIRED_COMPONENTS_MACRO)
write_basic_package_version_file(${paquet}/VaskorConfigVersion.cmake
    COMPATIBILITY SameMajorVersion)
install(FILES ${paquet}/VaskorConfig.cmake ${paquet}/VaskorConfigVersion.cmake
    DESTINATION ${VASKOR_CMAKEDIR})

# pkg-config wants absolute paths, and the prefix is only known when installing (cmake --install
# --prefix): the file is written then.
install(CODE "
    get_filename_component(VASKOR_PREFIXE \"\${CMAKE_INSTALL_PREFIX}\" ABSOLUTE)
    set(VASKOR_LIBDIR \"${CMAKE_INSTALL_LIBDIR}\")
    set(VASKOR_INCLUDEDIR \"${VASKOR_INCLUDEDIR}\")
    set(VASKOR_VERSION \"${PROJECT_VERSION}\")
    configure_file(\"${CMAKE_CURRENT_LIST_DIR}/vaskor.pc.in\" \"${paquet}/vaskor.pc\" @ONLY)
    file(INSTALL \"${paquet}/vaskor.pc\"
        DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR}/pkgconfig\")
")
