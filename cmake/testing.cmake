# How the tests are registered, the same way for every suite.
# Natively each GoogleTest case is a CTest test of its own. In the cross build
# a suite is one test, run whole under CMAKE_CROSSCOMPILING_EMULATOR (Wine):
# starting Wine once per case would cost more than the cases themselves.

include(GoogleTest)

# What every suite may include from tests/: "support/..." (temporary folders,
# whole files, the recording platform), and the GoogleTest headers.
add_library(scenario_test_support INTERFACE)
target_include_directories(scenario_test_support INTERFACE ${PROJECT_SOURCE_DIR}/tests)
target_link_libraries(scenario_test_support INTERFACE GTest::gtest)

# scenario_test_suite(NAME SOURCES file... LIBRARIES target...)
# A GoogleTest executable with its main, the helpers and our warnings.
# SCENARIO_BUILDER names the builder to the cases that start it through a
# POSIX shell command line; under Wine it stays unset and they skip (the
# Windows step starts the Windows builder itself).
function(scenario_test_suite name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "SOURCES;LIBRARIES")
  add_executable(${name} ${arg_SOURCES})
  target_link_libraries(${name} PRIVATE
    ${arg_LIBRARIES} scenario_test_support GTest::gtest_main scenario_warnings)
  add_dependencies(${name} scenario_builder)
  if(CMAKE_CROSSCOMPILING)
    add_test(NAME ${name} COMMAND ${name} --gtest_brief=1)
    # ENVIRONMENT_MODIFICATION needs CTest 3.22; an older one ignores it.
    set_tests_properties(${name} PROPERTIES
      TIMEOUT 600 ENVIRONMENT_MODIFICATION "SCENARIO_BUILDER=unset:")
  else()
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
      PROPERTIES ENVIRONMENT "SCENARIO_BUILDER=$<TARGET_FILE:scenario_builder>")
  endif()
endfunction()

# scenario_program_test(NAME TARGET target [ARGS arg...] [FROM_COPY] STATUS n
#                       [STDOUT text] [STDERR_LINE text] [FORBID glob...]
#                       [INPUT file] [STDOUT_MATCH regex])
# Runs a program of this build (under the emulator when cross-built), with
# INPUT on its standard input, and checks its exit status, its whole
# standard output (one line) or a match in it (see run_program_case.cmake),
# a line of its standard error, and that no file matching FORBID is left
# beside it.
# FROM_COPY runs a copy in a folder of its own under the build tree: a
# builder writes beside itself, and the build tree keeps only what the build
# made there.
function(scenario_program_test name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "FROM_COPY"
    "TARGET;STATUS;STDOUT;STDERR_LINE;INPUT;STDOUT_MATCH" "ARGS;FORBID")
  # A list argument would be split by add_test at its ';': commas instead.
  string(REPLACE ";" "," args "${arg_ARGS}")
  string(REPLACE ";" "," forbid "${arg_FORBID}")
  set(command ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:${arg_TARGET}> -DSTATUS=${arg_STATUS}
    "-DARGS=${args}" "-DFORBID=${forbid}" "-DSTDOUT=${arg_STDOUT}"
    "-DSTDERR_LINE=${arg_STDERR_LINE}" "-DINPUT=${arg_INPUT}" "-DSTDOUT_MATCH=${arg_STDOUT_MATCH}")
  if(CMAKE_CROSSCOMPILING)
    string(REPLACE ";" "," emulator "${CMAKE_CROSSCOMPILING_EMULATOR}")
    list(APPEND command "-DEMULATOR=${emulator}")
  endif()
  if(arg_FROM_COPY)
    list(APPEND command -DRUN_DIR=${PROJECT_BINARY_DIR}/test-runs/${name})
  endif()
  add_test(NAME ${name} COMMAND ${command} -P ${PROJECT_SOURCE_DIR}/cmake/run_program_case.cmake)
endfunction()
