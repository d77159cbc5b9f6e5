# scenario_tool: compile, inspect and draw a scenario for its authors.
# Built natively and, for authors on Windows, cross-built with MinGW-w64.
if(NOT SCENARIO_TOOLS)
  return()
endif()

if(CMAKE_CROSSCOMPILING)
  # The cross toolchain searches only its own root, where Debian installs
  # none of these libraries; they are header-only, so the build machine's
  # headers serve. They are reached through a folder that holds them alone:
  # /usr/include itself on the path would put the host's C library headers
  # in front of MinGW's, and no Linux library is ever linked.
  set(SCENARIO_HOST_HEADERS ${PROJECT_BINARY_DIR}/host-headers)
  file(MAKE_DIRECTORY ${SCENARIO_HOST_HEADERS})
  foreach(dir CLI nlohmann fmt boost)
    if(NOT EXISTS /usr/include/${dir})
      message(FATAL_ERROR
        "scenario_tool needs the headers in /usr/include/${dir} (scripts/ensure-deps.sh tools), "
        "or configure with -DSCENARIO_TOOLS=OFF")
    endif()
    file(CREATE_LINK /usr/include/${dir} ${SCENARIO_HOST_HEADERS}/${dir} SYMBOLIC)
  endforeach()
  # The names the packages' own CMake files give their targets, so that the
  # lines below read the same in both builds.
  foreach(name CLI11::CLI11 nlohmann_json::nlohmann_json fmt::fmt-header-only Boost::headers)
    add_library(${name} INTERFACE IMPORTED)
    set_target_properties(${name} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${SCENARIO_HOST_HEADERS})
  endforeach()
  set_target_properties(fmt::fmt-header-only PROPERTIES INTERFACE_COMPILE_DEFINITIONS FMT_HEADER_ONLY=1)
else()
  find_package(CLI11 CONFIG QUIET)
  if(NOT CLI11_FOUND)
    message(FATAL_ERROR
      "scenario_tool needs CLI11 (Debian: libcli11-dev; scripts/ensure-deps.sh tools), "
      "or configure with -DSCENARIO_TOOLS=OFF")
  endif()
  find_package(nlohmann_json CONFIG QUIET)
  if(NOT nlohmann_json_FOUND)
    message(FATAL_ERROR
      "scenario_tool needs nlohmann-json (Debian: nlohmann-json3-dev; scripts/ensure-deps.sh tools), "
      "or configure with -DSCENARIO_TOOLS=OFF")
  endif()
  find_package(fmt CONFIG QUIET)
  if(NOT fmt_FOUND)
    message(FATAL_ERROR
      "scenario_tool needs fmt (Debian: libfmt-dev; scripts/ensure-deps.sh tools), "
      "or configure with -DSCENARIO_TOOLS=OFF")
  endif()
  find_package(Boost 1.74 QUIET)
  if(NOT Boost_FOUND)
    message(FATAL_ERROR
      "scenario_tool needs the Boost headers (Debian: libboost-dev; scripts/ensure-deps.sh tools), "
      "or configure with -DSCENARIO_TOOLS=OFF")
  endif()
endif()


# The services for authors (src/authoring): what every front end of the
# tools shares, with no command line, server or file output of its own.
# Header-only fmt, so that nothing needs an fmt library when cross-built for
# Windows.
file(GLOB_RECURSE AUTHORING_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/authoring/*.cpp)
add_library(scenario_authoring STATIC ${AUTHORING_SOURCES})
target_link_libraries(scenario_authoring PUBLIC scenario_core
  PRIVATE fmt::fmt-header-only scenario_warnings)

# The front ends: the command table and one folder per command.
file(GLOB_RECURSE TOOLS_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/tools/*.cpp)
list(REMOVE_ITEM TOOLS_SOURCES ${PROJECT_SOURCE_DIR}/src/tools/scenario_tool_main.cpp)

# The preview page's markup, style and script are files of their own, carried
# in the tool as byte arrays made by a CMake script (a cross build runs no
# program of its own while it builds).
set(SCENARIO_PAGE_DIR ${PROJECT_SOURCE_DIR}/src/tools/preview/page)
foreach(part html css js)
  set(generated ${PROJECT_BINARY_DIR}/generated/preview_page_${part}.cpp)
  add_custom_command(OUTPUT ${generated}
    COMMAND ${CMAKE_COMMAND} -DINPUT=${SCENARIO_PAGE_DIR}/preview.${part} -DOUTPUT=${generated}
      -DFUNCTION=preview_page_${part} -DHEADER=tools/preview/page/page_files.h
      -P ${PROJECT_SOURCE_DIR}/cmake/embed_file.cmake
    DEPENDS ${SCENARIO_PAGE_DIR}/preview.${part} ${PROJECT_SOURCE_DIR}/cmake/embed_file.cmake
    COMMENT "Embedding preview.${part}"
    VERBATIM)
  list(APPEND TOOLS_SOURCES ${generated})
endforeach()

add_library(scenario_tools STATIC ${TOOLS_SOURCES})
target_link_libraries(scenario_tools PUBLIC scenario_authoring
  PRIVATE CLI11::CLI11 nlohmann_json::nlohmann_json fmt::fmt-header-only scenario_warnings)

# preview --serve: Boost.Beast over Asio, header-only (no compiled Boost
# library, so that a Windows build can carry it too).
find_package(Threads REQUIRED)
target_link_libraries(scenario_tools PRIVATE Boost::headers Threads::Threads
  $<$<PLATFORM_ID:Windows>:ws2_32> $<$<PLATFORM_ID:Windows>:mswsock>)
target_compile_definitions(scenario_tools PRIVATE BOOST_ASIO_NO_DEPRECATED
  $<$<PLATFORM_ID:Windows>:_WIN32_WINNT=0x0A00>)

# The tool carries the same scenario as the builder, for example and export-carried.
add_executable(scenario_tool src/tools/scenario_tool_main.cpp)
target_link_libraries(scenario_tool PRIVATE scenario_tools scenario_data_${SCENARIO} scenario_core scenario_warnings)

if(SCENARIO_TESTS)
  file(GLOB_RECURSE TOOLS_TEST_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/tools/*.cpp
    ${PROJECT_SOURCE_DIR}/tests/authoring/*.cpp)
  scenario_test_suite(scenario_tool_tests SOURCES ${TOOLS_TEST_SOURCES}
    LIBRARIES scenario_tools scenario_data_lorvena scenario_core nlohmann_json::nlohmann_json)
  # Rendered pictures go under the build tree: a test never writes into the sources.
  target_compile_definitions(scenario_tool_tests PRIVATE
    SCENARIO_ARTIFACTS_DIR="${PROJECT_BINARY_DIR}/artifacts"
    SCENARIO_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    SCENARIO_TOOL_PATH="$<TARGET_FILE:scenario_tool>")
  # The corpus test reads the fuzz seeds with the fuzzers' own input split.
  target_include_directories(scenario_tool_tests PRIVATE ${PROJECT_SOURCE_DIR}/fuzz)
  # The live preview server tests run the tool.
  add_dependencies(scenario_tool_tests scenario_tool)

  # The program itself, main included, in each build: the Windows tool's
  # version is the native one's as both are the project's.
  scenario_program_test(tool_version TARGET scenario_tool ARGS --version STATUS 0
    STDOUT "scenario_tool ${PROJECT_VERSION}")

  # git with the tool as its textconv and difftool, in a scratch repository.
  if(NOT CMAKE_CROSSCOMPILING AND NOT WIN32)
    add_test(NAME objects_git_textconv
      COMMAND bash ${PROJECT_SOURCE_DIR}/tests/tools/objects/git_textconv_test.sh
        $<TARGET_FILE:scenario_tool>)
    set_tests_properties(objects_git_textconv PROPERTIES SKIP_RETURN_CODE 77)
  endif()

  # The language server as a client meets it, on recorded sessions: framed
  # replies with CR LF in their headers (a text-mode stream would break
  # every declared length), and the exit statuses.
  set(lsp_sessions ${PROJECT_SOURCE_DIR}/tests/data/lsp)
  scenario_program_test(lsp_initialize_shutdown_exit TARGET scenario_tool ARGS lsp STATUS 0
    INPUT ${lsp_sessions}/initialize-shutdown-exit.lsp
    STDOUT_MATCH "^Content-Length: [0-9]+<CR><LF><CR><LF>[{][^<]*\"id\":1,[^<]*\"positionEncoding\":\"utf-16\"[^<]*Content-Length: 38<CR><LF><CR><LF>[{]\"id\":2,\"jsonrpc\":\"2.0\",\"result\":null[}]$")
  scenario_program_test(lsp_exit_without_shutdown TARGET scenario_tool ARGS lsp STATUS 1
    INPUT ${lsp_sessions}/exit-without-shutdown.lsp STDOUT_MATCH "\"id\":1,")
  scenario_program_test(lsp_garbage TARGET scenario_tool ARGS lsp STATUS 1
    INPUT ${lsp_sessions}/garbage.lsp STDOUT_MATCH "\"code\":-32700[^<]*\"id\":null")
  # Both carried texts open, with "sabbai," planted on line 4 of the train text.
  scenario_program_test(lsp_carried_texts_one_problem TARGET scenario_tool ARGS lsp STATUS 0
    INPUT ${lsp_sessions}/carried-texts-one-problem.lsp
    STDOUT_MATCH "publishDiagnostics\",\"params\":[{]\"diagnostics\":[[][{]\"code\":\"unknown-key\",[^<]*\"range\":[{]\"end\":[{]\"character\":6,\"line\":3[}],\"start\":[{]\"character\":0,\"line\":3[}][}],\"severity\":2,\"source\":\"scenario_tool\"[}][]],\"uri\":\"file:///Z:/s/train.txt\",\"version\":1[}]")

  if(NOT CMAKE_CROSSCOMPILING)
    # The page's script parses: a syntax error shows here, not only when a
    # browser loads the page.
    add_test(NAME preview_script_syntax
      COMMAND ${CMAKE_COMMAND} -DSCRIPT=${SCENARIO_PAGE_DIR}/preview.js
        -P ${PROJECT_SOURCE_DIR}/cmake/check_script_syntax.cmake)
    set_tests_properties(preview_script_syntax PROPERTIES SKIP_REGULAR_EXPRESSION "SKIPPED: ")
  endif()
endif()
