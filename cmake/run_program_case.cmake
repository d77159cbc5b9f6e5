# One run of a program as a test (registered by scenario_program_test in
# cmake/testing.cmake):
#   cmake -DPROGRAM=path -DSTATUS=n [-DARGS=a,b] [-DEMULATOR=wine] [-DRUN_DIR=folder]
#         [-DSTDOUT=text] [-DSTDERR_LINE=text] [-DFORBID=*.dat,*.sim]
#         [-DINPUT=file] [-DSTDOUT_MATCH=regex] -P run_program_case.cmake
# Lists come with commas, as add_test splits an argument at ';'. STDOUT is
# the whole standard output, a single line whose end (LF, or CR LF from a
# Windows program) is left out; STDERR_LINE one whole line of standard
# error. INPUT is the file standard input reads. STDOUT_MATCH is a regular
# expression found somewhere in standard output, where every CR reads
# "<CR>" and every LF "<LF>": a line end is no character a test's argument
# can carry, and a program that writes LF where CR LF is due must fail.
# A ';', a '\' and every byte above 127 read "?". With RUN_DIR the program is copied into that folder, emptied first,
# and run there; FORBID names what must not be there afterwards.
foreach(required PROGRAM STATUS)
  if(NOT DEFINED ${required})
    message(FATAL_ERROR "run_program_case: -D${required}= is missing")
  endif()
endforeach()
string(REPLACE "," ";" args "${ARGS}")
string(REPLACE "," ";" emulator "${EMULATOR}")
string(REPLACE "," ";" forbid "${FORBID}")

set(program "${PROGRAM}")
set(work_dir "${CMAKE_CURRENT_BINARY_DIR}")
if(RUN_DIR)
  file(REMOVE_RECURSE "${RUN_DIR}")
  file(MAKE_DIRECTORY "${RUN_DIR}")
  # Keeps the name: a Windows program titles its boxes with it.
  file(COPY "${PROGRAM}" DESTINATION "${RUN_DIR}" USE_SOURCE_PERMISSIONS)
  get_filename_component(name "${PROGRAM}" NAME)
  set(program "${RUN_DIR}/${name}")
  set(work_dir "${RUN_DIR}")
endif()

set(input_file)
if(INPUT)
  set(input_file INPUT_FILE "${INPUT}")
endif()
# OUTPUT_VARIABLE turns CR LF into LF: the bytes go through a file.
string(RANDOM LENGTH 12 tag)
set(out_file "${CMAKE_CURRENT_BINARY_DIR}/program-case-${tag}.out")
execute_process(
  COMMAND ${emulator} "${program}" ${args}
  ${input_file}
  WORKING_DIRECTORY "${work_dir}"
  RESULT_VARIABLE status
  OUTPUT_FILE "${out_file}"
  ERROR_VARIABLE err)
file(READ "${out_file}" out)
get_filename_component(shown "${program}" NAME)
string(JOIN " " shown ${shown} ${args})

# A status that is no number (a signal, "Child aborted") never equals one.
if(NOT status STREQUAL "${STATUS}")
  message(FATAL_ERROR "${shown} ended with status ${status}, expected ${STATUS}\n"
    "standard output:\n${out}\nstandard error:\n${err}")
endif()

if(NOT "${STDOUT}" STREQUAL "")
  string(REPLACE "\r\n" "\n" out_lf "${out}")
  if(NOT out_lf STREQUAL "${STDOUT}\n")
    message(FATAL_ERROR "${shown} printed\n${out}\nexpected exactly the line\n${STDOUT}")
  endif()
endif()

if(NOT "${STDOUT_MATCH}" STREQUAL "")
  # file(READ) drops CRs too: the bytes one by one, from their hex.
  file(READ "${out_file}" hex HEX)
  string(REGEX MATCHALL ".." bytes "${hex}")
  set(out_shown "")
  foreach(byte IN LISTS bytes)
    if(byte STREQUAL "0d")
      string(APPEND out_shown "<CR>")
    elseif(byte STREQUAL "0a")
      string(APPEND out_shown "<LF>")
    elseif(byte MATCHES "^[0-7]" AND NOT byte STREQUAL "3b" AND NOT byte STREQUAL "5c")
      math(EXPR code "0x${byte}")
      string(ASCII ${code} char)
      string(APPEND out_shown "${char}")
    else()
      string(APPEND out_shown "?")
    endif()
  endforeach()
  if(NOT out_shown MATCHES "${STDOUT_MATCH}")
    message(FATAL_ERROR "${shown} printed\n${out_shown}\nwhere nothing matches\n${STDOUT_MATCH}")
  endif()
endif()

file(REMOVE "${out_file}")

if(NOT "${STDERR_LINE}" STREQUAL "")
  string(REPLACE "\r\n" "\n" err_lf "\n${err}")
  string(FIND "${err_lf}" "\n${STDERR_LINE}\n" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${shown} did not report the line '${STDERR_LINE}'; "
      "standard error:\n${err}")
  endif()
endif()

if(forbid)
  if(NOT RUN_DIR)
    message(FATAL_ERROR "run_program_case: FORBID needs RUN_DIR, a folder that only this run uses")
  endif()
  foreach(glob IN LISTS forbid)
    file(GLOB left RELATIVE "${RUN_DIR}" "${RUN_DIR}/${glob}")
    if(left)
      list(JOIN left ", " left)
      message(FATAL_ERROR "${shown} left ${left}, which it must not write")
    endif()
  endforeach()
endif()
