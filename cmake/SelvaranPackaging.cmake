# The Debian packages, built with `cpack -G DEB` in a build directory
# configured for the prefix /usr (the `package` preset; scripts/check-packages
# builds and checks them). One package per install component, split as
# Debian splits a library:
#
#   component   package                  holds
#   runtime     libselvaran1             libselvaran.so.1 (named after its SONAME)
#   handle      libselvaran-handle1      libselvaran_handle.so.1
#   dev         libselvaran-dev          headers, unversioned links, pkg-config and CMake files
#   data        selvaran-data            the bundled steering data (architecture-independent)
#   tool        selvaran                 the tool with the service program of `serve`, its
#                                        manual pages and bash completion
#   python      python3-selvaran         the Python package for /usr/bin/python3
#   postgresql  postgresql-15-selvaran   the PostgreSQL extension
#
# Every package gets /usr/share/doc/<package>/copyright (machine-readable)
# and changelog.gz. A component whose files this build does not make (no
# server headers, say) is left out.
set(SELVARAN_PACKAGE_MAINTAINER "SELVARAN maintainers <selvaran@example.org>"
  CACHE STRING "Maintainer field of the Debian packages")

set(CPACK_PACKAGE_NAME selvaran)
set(CPACK_PACKAGE_VENDOR "SELVARAN")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
# CPack puts CPACK_PACKAGE_DESCRIPTION_SUMMARY above every package's own
# summary unless it is CPack's placeholder; each package has its own.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${CMAKE_PROJECT_NAME} built using CMake")
set(CPACK_PACKAGE_CONTACT ${SELVARAN_PACKAGE_MAINTAINER})
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://selvaran.example.org/")
# Dependencies come from the binaries themselves (dpkg-shlibdeps) and from
# the components' own dependencies, at the same version. The libraries'
# shlibs files let packages built against them depend on them in turn, and
# their trigger runs ldconfig.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)
# The libraries' shlibs and ldconfig trigger are written below. (CPack still
# adds maintainer scripts that call ldconfig too; lintian warns of them.)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

set(selvaran_about
  "SELVARAN converts money amounts between the euro and the national\ncurrencies that joined it, by the fixed-rate and triangulation rules of\nthe euro changeover.")

# selvaran_package(COMPONENT PACKAGE SECTION SUMMARY TEXT [DEPENDS components...])
macro(selvaran_package component package section summary text)
  string(TOUPPER ${component} upper)
  set(CPACK_DEBIAN_${upper}_PACKAGE_NAME ${package})
  set(CPACK_DEBIAN_${upper}_PACKAGE_SECTION ${section})
  # The first line is the summary; CPack indents the rest and writes the
  # empty line as the paragraph mark.
  set(CPACK_DEBIAN_${upper}_DESCRIPTION "${summary}\n${selvaran_about}\n\n${text}")
  set(CPACK_COMPONENT_${upper}_DEPENDS ${ARGN})
  list(APPEND SELVARAN_PACKAGE_COMPONENTS ${component})
  list(APPEND SELVARAN_PACKAGE_NAMES ${package})
endmacro()

set(SELVARAN_PACKAGE_COMPONENTS "")
set(SELVARAN_PACKAGE_NAMES "")
selvaran_package(runtime libselvaran1 libs "euro changeover conversion library"
  "This package holds the shared library libselvaran.so.1 with its one C\nfunction TARVINEL.")
if(TARGET selvaran_handle)
  selvaran_package(handle libselvaran-handle1 libs
    "euro changeover conversion library for hosts of many amounts"
    "This package holds the shared library libselvaran_handle.so.1: handles on a\nsteering-data file, whole columns converted in one call, on the double or\nthe exact decimal engine.")
endif()
set(selvaran_dev_depends runtime)
if(TARGET selvaran_handle)
  list(APPEND selvaran_dev_depends handle)
endif()
selvaran_package(dev libselvaran-dev libdevel "euro changeover conversion library - development files"
  "This package holds the headers, the unversioned links, the pkg-config\nfiles and the CMake package of the libraries."
  ${selvaran_dev_depends})
selvaran_package(data selvaran-data misc "euro changeover conversion - bundled steering data"
  "This package holds the steering-data file MIRVA.DAT with the official\nfixed rates and accession dates of the currencies that joined the euro.")
set(CPACK_DEBIAN_DATA_PACKAGE_ARCHITECTURE all)
selvaran_package(tool selvaran utils "euro changeover conversion - command-line tool"
  "This package holds the tool selvaran: amounts and CSV ledgers converted,\nsteering-data files built, shown and checked, and a local page and JSON\nservice for conversions (selvaran serve)."
  data)
if(TARGET selvaran_handle)
  selvaran_package(python python3-selvaran python "euro changeover conversion - Python 3 module"
    "This package holds the Python module selvaran for Debian's python3, on the\nhandle library: Decimal results, numpy arrays and pandas frames."
    handle data)
  set(CPACK_DEBIAN_PYTHON_PACKAGE_DEPENDS "python3")
  set(CPACK_DEBIAN_PYTHON_PACKAGE_SUGGESTS "python3-numpy, python3-pandas, python3-distributed")
endif()
if(TARGET selvaran_postgres)
  selvaran_package(postgresql postgresql-15-selvaran database
    "euro changeover conversion - PostgreSQL 15 extension"
    "This package holds the extension selvaran for PostgreSQL 15: convert and\nconversion in SQL, exact by default."
    data)
  set(CPACK_DEBIAN_POSTGRESQL_PACKAGE_DEPENDS "postgresql-15")
endif()
set(CPACK_COMPONENTS_ALL ${SELVARAN_PACKAGE_COMPONENTS})

# shlibs of a library package: what a package linked against the library
# depends on (this version or later: the ABI grows compatibly within a
# SONAME), and the trigger that has ldconfig run once it is unpacked.
function(selvaran_library_control component package library soversion)
  string(TOUPPER ${component} upper)
  set(dir ${PROJECT_BINARY_DIR}/debian/${package})
  file(WRITE ${dir}/shlibs "${library} ${soversion} ${package} (>= ${PROJECT_VERSION})\n")
  file(WRITE ${dir}/triggers "activate-noawait ldconfig\n")
  set(CPACK_DEBIAN_${upper}_PACKAGE_CONTROL_EXTRA "${dir}/shlibs;${dir}/triggers" PARENT_SCOPE)
endfunction()
selvaran_library_control(runtime libselvaran1 libselvaran ${PROJECT_VERSION_MAJOR})
if(TARGET selvaran_handle)
  get_target_property(selvaran_handle_soversion selvaran_handle SOVERSION)
  selvaran_library_control(handle libselvaran-handle1 libselvaran_handle
                           ${selvaran_handle_soversion})
endif()

# The copyright and the changelog of every package, in its doc folder; the
# changelog compressed as Debian wants it (gzip -n: the same bytes every
# build).
string(TIMESTAMP SELVARAN_CHANGELOG_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
configure_file(${CMAKE_CURRENT_LIST_DIR}/debian/copyright.in
  ${PROJECT_BINARY_DIR}/debian/copyright @ONLY)
configure_file(${CMAKE_CURRENT_LIST_DIR}/debian/changelog.in
  ${PROJECT_BINARY_DIR}/debian/changelog @ONLY)
find_program(SELVARAN_GZIP gzip REQUIRED)
add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/debian/changelog.gz
  COMMAND ${SELVARAN_GZIP} -9nc ${PROJECT_BINARY_DIR}/debian/changelog
          > ${PROJECT_BINARY_DIR}/debian/changelog.gz
  DEPENDS ${PROJECT_BINARY_DIR}/debian/changelog
  VERBATIM)
add_custom_target(selvaran_package_docs ALL DEPENDS ${PROJECT_BINARY_DIR}/debian/changelog.gz)
foreach(component package IN ZIP_LISTS SELVARAN_PACKAGE_COMPONENTS SELVARAN_PACKAGE_NAMES)
  install(FILES ${PROJECT_BINARY_DIR}/debian/copyright ${PROJECT_BINARY_DIR}/debian/changelog.gz
    DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${package}
    COMPONENT ${component})
endforeach()

include(CPack)
