# Installs the build into a fresh prefix and checks its layout: the
# versioned library with its SONAME and links and no RPATH, the header,
# pkg-config and CMake package files that name no path of the build, the
# tool and the bundled steering data when the build has them.
# Run with -DBUILD_DIR= -DSOURCE_DIR= -DPREFIX= -DCONFIG= -DVERSION=
# -DSOVERSION= -DLIBDIR= -DINCLUDEDIR= -DBINDIR= -DDATADIR= -DWITH_TOOL=
# -DWITH_DATA= -DOBJDUMP=
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}
                        --config ${CONFIG}
                RESULT_VARIABLE status OUTPUT_QUIET)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${status}")
endif()

set(failures "")
macro(expect condition)
  if(NOT (${ARGV}))
    list(APPEND failures "${ARGV}")
  endif()
endmacro()

set(lib ${PREFIX}/${LIBDIR})
set(real libselvaran.so.${VERSION})
expect(EXISTS ${lib}/${real} AND NOT IS_SYMLINK ${lib}/${real})
foreach(link libselvaran.so.${SOVERSION} libselvaran.so)
  expect(IS_SYMLINK ${lib}/${link})
  file(REAL_PATH ${lib}/${link} target)
  expect(target STREQUAL ${lib}/${real})
endforeach()
expect(EXISTS ${PREFIX}/${INCLUDEDIR}/tarvinel/tarvinel.h)
expect(EXISTS ${lib}/pkgconfig/selvaran.pc)
foreach(file selvaranConfig.cmake selvaranConfigVersion.cmake selvaranTargets.cmake)
  expect(EXISTS ${lib}/cmake/selvaran/${file})
endforeach()
if(WITH_TOOL)
  expect(EXISTS ${PREFIX}/${BINDIR}/selvaran)
endif()
if(WITH_DATA)
  expect(EXISTS ${PREFIX}/${DATADIR}/selvaran/MIRVA.DAT)
endif()

# The library is found by its SONAME and finds nothing through an RPATH.
execute_process(COMMAND ${OBJDUMP} -p ${lib}/${real} OUTPUT_VARIABLE headers RESULT_VARIABLE status)
expect(status EQUAL 0)
expect(headers MATCHES "SONAME +libselvaran\\.so\\.${SOVERSION}\n")
expect(NOT headers MATCHES "R(UN)?PATH")
if(WITH_TOOL)
  # The tool links the library's objects: no shared library of its own.
  execute_process(COMMAND ${OBJDUMP} -p ${PREFIX}/${BINDIR}/selvaran OUTPUT_VARIABLE headers
                  RESULT_VARIABLE status)
  expect(status EQUAL 0)
  expect(NOT headers MATCHES "R(UN)?PATH|libselvaran")
endif()

# Installed text files are relocatable: no path of this build or checkout,
# and no internal target in the export set.
file(GLOB_RECURSE texts ${lib}/pkgconfig/* ${lib}/cmake/selvaran/*)
foreach(text IN LISTS texts)
  file(READ ${text} content)
  string(FIND "${content}" "${BUILD_DIR}" at_build)
  string(FIND "${content}" "${SOURCE_DIR}" at_source)
  string(FIND "${content}" "selvaran_internal" at_internal)
  expect(at_build EQUAL -1 AND at_source EQUAL -1 AND at_internal EQUAL -1)
endforeach()

if(failures)
  list(JOIN failures "\n  " listing)
  message(FATAL_ERROR "install into ${PREFIX}:\n  ${listing}")
endif()
