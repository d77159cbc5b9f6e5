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
