# Install layout of a prefix: the versioned shared library and its links,
# the public header, the tool with its bundled steering data, a pkg-config
# file and a CMake package exporting selvaran::selvaran. Each rule names the
# component, and so the Debian package, its files go to: runtime (the
# library under its SONAME), dev (headers, the unversioned link, pkg-config
# and CMake files), tool, data.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(SELVARAN_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/selvaran)

# The library's objects are linked in privately, so the export set holds
# the shared library alone; hosts see only the public header's directory.
install(TARGETS selvaran EXPORT selvaranTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT runtime NAMELINK_COMPONENT dev
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(FILES ${PROJECT_SOURCE_DIR}/tarvinel/tarvinel.h
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/tarvinel COMPONENT dev)

install(EXPORT selvaranTargets
  NAMESPACE selvaran::
  FILE selvaranTargets.cmake
  DESTINATION ${SELVARAN_INSTALL_CMAKEDIR}
  COMPONENT dev)
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/selvaranConfig.cmake.in
  ${PROJECT_BINARY_DIR}/selvaranConfig.cmake
  INSTALL_DESTINATION ${SELVARAN_INSTALL_CMAKEDIR})
# A new major version changes the SONAME, so only the same major matches.
write_basic_package_version_file(${PROJECT_BINARY_DIR}/selvaranConfigVersion.cmake
  VERSION ${PROJECT_VERSION}
  COMPATIBILITY SameMajorVersion)
install(FILES
  ${PROJECT_BINARY_DIR}/selvaranConfig.cmake
  ${PROJECT_BINARY_DIR}/selvaranConfigVersion.cmake
  DESTINATION ${SELVARAN_INSTALL_CMAKEDIR}
  COMPONENT dev)

# The pkg-config file finds the prefix from its own place, so the same file
# serves `cmake --install --prefix ...` and the package's /usr alike.
file(RELATIVE_PATH SELVARAN_PC_PREFIX
  ${CMAKE_INSTALL_FULL_LIBDIR}/pkgconfig ${CMAKE_INSTALL_PREFIX})
string(REGEX REPLACE "/$" "" SELVARAN_PC_PREFIX "${SELVARAN_PC_PREFIX}")
file(RELATIVE_PATH SELVARAN_PC_LIBDIR ${CMAKE_INSTALL_PREFIX} ${CMAKE_INSTALL_FULL_LIBDIR})
file(RELATIVE_PATH SELVARAN_PC_INCLUDEDIR
  ${CMAKE_INSTALL_PREFIX} ${CMAKE_INSTALL_FULL_INCLUDEDIR})
configure_file(${CMAKE_CURRENT_LIST_DIR}/selvaran.pc.in ${PROJECT_BINARY_DIR}/selvaran.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/selvaran.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig
  COMPONENT dev)

# The tool looks for <exe dir>/../share/selvaran/MIRVA.DAT. The bundled
# file is built into the top of the build tree; a build without it installs
# without it.
install(FILES ${PROJECT_BINARY_DIR}/MIRVA.DAT
  DESTINATION ${CMAKE_INSTALL_DATADIR}/selvaran
  COMPONENT data
  OPTIONAL)

# The tool's targets may be defined after this file is read, so their rules
# are added once the top-level directory is complete. They link the
# library's objects statically and need no RPATH. The service program of
# `selvaran serve` goes under libexec, where the tool looks for it.
function(selvaran_install_tool)
  if(TARGET selvaran_tool)
    install(TARGETS selvaran_tool RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT tool)
  endif()
  if(TARGET selvaran_serve_program)
    install(TARGETS selvaran_serve_program RUNTIME DESTINATION ${SELVARAN_SERVICE_INSTALL_DIR}
            COMPONENT tool)
  endif()
endfunction()
cmake_language(DEFER CALL selvaran_install_tool)
