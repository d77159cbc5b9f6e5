# Writes a C++ source that carries a file's bytes:
#
#   cmake -DINPUT=<file> -DOUTPUT=<.cpp> -DFUNCTION=<name> -DHEADER=<include> -P embed_file.cmake
#
# defines `std::string_view scenario::tools::<FUNCTION>()`, declared in
# HEADER, as the file's bytes exactly. A script rather than a program, so
# that a cross build needs nothing that runs on the build machine but CMake.
foreach(var INPUT OUTPUT FUNCTION HEADER)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "embed_file.cmake needs -D${var}=...")
  endif()
endforeach()

file(READ "${INPUT}" hex HEX)
# Character literals with \x escapes: an integer above 127 in a char array
# is a narrowing error, and a string literal may be longer than a compiler
# is required to accept.
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," bytes "${hex}")
# Sixteen to a line (CMake's expressions have no repeat count).
string(REPEAT "'[^']*'," 16 sixteen)
string(REGEX REPLACE "(${sixteen})" "\\1\n" bytes "${bytes}")

get_filename_component(name "${INPUT}" NAME)
file(WRITE "${OUTPUT}.new"
  "// Generated from ${name} by cmake/embed_file.cmake: edit that file.\n"
  "#include \"${HEADER}\"\n\n"
  "namespace scenario::tools {\n\n"
  "std::string_view ${FUNCTION}() {\n"
  "  // The trailing 0 keeps an empty file's array from being empty.\n"
  "  static constexpr char kBytes[] = {\n${bytes}'\\0'};\n"
  "  return {kBytes, sizeof kBytes - 1};\n"
  "}\n\n"
  "}  // namespace scenario::tools\n")
# Rewritten only when the bytes changed, so that nothing recompiles for a
# touched file.
configure_file("${OUTPUT}.new" "${OUTPUT}" COPYONLY)
file(REMOVE "${OUTPUT}.new")
