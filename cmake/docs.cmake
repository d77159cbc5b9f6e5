# The HTML documentation: README.md as the start page and the pages of docs/,
# built with Debian's mkdocs and its Material theme into <build>/site, which
# the release zip carries. mkdocs runs on the build host, like the other
# generators here, so a cross build needs nothing more. Without mkdocs the
# site is left out quietly, like the benchmarks; a release tree then fails
# release_contents, since a zip without its documentation is no release.
find_program(SCENARIO_MKDOCS mkdocs)
find_package(Python3 COMPONENTS Interpreter QUIET)
if(SCENARIO_TESTS AND Python3_Interpreter_FOUND AND NOT CMAKE_CROSSCOMPILING)
  # The checks' own tests need Python alone, not mkdocs, and say the same
  # in every tree: the native one runs them.
  add_test(NAME docs_link_check_faults
    COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/tests/docs/check_site_links_test.py -v)
  add_test(NAME docs_repeat_check_faults
    COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/tests/docs/check_doc_repeats_test.py -v)
  # No fact in two pages, and the README a front door under 200 lines.
  add_test(NAME docs_no_repeats
    COMMAND ${Python3_EXECUTABLE} scripts/check-doc-repeats.py README.md docs
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR})
endif()
# AUTO is decided again at each configure rather than cached once: a tree
# configured before mkdocs was installed picks the site up afterwards.
set(SCENARIO_DOCS AUTO CACHE STRING
  "Build the HTML documentation: ON, OFF, or AUTO when mkdocs and mkdocs-material are found")
set_property(CACHE SCENARIO_DOCS PROPERTY STRINGS AUTO ON OFF)
if(SCENARIO_DOCS STREQUAL "AUTO")
  if(SCENARIO_MKDOCS AND Python3_Interpreter_FOUND)
    set(scenario_docs ON)
  else()
    set(scenario_docs OFF)
  endif()
elseif(SCENARIO_DOCS)
  set(scenario_docs ON)
else()
  set(scenario_docs OFF)
endif()
if(NOT scenario_docs)
  return()
endif()
if(NOT SCENARIO_MKDOCS OR NOT Python3_Interpreter_FOUND)
  message(FATAL_ERROR
    "SCENARIO_DOCS needs mkdocs, mkdocs-material and Python 3 (scripts/ensure-deps.sh docs)")
endif()

set(SCENARIO_SITE_DIR ${PROJECT_BINARY_DIR}/site)
file(GLOB scenario_doc_pages CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/docs/*)
add_custom_command(OUTPUT ${SCENARIO_SITE_DIR}/index.html
  COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/scripts/build-docs-site.py
    ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/docs-stage ${SCENARIO_SITE_DIR}
    --mkdocs ${SCENARIO_MKDOCS}
  DEPENDS ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/mkdocs.yml ${scenario_doc_pages}
    ${PROJECT_SOURCE_DIR}/scripts/build-docs-site.py
  COMMENT "Building the HTML documentation in site/"
  VERBATIM)
add_custom_target(docs_site ALL DEPENDS ${SCENARIO_SITE_DIR}/index.html)
# The one file a user sees beside the programs in the release: it opens the
# site's start page, from file:// too.
configure_file(${PROJECT_SOURCE_DIR}/cmake/documentation.html.in
  ${PROJECT_BINARY_DIR}/Documentation.html @ONLY)

if(SCENARIO_TESTS)
  # Built by the ALL target: every link, anchor and picture of the site as
  # the release carries it, and no page that needs the network.
  add_test(NAME docs_links COMMAND ${Python3_EXECUTABLE}
    ${PROJECT_SOURCE_DIR}/scripts/check-site-links.py ${SCENARIO_SITE_DIR})
endif()
