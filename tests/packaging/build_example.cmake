# Configures and builds one example host from scratch against an installed
# prefix. Run with -DSOURCE= -DBINARY= -DGENERATOR= and, as lists joined by
# '|', -DCONFIGURE_ARGS=; with -DPKG_CONFIG_PATH= for hosts that use it.
file(REMOVE_RECURSE ${BINARY})
if(DEFINED PKG_CONFIG_PATH)
  set(ENV{PKG_CONFIG_PATH} ${PKG_CONFIG_PATH})
endif()
string(REPLACE "|" ";" configure_args "${CONFIGURE_ARGS}")
execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE} -B ${BINARY} -G ${GENERATOR}
                        ${configure_args}
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "configuring ${SOURCE} failed")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BINARY} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "building ${SOURCE} failed")
endif()
