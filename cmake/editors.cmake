# The editors' files: the VS Code extension packaged as a .vsix, the Notepad++
# language file and the Neovim runtime folder, shipped in the release zip.
# Packaging the extension needs npm and the npm registry (its tools and the
# client library, at the versions package-lock.json locks); without npm the
# zip is made without it and check_release is told so.
find_program(SCENARIO_NPM npm)
if(SCENARIO_NPM)
  set(scenario_editor_default ON)
else()
  set(scenario_editor_default OFF)
endif()
option(SCENARIO_EDITOR_PACKAGES "Package the VS Code extension (needs npm)" ${scenario_editor_default})

set(scenario_vsix_name scenario-descriptions-${PROJECT_VERSION}.vsix)
set(scenario_vsix ${PROJECT_BINARY_DIR}/editors/${scenario_vsix_name})
if(SCENARIO_EDITOR_PACKAGES)
  if(NOT SCENARIO_NPM)
    message(FATAL_ERROR "SCENARIO_EDITOR_PACKAGES needs npm, and none was found")
  endif()
  file(GLOB_RECURSE scenario_vsix_sources CONFIGURE_DEPENDS
    ${PROJECT_SOURCE_DIR}/editors/vscode/*.js ${PROJECT_SOURCE_DIR}/editors/vscode/*.json
    ${PROJECT_SOURCE_DIR}/editors/vscode/.vscodeignore)
  list(FILTER scenario_vsix_sources EXCLUDE REGEX "/node_modules/")
  add_custom_command(OUTPUT ${scenario_vsix}
    COMMAND ${CMAKE_COMMAND} -DSOURCE=${PROJECT_SOURCE_DIR}/editors/vscode
      -DWORK=${PROJECT_BINARY_DIR}/editors/vscode -DVERSION=${PROJECT_VERSION}
      -DNPM=${SCENARIO_NPM} -DOUTPUT=${scenario_vsix} -P ${PROJECT_SOURCE_DIR}/cmake/build_vsix.cmake
    DEPENDS ${scenario_vsix_sources} ${PROJECT_SOURCE_DIR}/cmake/build_vsix.cmake
    COMMENT "Packaging the VS Code extension ${scenario_vsix_name}"
    VERBATIM)
  # Part of every build only where the release is made: elsewhere it would
  # ask the registry at each first build.
  if(WIN32)
    add_custom_target(vscode_extension ALL DEPENDS ${scenario_vsix})
  else()
    add_custom_target(vscode_extension DEPENDS ${scenario_vsix})
  endif()
endif()

if(WIN32)
  install(FILES ${PROJECT_SOURCE_DIR}/editors/notepad++/scenario-descriptions.xml
    DESTINATION editors/notepad++)
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/editors/neovim/ DESTINATION editors/neovim)
  if(SCENARIO_EDITOR_PACKAGES)
    install(FILES ${scenario_vsix} DESTINATION editors)
  endif()
endif()

if(SCENARIO_TESTS AND NOT CMAKE_CROSSCOMPILING)
  # The editors' page states what the editors' files say: its generated
  # blocks are current, and VS Code and Neovim take the same file names.
  add_test(NAME editors_reference COMMAND ${CMAKE_COMMAND}
    "-DARGS=${PROJECT_SOURCE_DIR}/editors/reference.mjs;--check;${PROJECT_SOURCE_DIR}/docs/editors.md"
    -P ${PROJECT_SOURCE_DIR}/cmake/run_node.cmake)
  add_test(NAME editors_reference_faults COMMAND ${CMAKE_COMMAND}
    "-DARGS=--test;${PROJECT_SOURCE_DIR}/tests/docs/editors_reference.test.mjs"
    -P ${PROJECT_SOURCE_DIR}/cmake/run_node.cmake)
  set_tests_properties(editors_reference editors_reference_faults PROPERTIES
    SKIP_REGULAR_EXPRESSION "SKIPPED: ")
endif()
