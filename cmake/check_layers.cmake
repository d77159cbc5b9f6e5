# cmake -DSOURCE_DIR=<tree> -P cmake/check_layers.cmake
#
# Fails on an #include that crosses the layers docs/maintainers.md's table
# draws: a layer includes only from itself and the layers below it, the
# services for authors (src/authoring) know nothing of a command line, a
# server or a disk, and no command's folder reaches into another's.

if(NOT SOURCE_DIR)
  message(FATAL_ERROR "check_layers.cmake needs -DSOURCE_DIR=<source tree>")
endif()

# What each layer's quoted includes may start with.
set(allowed_platform "platform/")
set(allowed_model "model/;platform/")
set(allowed_compiler "compiler/;model/;platform/")
set(allowed_output "output/;compiler/;model/;platform/")
set(allowed_sources "sources/;platform/")
set(allowed_driver "driver/;sources/;output/;compiler/;model/;platform/;scenario_version.h")
# From the platform, only the interface that lets a test or a caller hand in
# files held in memory.
set(allowed_authoring "authoring/;sources/;output/;compiler/;model/;platform/file_system.h;platform/memory_file_system.h")
set(allowed_tools "tools/;authoring/;sources/;output/;compiler/;model/;platform/;scenario_version.h")

# Third-party and standard headers a layer must not include (prefixes of what
# stands between the angle brackets).
set(forbidden_core "CLI/;nlohmann/;boost/;fmt/")
set(forbidden_authoring "CLI/;nlohmann/;boost/;iostream;fstream;filesystem")

function(starts_with_any text prefixes out)
  set(${out} FALSE PARENT_SCOPE)
  foreach(p IN LISTS prefixes)
    string(FIND "${text}" "${p}" at)
    if(at EQUAL 0)
      set(${out} TRUE PARENT_SCOPE)
      return()
    endif()
  endforeach()
endfunction()

set(faults "")
file(GLOB_RECURSE sources RELATIVE "${SOURCE_DIR}/src" "${SOURCE_DIR}/src/*.h" "${SOURCE_DIR}/src/*.cpp")
foreach(rel IN LISTS sources)
  string(REPLACE "/" ";" parts "${rel}")
  list(GET parts 0 layer)
  list(LENGTH parts depth)
  get_filename_component(name "${rel}" NAME)
  # A command's own folder under src/tools, or "" for the tools' root.
  set(command "")
  if(layer STREQUAL "tools" AND depth GREATER 2)
    list(GET parts 1 command)
  endif()
  if(NOT DEFINED allowed_${layer})
    string(APPEND faults "\n  src/${rel}: no layer rule for src/${layer}")
    continue()
  endif()

  file(STRINGS "${SOURCE_DIR}/src/${rel}" includes REGEX "^#include [<\"]")
  foreach(line IN LISTS includes)
    if(line MATCHES "^#include \"([^\"]+)\"")
      set(target "${CMAKE_MATCH_1}")
      starts_with_any("${target}" "${allowed_${layer}}" ok)
      if(ok AND layer STREQUAL "tools" AND target MATCHES "^tools/([^/]+)/")
        # A command's folder is its own: the command table alone, in the
        # root, names every command.
        set(other "${CMAKE_MATCH_1}")
        if(NOT other STREQUAL command AND NOT (command STREQUAL "" AND name STREQUAL "command_line.cpp"))
          set(ok FALSE)
        endif()
      endif()
      if(NOT ok)
        string(APPEND faults "\n  src/${rel}: #include \"${target}\"")
      endif()
    elseif(line MATCHES "^#include <([^>]+)>")
      set(target "${CMAKE_MATCH_1}")
      set(ok TRUE)
      if(layer STREQUAL "authoring")
        starts_with_any("${target}" "${forbidden_authoring}" bad)
        if(bad)
          set(ok FALSE)
        endif()
      elseif(layer STREQUAL "tools")
        # The command line's library only where the commands are declared,
        # the server's only in the server.
        if(target MATCHES "^CLI/" AND NOT (name STREQUAL "command_line.cpp" OR name MATCHES "_command\\.cpp$"))
          set(ok FALSE)
        endif()
        if(target MATCHES "^boost/" AND NOT rel STREQUAL "tools/preview/preview_server.cpp")
          set(ok FALSE)
        endif()
      else()
        starts_with_any("${target}" "${forbidden_core}" bad)
        if(bad)
          set(ok FALSE)
        endif()
      endif()
      if(NOT ok)
        string(APPEND faults "\n  src/${rel}: #include <${target}>")
      endif()
    endif()
  endforeach()
endforeach()

list(LENGTH sources count)
if(faults)
  message(FATAL_ERROR "includes that cross the layers:${faults}")
endif()
message(STATUS "layers: ${count} files, every include within its layer")
