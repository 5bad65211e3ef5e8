# Runs a check's commands on a file as the build runs them, one after another until one fails, and
# holds the outcome to the verdict expected: a file refused must be refused for its reason (the output
# matches EXPECT: the file and what was found in it), a file let pass must pass.
#
# cmake -DVERDICT=refuse|pass [-DEXPECT=<regular expression>] -P expect_verdict.cmake -- <command...> [&& <command...>]...
cmake_minimum_required(VERSION 3.25)
if(NOT VERDICT MATCHES "^(refuse|pass)$" OR (VERDICT STREQUAL "refuse" AND NOT EXPECT))
  message(FATAL_ERROR "expect_verdict.cmake needs VERDICT refuse (with EXPECT) or pass")
endif()

# Each command is kept as one item, its arguments apart by a character no argument holds.
string(ASCII 31 apart)
set(commands "")
set(command "")
set(after_dashes FALSE)
foreach(i RANGE ${CMAKE_ARGC})
  if(i EQUAL CMAKE_ARGC)
    list(APPEND commands "${command}")
  elseif(NOT after_dashes)
    if(CMAKE_ARGV${i} STREQUAL "--")
      set(after_dashes TRUE)
    endif()
  elseif(CMAKE_ARGV${i} STREQUAL "&&")
    list(APPEND commands "${command}")
    set(command "")
  else()
    string(APPEND command "${CMAKE_ARGV${i}}${apart}")
  endif()
endforeach()
if(NOT after_dashes OR commands STREQUAL "")
  message(FATAL_ERROR "expect_verdict.cmake: no command after --")
endif()

set(output "")
set(status 0)
foreach(command IN LISTS commands)
  string(REGEX REPLACE "${apart}$" "" command "${command}")
  string(REPLACE "${apart}" ";" arguments "${command}")
  execute_process(COMMAND ${arguments} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
  string(REPLACE "${apart}" " " shown "${command}")
  string(APPEND output "$ ${shown}\n${out}")
  if(NOT status EQUAL 0)
    break()
  endif()
endforeach()

# Indented, so that CMake prints the commands and their output as they are.
string(REPLACE "\n" "\n  " output "  ${output}")
if(VERDICT STREQUAL "pass" AND NOT status EQUAL 0)
  message(FATAL_ERROR "Refused (status ${status}) a file it must let pass:\n${output}")
elseif(VERDICT STREQUAL "refuse" AND status EQUAL 0)
  message(FATAL_ERROR "Let pass a file it must refuse:\n${output}")
elseif(VERDICT STREQUAL "refuse" AND NOT output MATCHES "${EXPECT}")
  message(FATAL_ERROR "Refused the file (status ${status}) but not for its reason: no line matches\n"
    "  ${EXPECT}\n${output}")
endif()
message(STATUS "${VERDICT}: as expected\n${output}")
