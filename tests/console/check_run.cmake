# Runs the real tool once and checks its exit code and the form of what it
# prints. -D inputs:
#   TOOL, EMULATOR (may be empty), ARGS (words separated by '|'),
#   EXIT (expected code), LINE (regex every record line must match, with
#   @N@ standing for the cycle number), CYCLES (record count),
#   HEADER (optional first line), TAIL (regex of the last line; optional),
#   ERR (regex standard error must match; empty: it must be empty),
#   OUT (regex the whole standard output must match, instead of lines).
#   NEEDS_MB (optional): skipped when the host has less memory available.
if(NEEDS_MB AND EXISTS /proc/meminfo)
  file(STRINGS /proc/meminfo available REGEX "^MemAvailable:")
  string(REGEX REPLACE "[^0-9]" "" available "${available}")
  math(EXPR needed_kb "${NEEDS_MB} * 1024")
  if(available LESS needed_kb)
    message(STATUS "skipped: ${available} kB of memory available, ${NEEDS_MB} MB needed")
    return()
  endif()
endif()
string(REPLACE "|" ";" args "${ARGS}")
execute_process(COMMAND ${EMULATOR} ${TOOL} ${args}
                RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err
                TIMEOUT 120)
# Windows programs end their lines with CR LF.
string(REPLACE "\r" "" out "${out}")
string(REPLACE "\r" "" err "${err}")

set(failures "")
if(NOT code STREQUAL "${EXIT}")
  string(APPEND failures "exit code ${code}, expected ${EXIT}\n")
endif()
if(DEFINED ERR AND NOT ERR STREQUAL "")
  if(NOT err MATCHES "${ERR}")
    string(APPEND failures "standard error does not match ${ERR}\n")
  endif()
elseif(NOT err STREQUAL "")
  string(APPEND failures "unexpected standard error\n")
endif()

if(DEFINED OUT AND NOT OUT STREQUAL "")
  if(NOT out MATCHES "${OUT}")
    string(APPEND failures "standard output does not match ${OUT}\n")
  endif()
  set(CYCLES "")
endif()

string(REGEX REPLACE "\n$" "" out_trimmed "${out}")
if(out_trimmed STREQUAL "")
  set(lines "")
else()
  string(REPLACE ";" "\\;" out_trimmed "${out_trimmed}")
  string(REPLACE "\n" ";" lines "${out_trimmed}")
endif()

if(DEFINED HEADER AND NOT HEADER STREQUAL "")
  list(POP_FRONT lines first)
  if(NOT first STREQUAL "${HEADER}")
    string(APPEND failures "first line '${first}', expected '${HEADER}'\n")
  endif()
endif()
if(DEFINED TAIL AND NOT TAIL STREQUAL "")
  list(POP_BACK lines last)
  if(NOT last MATCHES "${TAIL}")
    string(APPEND failures "last line '${last}' does not match ${TAIL}\n")
  endif()
endif()
if(DEFINED CYCLES AND NOT CYCLES STREQUAL "")
  list(LENGTH lines count)
  if(NOT count EQUAL CYCLES)
    string(APPEND failures "${count} record lines, expected ${CYCLES}\n")
  endif()
  set(cycle 0)
  foreach(line IN LISTS lines)
    math(EXPR cycle "${cycle} + 1")
    string(REPLACE "@N@" "${cycle}" pattern "${LINE}")
    if(NOT line MATCHES "${pattern}")
      string(APPEND failures "line '${line}' does not match ${pattern}\n")
    endif()
  endforeach()
endif()

if(NOT failures STREQUAL "")
  message(FATAL_ERROR "${failures}--- standard output:\n${out}--- standard error:\n${err}")
endif()
