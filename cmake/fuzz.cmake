# scenario_fuzz, scenario_compile_fuzz: libFuzzer on the compile stage, everything under
# AddressSanitizer and UndefinedBehaviorSanitizer.
# Configure with clang: CC=clang-14 CXX=clang++-14 cmake -DSCENARIO_FUZZ=ON ...
if(NOT SCENARIO_FUZZ)
  return()
endif()
if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  message(FATAL_ERROR "SCENARIO_FUZZ needs clang (configure with CXX=clang++-14)")
endif()

# This file is read after every target exists, so directory-wide options would
# come too late: each target gets the flags itself. The library code carries
# the coverage instrumentation; only the fuzz target links libFuzzer's main.
set(SCENARIO_FUZZ_SANITIZERS -fsanitize=address,undefined -fno-sanitize-recover=all
    -fno-omit-frame-pointer)
set(SCENARIO_FUZZ_INSTRUMENT -fsanitize=fuzzer-no-link ${SCENARIO_FUZZ_SANITIZERS})

set(scenario_fuzz_libraries scenario_core)
# The fuzz target runs check too, from the services for authors; the tools'
# front ends link them as well and carry the same instrumentation.
foreach(data_target scenario_authoring scenario_tools scenario_data_lorvena
    scenario_data_${SCENARIO})
  if(TARGET ${data_target})
    list(APPEND scenario_fuzz_libraries ${data_target})
  endif()
endforeach()
list(REMOVE_DUPLICATES scenario_fuzz_libraries)
foreach(lib ${scenario_fuzz_libraries})
  target_compile_options(${lib} PRIVATE ${SCENARIO_FUZZ_INSTRUMENT})
endforeach()

# Everything else in this build links the instrumented library, so it needs
# the sanitizer runtimes too.
foreach(exe scenario_builder scenario_builder_board_at_zero scenario_tests scenario_tool
    scenario_tool_tests)
  if(TARGET ${exe})
    target_compile_options(${exe} PRIVATE ${SCENARIO_FUZZ_INSTRUMENT})
    target_link_options(${exe} PRIVATE -fsanitize=fuzzer-no-link ${SCENARIO_FUZZ_SANITIZERS})
  endif()
endforeach()

# Two targets on the same inputs: scenario_fuzz compiles and runs check
# (fuzz/compile_fuzzer.cpp), scenario_compile_fuzz compiles only
# (fuzz/compile_only_fuzzer.cpp) and tries many more inputs per second.
add_executable(scenario_fuzz ${PROJECT_SOURCE_DIR}/fuzz/compile_fuzzer.cpp
  ${PROJECT_SOURCE_DIR}/fuzz/compile_harness.cpp)
if(NOT TARGET scenario_authoring)
  message(FATAL_ERROR "scenario_fuzz runs check: configure with -DSCENARIO_TOOLS=ON")
endif()
target_link_libraries(scenario_fuzz PRIVATE scenario_authoring scenario_core scenario_warnings)
target_compile_options(scenario_fuzz PRIVATE -fsanitize=fuzzer ${SCENARIO_FUZZ_SANITIZERS})
target_link_options(scenario_fuzz PRIVATE -fsanitize=fuzzer ${SCENARIO_FUZZ_SANITIZERS})

add_executable(scenario_compile_fuzz ${PROJECT_SOURCE_DIR}/fuzz/compile_only_fuzzer.cpp
  ${PROJECT_SOURCE_DIR}/fuzz/compile_harness.cpp)
target_link_libraries(scenario_compile_fuzz PRIVATE scenario_core scenario_warnings)
target_compile_options(scenario_compile_fuzz PRIVATE -fsanitize=fuzzer ${SCENARIO_FUZZ_SANITIZERS})
target_link_options(scenario_compile_fuzz PRIVATE -fsanitize=fuzzer ${SCENARIO_FUZZ_SANITIZERS})

# Prints the carried scenario as one seed (fuzz/make-seeds.sh).
add_executable(scenario_fuzz_seed ${PROJECT_SOURCE_DIR}/fuzz/carried_seed.cpp)
target_link_libraries(scenario_fuzz_seed PRIVATE scenario_data_${SCENARIO} scenario_core scenario_warnings)
target_compile_options(scenario_fuzz_seed PRIVATE ${SCENARIO_FUZZ_INSTRUMENT})
target_link_options(scenario_fuzz_seed PRIVATE -fsanitize=fuzzer-no-link ${SCENARIO_FUZZ_SANITIZERS})

# The byte writers only append; tracing every comparison there made one run of
# a long route with its line plan (about 20 MB of output) several times slower
# and gives the fuzzer nothing to steer by.
set_source_files_properties(${PROJECT_SOURCE_DIR}/src/output/binary_files.cpp
  TARGET_DIRECTORY scenario_core PROPERTIES COMPILE_OPTIONS -fno-sanitize=fuzzer-no-link)

# The harness's properties only hold or trap, and some walk every element of
# a long route's plan: traced, their comparisons cost as much as the compile
# they check and give the fuzzer nothing to steer by.
set_source_files_properties(${PROJECT_SOURCE_DIR}/fuzz/compile_harness.cpp
  PROPERTIES COMPILE_OPTIONS -fno-sanitize=fuzzer)

# The payload reader: the end of the builder's own file (fuzz/payload_fuzzer.cpp,
# seeds in fuzz/payload-corpus/).
add_executable(scenario_payload_fuzz ${PROJECT_SOURCE_DIR}/fuzz/payload_fuzzer.cpp)
target_link_libraries(scenario_payload_fuzz PRIVATE scenario_core scenario_warnings)
target_compile_options(scenario_payload_fuzz PRIVATE -fsanitize=fuzzer ${SCENARIO_FUZZ_SANITIZERS})
target_link_options(scenario_payload_fuzz PRIVATE -fsanitize=fuzzer ${SCENARIO_FUZZ_SANITIZERS})

# The formatter: each input's texts laid out and compiled before and after
# (fuzz/format_fuzzer.cpp, seeds in fuzz/corpus/).
add_executable(scenario_format_fuzz ${PROJECT_SOURCE_DIR}/fuzz/format_fuzzer.cpp)
target_link_libraries(scenario_format_fuzz PRIVATE scenario_authoring scenario_core scenario_warnings)
target_compile_options(scenario_format_fuzz PRIVATE -fsanitize=fuzzer ${SCENARIO_FUZZ_SANITIZERS})
target_link_options(scenario_format_fuzz PRIVATE -fsanitize=fuzzer ${SCENARIO_FUZZ_SANITIZERS})

# The language server: a client's byte stream framed and handled, every
# message checked (fuzz/lsp_fuzzer.cpp, seeds in fuzz/lsp-corpus/).
add_executable(scenario_lsp_fuzz ${PROJECT_SOURCE_DIR}/fuzz/lsp_fuzzer.cpp)
target_link_libraries(scenario_lsp_fuzz PRIVATE scenario_tools scenario_authoring
  scenario_data_${SCENARIO} scenario_core scenario_warnings)
target_compile_options(scenario_lsp_fuzz PRIVATE -fsanitize=fuzzer ${SCENARIO_FUZZ_SANITIZERS})
target_link_options(scenario_lsp_fuzz PRIVATE -fsanitize=fuzzer ${SCENARIO_FUZZ_SANITIZERS})
