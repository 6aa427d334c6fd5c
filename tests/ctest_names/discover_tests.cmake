# velk_discover_tests(TARGET [LABELS label...]): the GoogleTest program's
# tests, listed after each build and registered under short names (see
# short_names.py), as gtest_discover_tests does with its full ones.
function(velk_discover_tests target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "LABELS")
  set(tests_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_tests.cmake")
  set(include_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_include.cmake")
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND "${VELK_PYTHON3}" "${VELK_SHORT_NAMES_SCRIPT}" "$<TARGET_FILE:${target}>" "${tests_file}"
            "${CMAKE_CURRENT_BINARY_DIR}" ${arg_LABELS}
    BYPRODUCTS "${tests_file}"
    VERBATIM)
  # A change of the names is a change of the registration: the program links anew.
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS "${VELK_SHORT_NAMES_SCRIPT}")
  file(WRITE "${include_file}"
       "if(EXISTS \"${tests_file}\")\n"
       "  include(\"${tests_file}\")\n"
       "else()\n"
       "  add_test(${target}_NOT_BUILT ${target}_NOT_BUILT)\n"
       "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${include_file}")
endfunction()
