# Packages the VS Code extension:
#   cmake -DSOURCE=editors/vscode -DWORK=folder -DVERSION=x.y.z -DNPM=npm -DOUTPUT=file.vsix
#         -P build_vsix.cmake
# Works on a copy in WORK, so that `npm ci` never writes into the sources; the
# copy's package.json gets the project's version, the one the tools print.
foreach(required SOURCE WORK VERSION NPM OUTPUT)
  if(NOT DEFINED ${required} OR "${${required}}" STREQUAL "")
    message(FATAL_ERROR "build_vsix: -D${required}= is missing")
  endif()
endforeach()

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
file(COPY "${SOURCE}/" DESTINATION "${WORK}" PATTERN node_modules EXCLUDE)

# The exact versions package-lock.json holds; install scripts are not needed
# to package (vsce's signing helper is never used here).
execute_process(COMMAND "${NPM}" ci --no-audit --no-fund --ignore-scripts
  WORKING_DIRECTORY "${WORK}" COMMAND_ERROR_IS_FATAL ANY)

file(READ "${WORK}/package.json" manifest)
string(REGEX REPLACE "\n  \"version\": \"[^\"]*\"" "\n  \"version\": \"${VERSION}\"" stamped "${manifest}")
if(stamped STREQUAL manifest AND NOT manifest MATCHES "\n  \"version\": \"${VERSION}\"")
  message(FATAL_ERROR "build_vsix: no top-level \"version\" in ${SOURCE}/package.json")
endif()
file(WRITE "${WORK}/package.json" "${stamped}")

file(REMOVE "${OUTPUT}")
execute_process(COMMAND "${WORK}/node_modules/.bin/vsce" package
    --allow-missing-repository --skip-license --out "${OUTPUT}"
  WORKING_DIRECTORY "${WORK}" COMMAND_ERROR_IS_FATAL ANY)
