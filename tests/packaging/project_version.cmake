# The Python project file states the project's one version, which CMake's
# project() holds. Run with -DPYPROJECT= -DVERSION=
file(STRINGS ${PYPROJECT} line REGEX "^version = ")
if(NOT line STREQUAL "version = \"${VERSION}\"")
  message(FATAL_ERROR "${PYPROJECT} has \"${line}\"; the project's version is ${VERSION}")
endif()
