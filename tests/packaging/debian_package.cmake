# Builds the Debian package into a directory of its own and checks its
# control fields and files. Run with -DCPACK= -DCPACK_CONFIG= -DOUTPUT=
# -DDPKG_DEB= -DVERSION= -DSOVERSION= -DWITH_TOOL= -DWITH_DATA=
file(REMOVE_RECURSE ${OUTPUT})
execute_process(COMMAND ${CPACK} -G DEB -B ${OUTPUT} --config ${CPACK_CONFIG}
                RESULT_VARIABLE status OUTPUT_VARIABLE log ERROR_VARIABLE log)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cpack failed:\n${log}")
endif()
file(GLOB packages ${OUTPUT}/selvaran_${VERSION}_*.deb)
list(LENGTH packages count)
if(NOT count EQUAL 1)
  message(FATAL_ERROR "expected one selvaran_${VERSION}_<arch>.deb in ${OUTPUT}, found: ${packages}")
endif()

execute_process(COMMAND ${DPKG_DEB} -f ${packages} Package Version Maintainer Depends Description
                OUTPUT_VARIABLE fields RESULT_VARIABLE status)
execute_process(COMMAND ${DPKG_DEB} -c ${packages} OUTPUT_VARIABLE listing)

set(failures "")
# Notes a failed check; the checks are plain if() conditions, since a macro
# would parse their regular expressions a second time.
macro(fail what)
  list(APPEND failures "${what}")
endmacro()
if(NOT status EQUAL 0)
  fail("dpkg-deb -f failed")
endif()
foreach(field "Package: selvaran" "Version: ${VERSION}")
  string(FIND "${fields}" "${field}\n" at)
  if(at EQUAL -1)
    fail("no field ${field}")
  endif()
endforeach()
if(NOT fields MATCHES "Maintainer: [^\n]+<[^\n]+@[^\n]+>\n")
  fail("no maintainer with an address")
endif()
if(NOT fields MATCHES "Description: [^\n]+\n [^\n]+")
  fail("no summary and long description")
endif()
# Dependencies are computed from the binaries: at least the C and C++
# runtimes of the library.
if(NOT fields MATCHES "Depends: [^\n]*libc6 [^\n]*libstdc[+][+]6")
  fail("Depends without libc6 and libstdc++6")
endif()

set(files
    "usr/lib/libselvaran.so.${VERSION}"
    "usr/lib/libselvaran.so.${SOVERSION} -> libselvaran.so.${VERSION}"
    "usr/lib/libselvaran.so -> libselvaran.so.${SOVERSION}"
    "usr/include/tarvinel/tarvinel.h"
    "usr/lib/pkgconfig/selvaran.pc"
    "usr/lib/cmake/selvaran/selvaranConfig.cmake"
    "usr/lib/cmake/selvaran/selvaranTargets.cmake")
if(WITH_TOOL)
  list(APPEND files "usr/bin/selvaran")
endif()
if(WITH_DATA)
  list(APPEND files "usr/share/selvaran/MIRVA.DAT")
endif()
foreach(file IN LISTS files)
  string(FIND "${listing}" " ./${file}\n" at)
  if(at EQUAL -1)
    fail("${file} is not in the package")
  endif()
endforeach()

if(failures)
  list(JOIN failures "\n  " text)
  message(FATAL_ERROR "${packages}:\n  ${text}\n${fields}${listing}")
endif()
