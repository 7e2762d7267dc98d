# Writes the tool's manual pages (compressed with gzip -n, the same bytes at
# every build) and its bash completion. Run with -DTOOL= -DMAN_DIR=
# -DCOMPLETION= -DGZIP=
file(REMOVE_RECURSE ${MAN_DIR})
file(MAKE_DIRECTORY ${MAN_DIR})
execute_process(COMMAND ${TOOL} --write-manual-pages ${MAN_DIR} COMMAND_ERROR_IS_FATAL ANY)
file(GLOB pages ${MAN_DIR}/*.1)
foreach(page IN LISTS pages)
  execute_process(COMMAND ${GZIP} -9nf ${page} COMMAND_ERROR_IS_FATAL ANY)
endforeach()
get_filename_component(dir ${COMPLETION} DIRECTORY)
file(MAKE_DIRECTORY ${dir})
execute_process(COMMAND ${TOOL} --bash-completion OUTPUT_FILE ${COMPLETION}
                COMMAND_ERROR_IS_FATAL ANY)
file(TOUCH ${MAN_DIR}/stamp)
