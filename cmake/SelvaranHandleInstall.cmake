# Install layout of the handle library: libselvaran_handle with its links,
# its header selvaran_handle.h, a pkg-config file selvaran-handle.pc, the
# CMake target selvaran::handle in the selvaran package, and the Python
# package selvaran that loads it.
include(GNUInstallDirs)

install(TARGETS selvaran_handle EXPORT selvaranTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT handle NAMELINK_COMPONENT dev
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(FILES ${PROJECT_SOURCE_DIR}/handle/selvaran_handle.h
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT dev)

configure_file(${CMAKE_CURRENT_LIST_DIR}/selvaran-handle.pc.in
  ${PROJECT_BINARY_DIR}/selvaran-handle.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/selvaran-handle.pc
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT dev)

# SELVARAN_PYTHON_INSTALL_DIR is set in handle/, before the tests use it.
set(selvaran_python_dir ${SELVARAN_PYTHON_INSTALL_DIR}/selvaran)
# The package finds the library and the bundled data from its own place.
file(RELATIVE_PATH SELVARAN_PY_LIBDIR
  ${CMAKE_INSTALL_PREFIX}/${selvaran_python_dir} ${CMAKE_INSTALL_FULL_LIBDIR})
file(RELATIVE_PATH SELVARAN_PY_DATADIR
  ${CMAKE_INSTALL_PREFIX}/${selvaran_python_dir} ${CMAKE_INSTALL_FULL_DATADIR}/selvaran)
configure_file(${CMAKE_CURRENT_LIST_DIR}/selvaran_location.py.in
  ${PROJECT_BINARY_DIR}/python/_location.py @ONLY)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/python/selvaran/
  DESTINATION ${selvaran_python_dir}
  COMPONENT python
  FILES_MATCHING PATTERN "*.py" PATTERN "__pycache__" EXCLUDE)
install(FILES ${PROJECT_BINARY_DIR}/python/_location.py DESTINATION ${selvaran_python_dir}
  COMPONENT python)
