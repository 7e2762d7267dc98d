# The Debian package, built with `cpack -G DEB` in the build directory: one
# package with the library, its header and development files, the tool and
# the bundled steering data, installed under /usr.
set(SELVARAN_PACKAGE_MAINTAINER "SELVARAN maintainers <selvaran@example.org>"
  CACHE STRING "Maintainer field of the Debian package")

set(CPACK_PACKAGE_NAME selvaran)
set(CPACK_PACKAGE_VENDOR "SELVARAN")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY ${PROJECT_DESCRIPTION})
set(CPACK_PACKAGE_CONTACT ${SELVARAN_PACKAGE_MAINTAINER})
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The summary above is the first line of the package's description.
set(CPACK_PACKAGE_DESCRIPTION
  "SELVARAN converts money amounts between the euro and the national
currencies that joined it, by the fixed-rate and triangulation rules of
the euro changeover. The package holds the shared library libselvaran.so.1
with its one C function TARVINEL, its header, pkg-config and CMake package
files, the command-line tool selvaran and the bundled steering data.")
# Dependencies come from the binaries themselves (dpkg-shlibdeps): the C and
# C++ runtime libraries. The shlibs file lets packages built against this
# one depend on it in turn, and its trigger runs ldconfig.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")

include(CPack)
