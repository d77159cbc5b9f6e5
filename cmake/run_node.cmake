# Runs a Node.js program for a test:
#
#   cmake -DARGS=<arguments separated by ;> -P run_node.cmake
#
# Node is looked for when the test runs rather than when the build is set
# up, so that one installed later is used. Without it the test says that it
# skipped, and why.
if(NOT DEFINED ARGS)
  message(FATAL_ERROR "run_node.cmake needs -DARGS=...")
endif()
find_program(node NAMES node nodejs)
if(NOT node)
  message("SKIPPED: node is not installed (scripts/ensure-deps.sh node), so node ${ARGS} did not run")
  return()
endif()
execute_process(COMMAND "${node}" ${ARGS} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "node ${ARGS}: ${status}")
endif()
