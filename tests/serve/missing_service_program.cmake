# A tool whose service program is missing or cannot be run: `serve` says so
# in one line on stderr and exits 2, having served nothing. Each case copies
# the tool alone into a folder of its own. Run with -DTOOL= -DDATA= -DWORK=
# -DPROGRAM= (the service program's file name).
cmake_minimum_required(VERSION 3.25)
set(failures "")
# case: what stands beside the tool as PROGRAM ("" nothing, else the file's
# permissions and content), and what the error line must say.
foreach(case "missing||is missing [(]looked for [^\n]*/missing/${PROGRAM}, "
             "no-exec-bit|644|cannot start the service program [^\n]*: Permission denied"
             "not-a-program|755|cannot start the service program [^\n]*: Exec format error")
  string(REPLACE "|" ";" fields "${case}")
  list(GET fields 0 name)
  list(GET fields 1 mode)
  list(GET fields 2 says)
  set(dir ${WORK}/${name})
  file(REMOVE_RECURSE ${dir})
  file(MAKE_DIRECTORY ${dir})
  file(COPY ${TOOL} DESTINATION ${dir})
  get_filename_component(tool_name ${TOOL} NAME)
  if(NOT mode STREQUAL "")
    file(WRITE ${dir}/${PROGRAM} "no program\n")
    execute_process(COMMAND chmod ${mode} ${dir}/${PROGRAM})
  endif()
  execute_process(COMMAND ${dir}/${tool_name} serve --port 0 --data ${DATA}
                  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 30)
  if(NOT status STREQUAL "2" OR NOT out STREQUAL ""
     OR NOT err MATCHES "^error: [^\n]*${says}[^\n]*\n$")
    list(APPEND failures "${name}: status ${status}, stdout \"${out}\", stderr \"${err}\"")
  endif()
endforeach()
if(failures)
  list(JOIN failures "\n  " text)
  message(FATAL_ERROR "serve without its service program:\n  ${text}")
endif()
