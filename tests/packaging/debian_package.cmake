# Builds the Debian packages into a directory of their own and checks each
# one's control fields, shlibs and files: the split of the library as Debian
# splits one. Run with -DCPACK= -DCPACK_CONFIG= -DOUTPUT= -DDPKG_DEB=
# -DVERSION= -DSOVERSION= -DLIBDIR= -DWITH_TOOL= -DWITH_DATA= -DWITH_HANDLE=
# -DWITH_POSTGRES= -DSERVICE_PROGRAM= (the path of `serve`'s program in a package)
file(REMOVE_RECURSE ${OUTPUT})
execute_process(COMMAND ${CPACK} -G DEB -B ${OUTPUT} --config ${CPACK_CONFIG}
                RESULT_VARIABLE status OUTPUT_VARIABLE log ERROR_VARIABLE log)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cpack failed:\n${log}")
endif()

set(failures "")
# Notes a failed check; the checks are plain if() conditions, since a macro
# would parse their regular expressions a second time.
macro(fail what)
  list(APPEND failures "${what}")
endmacro()

# package: its control fields must match each regular expression of
# FIELDS, its listing hold each path of FILES ("path" or "link -> target").
function(check_package package)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "FIELDS;FILES")
  file(GLOB deb ${OUTPUT}/${package}_${VERSION}_*.deb)
  list(LENGTH deb count)
  if(NOT count EQUAL 1)
    fail("expected one ${package}_${VERSION}_<arch>.deb, found: ${deb}")
    set(failures "${failures}" PARENT_SCOPE)
    return()
  endif()
  execute_process(COMMAND ${DPKG_DEB} -f ${deb} OUTPUT_VARIABLE fields)
  execute_process(COMMAND ${DPKG_DEB} -c ${deb} OUTPUT_VARIABLE listing)
  foreach(pattern "Package: ${package}\n" "Version: ${VERSION}\n"
                  "Maintainer: [^\n]+<[^\n]+@[^\n]+>\n" "Description: [^\n]+\n [^\n]+"
                  ${arg_FIELDS})
    if(NOT fields MATCHES "${pattern}")
      fail("${package}: no field matching ${pattern}")
    endif()
  endforeach()
  foreach(file usr/share/doc/${package}/copyright usr/share/doc/${package}/changelog.gz
               ${arg_FILES})
    string(FIND "${listing}" " ./${file}\n" at)
    if(at EQUAL -1)
      fail("${package}: ${file} is not in the package")
    endif()
  endforeach()
  set(failures "${failures}" PARENT_SCOPE)
endfunction()

# The runtime library is named after its SONAME and holds the library
# alone, with the shlibs that packages built against it depend on.
check_package(libselvaran1
  FIELDS "Section: libs\n" "Depends: [^\n]*libc6 [^\n]*libstdc[+][+]6"
  FILES "${LIBDIR}/libselvaran.so.${VERSION}"
        "${LIBDIR}/libselvaran.so.${SOVERSION} -> libselvaran.so.${VERSION}")
file(GLOB runtime ${OUTPUT}/libselvaran1_${VERSION}_*.deb)
if(runtime)
  execute_process(COMMAND ${DPKG_DEB} --info ${runtime} shlibs OUTPUT_VARIABLE shlibs)
  if(NOT shlibs MATCHES "libselvaran ${SOVERSION} libselvaran1 \\(>= ${VERSION}\\)")
    fail("libselvaran1: shlibs \"${shlibs}\"")
  endif()
endif()

set(dev_files
    "usr/include/tarvinel/tarvinel.h"
    "${LIBDIR}/libselvaran.so -> libselvaran.so.${SOVERSION}"
    "${LIBDIR}/pkgconfig/selvaran.pc"
    "${LIBDIR}/cmake/selvaran/selvaranConfig.cmake"
    "${LIBDIR}/cmake/selvaran/selvaranTargets.cmake")
if(WITH_HANDLE)
  check_package(libselvaran-handle1
    FIELDS "Section: libs\n" "Depends: [^\n]*libc6"
    FILES "${LIBDIR}/libselvaran_handle.so.${VERSION}"
          "${LIBDIR}/libselvaran_handle.so.1 -> libselvaran_handle.so.${VERSION}")
  list(APPEND dev_files "usr/include/selvaran_handle.h"
       "${LIBDIR}/libselvaran_handle.so -> libselvaran_handle.so.1"
       "${LIBDIR}/pkgconfig/selvaran-handle.pc")
  check_package(python3-selvaran
    FIELDS "Section: python\n" "Depends: [^\n]*libselvaran-handle1 \\(= ${VERSION}\\)"
           "Depends: [^\n]*python3"
    FILES "usr/lib/python3/dist-packages/selvaran/__init__.py"
          "usr/lib/python3/dist-packages/selvaran/_location.py")
endif()
check_package(libselvaran-dev
  FIELDS "Section: libdevel\n" "Depends: [^\n]*libselvaran1 \\(= ${VERSION}\\)"
  FILES ${dev_files})
if(WITH_DATA)
  check_package(selvaran-data FIELDS "Architecture: all\n" FILES "usr/share/selvaran/MIRVA.DAT")
endif()
if(WITH_TOOL)
  # The HTTP library comes with the service program that links it.
  check_package(selvaran
    FIELDS "Section: utils\n" "Depends: [^\n]*selvaran-data \\(= ${VERSION}\\)"
           "Depends: [^\n]*libcpp-httplib"
    FILES "usr/bin/selvaran" "${SERVICE_PROGRAM}" "usr/share/man/man1/selvaran.1.gz"
          "usr/share/man/man1/selvaran-convert.1.gz" "usr/share/man/man1/selvaran-batch.1.gz"
          "usr/share/bash-completion/completions/selvaran")
endif()
if(WITH_POSTGRES)
  check_package(postgresql-15-selvaran
    FIELDS "Section: database\n" "Depends: [^\n]*postgresql-15"
    FILES "usr/share/postgresql/15/extension/selvaran.control")
endif()

if(failures)
  list(JOIN failures "\n  " text)
  message(FATAL_ERROR "${OUTPUT}:\n  ${text}")
endif()
