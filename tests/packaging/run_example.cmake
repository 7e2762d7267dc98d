# Runs an installed program with MIRVA_STEUDAT set to DATA (unset when DATA
# is empty) and compares its exit status and output with the expected
# ones. Run with -DPROGRAM= -DDATA= -DSTATUS= and, with lines and arguments
# joined by '|', -DARGS= -DSTDOUT= -DSTDERR=.
if(DATA STREQUAL "")
  unset(ENV{MIRVA_STEUDAT})
else()
  set(ENV{MIRVA_STEUDAT} ${DATA})
endif()
string(REPLACE "|" ";" args "${ARGS}")
execute_process(COMMAND ${PROGRAM} ${args}
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
string(REPLACE "|" "\n" expected_out "${STDOUT}")
string(REPLACE "|" "\n" expected_err "${STDERR}")
if(NOT status STREQUAL STATUS OR NOT out STREQUAL expected_out
   OR NOT err STREQUAL expected_err)
  message(FATAL_ERROR "${PROGRAM} ${args}\n"
                      "status ${status}, want ${STATUS}\n"
                      "stdout:\n${out}want:\n${expected_out}\n"
                      "stderr:\n${err}want:\n${expected_err}")
endif()
