# cmake -DPROGRAM=<program> -DEXPECTED=<file> -P check_output.cmake
# Runs the program, which must succeed, and checks that every line of the
# expected file (blank lines and lines starting with "#" aside) is a line of
# its output, in that order. Blanks at the ends of a line and runs of blanks
# inside it are not compared.
cmake_minimum_required(VERSION 3.25)
execute_process(COMMAND ${PROGRAM} OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} failed (${rc}):\n${err}\nOutput:\n${out}")
endif()

# The text as a list of lines without their outer blanks, runs of blanks
# made one. ";" and brackets would split or join list items, so they are
# replaced first, on both sides alike.
function(as_lines text result)
  string(REPLACE ";" "<semicolon>" text "${text}")
  string(REPLACE "[" "<open>" text "${text}")
  string(REPLACE "]" "<close>" text "${text}")
  string(REPLACE "\n" ";" text "${text}")
  set(lines "")
  foreach(line IN LISTS text)
    string(STRIP "${line}" line)
    string(REGEX REPLACE "[ \t]+" " " line "${line}")
    list(APPEND lines "${line}")
  endforeach()
  set(${result} "${lines}" PARENT_SCOPE)
endfunction()

as_lines("${out}" got)
file(READ ${EXPECTED} expected_text)
as_lines("${expected_text}" expected)
list(LENGTH got count)
set(at 0)
foreach(line IN LISTS expected)
  if(line STREQUAL "" OR line MATCHES "^#")
    continue()
  endif()
  set(found -1)
  while(at LESS count)
    list(GET got ${at} candidate)
    math(EXPR at "${at} + 1")
    if(candidate STREQUAL line)
      set(found ${at})
      break()
    endif()
  endwhile()
  if(found EQUAL -1)
    message(FATAL_ERROR "${PROGRAM}: no line\n  ${line}\nin this order in its output:\n${out}")
  endif()
endforeach()
