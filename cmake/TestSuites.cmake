# quarvane_add_test_suites(target TIMEOUT seconds [ENVIRONMENT ...]): registers a GoogleTest
# program with ctest as one entry per suite, named "Suite.*" and running --gtest_filter=Suite.*, so
# that `ctest -R '^Suite\.'` selects a suite and each suite costs one process start, not one per
# case. The suites are listed from the built program after every link; GoogleTest's own output
# names each failing case in the log. Every entry fails when it runs longer than TIMEOUT, so a
# suite that hangs is named in ctest's summary instead of holding the run to its end.
function(quarvane_add_test_suites target)
  cmake_parse_arguments(ARG "" "TIMEOUT" "ENVIRONMENT" ${ARGN})
  if(NOT ARG_TIMEOUT)
    message(FATAL_ERROR "quarvane_add_test_suites(${target}) needs a TIMEOUT")
  endif()
  # Passed joined by '|': a ';' would split the command's argument.
  string(REPLACE ";" "|" environment "${ARG_ENVIRONMENT}")
  set(list_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake")
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND "${CMAKE_COMMAND}" -D "TEST_EXECUTABLE=$<TARGET_FILE:${target}>" -D "OUTPUT=${list_file}"
      -D "ENVIRONMENT=${environment}" -D "TIMEOUT=${ARG_TIMEOUT}" -P "${PROJECT_SOURCE_DIR}/cmake/ListTestSuites.cmake"
    BYPRODUCTS "${list_file}"
    VERBATIM)
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${list_file}")
endfunction()
