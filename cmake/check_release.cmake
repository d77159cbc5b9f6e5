# The release zip as a user unpacks it (the test release_contents, after
# release_package has made it):
#   cmake -DZIP=... -DSOURCE_DIR=<repository> -DPYTHON=... -DOBJDUMP=... -DWORK=folder
#         [-DEDITOR_PACKAGES=ON -DVSIX_NAME=scenario-descriptions-x.y.z.vsix] -P check_release.cmake
# It must hold both programs, stripped, Documentation.html and the HTML
# documentation under docs/ (a page for each page of the source's docs/ and
# every picture, all links whole as scripts/check-site-links.py reads them),
# no Markdown (it would open in Notepad), the Notepad++ file and the Neovim
# folder, and with EDITOR_PACKAGES the VS Code extension with what it runs
# on. WORK is emptied and receives the unpacked tree.
foreach(required ZIP SOURCE_DIR PYTHON OBJDUMP WORK)
  if(NOT DEFINED ${required} OR "${${required}}" STREQUAL "")
    message(FATAL_ERROR "check_release: -D${required}= is missing")
  endif()
endforeach()
get_filename_component(zip_name "${ZIP}" NAME)
if(NOT EXISTS "${ZIP}")
  message(FATAL_ERROR "the package target made no ${zip_name}")
endif()

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
file(ARCHIVE_EXTRACT INPUT "${ZIP}" DESTINATION "${WORK}")
get_filename_component(top_name "${ZIP}" NAME_WLE)
set(top "${WORK}/${top_name}")

# A page of the site for every page of the source, and every picture.
file(GLOB source_pages RELATIVE "${SOURCE_DIR}/docs" "${SOURCE_DIR}/docs/*.md")
file(GLOB source_pictures RELATIVE "${SOURCE_DIR}/docs" "${SOURCE_DIR}/docs/*.png"
  "${SOURCE_DIR}/docs/*.svg")
set(documentation Documentation.html docs/index.html)
foreach(page IN LISTS source_pages)
  string(REGEX REPLACE "\\.md$" ".html" page "${page}")
  list(APPEND documentation docs/${page})
endforeach()
foreach(picture IN LISTS source_pictures)
  list(APPEND documentation docs/${picture})
endforeach()

set(editor_files editors/notepad++/scenario-descriptions.xml editors/neovim/ftdetect/scenario.vim
  editors/neovim/lua/scenario_tool.lua editors/neovim/syntax/scenario.vim)
if(EDITOR_PACKAGES)
  list(APPEND editor_files editors/${VSIX_NAME})
endif()
foreach(name scenario_builder.exe scenario_tool.exe ${documentation} ${editor_files})
  if(NOT EXISTS "${top}/${name}" OR IS_DIRECTORY "${top}/${name}")
    message(FATAL_ERROR "${zip_name} holds no ${top_name}/${name}")
  endif()
endforeach()

file(GLOB_RECURSE markdown RELATIVE "${top}" "${top}/*.md")
# Every page is in the site: Markdown left beside it is a second, stale copy
# that a Windows user opens in Notepad.
if(markdown)
  list(JOIN markdown ", " markdown)
  message(FATAL_ERROR "${zip_name} holds Markdown, which a Windows user opens in Notepad: ${markdown}")
endif()
execute_process(COMMAND "${PYTHON}" "${SOURCE_DIR}/scripts/check-site-links.py" "${top}/docs"
    "${top}/Documentation.html"
  RESULT_VARIABLE status OUTPUT_VARIABLE checked ERROR_VARIABLE problems)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the documentation in ${zip_name} has broken links:\n${problems}")
endif()

foreach(exe scenario_builder.exe scenario_tool.exe)
  execute_process(COMMAND "${OBJDUMP}" -h "${top}/${exe}"
    RESULT_VARIABLE status OUTPUT_VARIABLE sections ERROR_VARIABLE err)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${OBJDUMP} cannot read ${exe}: ${err}")
  endif()
  if(sections MATCHES "\\.debug_")
    message(FATAL_ERROR "${exe} in ${zip_name} is not stripped")
  endif()
endforeach()

if(EDITOR_PACKAGES)
  # A .vsix is a zip: the manifest, the script, the grammars, and the client
  # library the script requires (a package made without its dependencies
  # installs, then fails to start).
  set(vsix_tree "${WORK}/vsix")
  file(ARCHIVE_EXTRACT INPUT "${top}/editors/${VSIX_NAME}" DESTINATION "${vsix_tree}")
  foreach(name extension/package.json extension/extension.js extension/language-configuration.json
      extension/syntaxes/scenario-common.tmLanguage.json
      extension/syntaxes/scenario-line.tmLanguage.json
      extension/syntaxes/scenario-train.tmLanguage.json
      extension/node_modules/vscode-languageclient/package.json)
    if(NOT EXISTS "${vsix_tree}/${name}")
      message(FATAL_ERROR "${VSIX_NAME} in ${zip_name} holds no ${name}")
    endif()
  endforeach()
  file(READ "${vsix_tree}/extension/package.json" manifest)
  string(REGEX MATCH "\"version\": \"[^\"]*\"" version_field "${manifest}")
  string(REGEX REPLACE "^scenario-descriptions-(.*)\\.vsix$" "\\1" version "${VSIX_NAME}")
  if(NOT version_field STREQUAL "\"version\": \"${version}\"")
    message(FATAL_ERROR "${VSIX_NAME} says ${version_field}, not ${version}")
  endif()
endif()
