# What `cmake --install` gives: the libraries, their headers, a CMake package and pkg-config files.

include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(packageDir ${CMAKE_INSTALL_LIBDIR}/cmake/zelk)
set(pkgConfigDir ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

# The pkg-config files find the rest from where they lie, so the prefix can be chosen when installing.
file(RELATIVE_PATH pkgConfigToIncludes ${CMAKE_INSTALL_FULL_LIBDIR}/pkgconfig ${CMAKE_INSTALL_FULL_INCLUDEDIR})

function(zelk_install_library library requires description)
    install(TARGETS ${library} EXPORT zelk INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
    configure_file(cmake/library.pc.in ${library}.pc @ONLY)
    install(FILES ${PROJECT_BINARY_DIR}/${library}.pc DESTINATION ${pkgConfigDir})
endfunction()

zelk_install_library(zelk "" "${PROJECT_DESCRIPTION}")
install(DIRECTORY include/zelk TYPE INCLUDE PATTERN host.hpp EXCLUDE)

if(ZELK_BUILD_HOST)
    set_target_properties(zelk_host PROPERTIES INSTALL_RPATH $ORIGIN)
    zelk_install_library(zelk_host zelk "Sound, input, recording and the 3D window of Zelk")
    install(FILES include/zelk/host.hpp DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/zelk)
    install(DIRECTORY resources/keymaps DESTINATION ${CMAKE_INSTALL_DATADIR}/zelk)
endif()

install(EXPORT zelk NAMESPACE zelk:: FILE zelkConfig.cmake DESTINATION ${packageDir})
write_basic_package_version_file(zelkConfigVersion.cmake COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/zelkConfigVersion.cmake DESTINATION ${packageDir})
