# Parses a script with node without running it:
#
#   cmake -DSCRIPT=<file.js> -P check_script_syntax.cmake
#
# Node is looked for when the test runs rather than when the build is set
# up, so that one installed later is used. Without it the test says that it
# skipped, and why.
if(NOT DEFINED SCRIPT)
  message(FATAL_ERROR "check_script_syntax.cmake needs -DSCRIPT=...")
endif()
find_program(node NAMES node nodejs)
if(NOT node)
  message("SKIPPED: node is not installed (scripts/ensure-deps.sh node), so ${SCRIPT} was not parsed")
  return()
endif()
execute_process(COMMAND "${node}" --check "${SCRIPT}" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "node --check ${SCRIPT}: ${status}")
endif()
