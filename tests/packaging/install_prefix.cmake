# Installs the build into a fresh prefix and checks its layout: the
# versioned library with its SONAME and links and no RPATH, the header,
# pkg-config and CMake package files that name no path of the build, the
# tool with its service program and the bundled steering data when the
# build has them.
# Run with -DBUILD_DIR= -DSOURCE_DIR= -DPREFIX= -DCONFIG= -DVERSION=
# -DSOVERSION= -DLIBDIR= -DINCLUDEDIR= -DBINDIR= -DDATADIR= -DWITH_TOOL=
# -DWITH_DATA= -DOBJDUMP= -DSERVICE_PROGRAM= (its path in the prefix)
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}
                        --config ${CONFIG}
                RESULT_VARIABLE status OUTPUT_QUIET)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${status}")
endif()

set(failures "")
# Notes a failed check; the checks are plain if() conditions, since a macro
# would parse their regular expressions a second time.
macro(fail what)
  list(APPEND failures "${what}")
endmacro()

set(lib ${PREFIX}/${LIBDIR})
set(real libselvaran.so.${VERSION})
if(NOT EXISTS ${lib}/${real} OR IS_SYMLINK ${lib}/${real})
  fail("${LIBDIR}/${real} is not a file")
endif()
foreach(link libselvaran.so.${SOVERSION} libselvaran.so)
  file(REAL_PATH ${lib}/${link} target)
  if(NOT IS_SYMLINK ${lib}/${link} OR NOT target STREQUAL ${lib}/${real})
    fail("${LIBDIR}/${link} is not a link to ${real}")
  endif()
endforeach()
set(files ${INCLUDEDIR}/tarvinel/tarvinel.h ${LIBDIR}/pkgconfig/selvaran.pc
          ${INCLUDEDIR}/selvaran_handle.h ${LIBDIR}/pkgconfig/selvaran-handle.pc
          ${LIBDIR}/libselvaran_handle.so.1 lib/python3/dist-packages/selvaran/_location.py)
foreach(file selvaranConfig.cmake selvaranConfigVersion.cmake selvaranTargets.cmake)
  list(APPEND files ${LIBDIR}/cmake/selvaran/${file})
endforeach()
if(WITH_TOOL)
  list(APPEND files ${BINDIR}/selvaran ${SERVICE_PROGRAM})
endif()
if(WITH_DATA)
  list(APPEND files ${DATADIR}/selvaran/MIRVA.DAT)
endif()
foreach(file IN LISTS files)
  if(NOT EXISTS ${PREFIX}/${file})
    fail("${file} is missing")
  endif()
endforeach()

# The library is found by its SONAME and finds nothing through an RPATH.
execute_process(COMMAND ${OBJDUMP} -p ${lib}/${real} OUTPUT_VARIABLE headers RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR NOT headers MATCHES "SONAME +libselvaran[.]so[.]${SOVERSION}\n")
  fail("${real} has not the SONAME libselvaran.so.${SOVERSION}")
endif()
if(headers MATCHES "R(UN)?PATH")
  fail("${real} has an RPATH")
endif()
if(WITH_TOOL)
  # The tool links the library's objects: no shared library of its own.
  execute_process(COMMAND ${OBJDUMP} -p ${PREFIX}/${BINDIR}/selvaran OUTPUT_VARIABLE headers
                  RESULT_VARIABLE status)
  if(NOT status EQUAL 0 OR headers MATCHES "R(UN)?PATH|libselvaran")
    fail("the tool has an RPATH or needs libselvaran")
  endif()
  # Only the service program of `serve` loads the HTTP and TLS libraries.
  if(headers MATCHES "NEEDED +(lib(cpp-httplib|ssl|crypto|brotli[a-z]*|z)[.]so[^\n]*)")
    fail("the tool needs ${CMAKE_MATCH_1}")
  endif()
endif()

# Installed text files are relocatable: no path of this build or checkout,
# and no internal target in the export set.
file(GLOB_RECURSE texts ${lib}/pkgconfig/* ${lib}/cmake/selvaran/*)
foreach(text IN LISTS texts)
  file(READ ${text} content)
  foreach(word ${BUILD_DIR} ${SOURCE_DIR} selvaran_internal)
    string(FIND "${content}" "${word}" at)
    if(NOT at EQUAL -1)
      fail("${text} names ${word}")
    endif()
  endforeach()
endforeach()

if(failures)
  list(JOIN failures "\n  " listing)
  message(FATAL_ERROR "install into ${PREFIX}:\n  ${listing}")
endif()
