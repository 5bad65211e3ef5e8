# Holds the OpenAL include rule's list of what it checks to the build's own list of what it compiles:
# every object of src/ that compile_commands.json names must have its check listed, and the check
# must have passed in this build (its stamp written), whichever target compiles it.
#
# cmake -DCOMMANDS=<compile_commands.json> -DCHECKED=<openal-includes/checked.txt> -DSRC=<src folder>
#       -P every_object_checked.cmake
cmake_minimum_required(VERSION 3.25)
foreach(name COMMANDS CHECKED SRC)
  if(NOT EXISTS "${${name}}")
    message(FATAL_ERROR "every_object_checked.cmake: ${name} (${${name}}) does not exist")
  endif()
endforeach()

file(READ "${COMMANDS}" commands)
string(REGEX MATCHALL "\"file\": \"[^\"]*\"" files "${commands}")
file(STRINGS "${CHECKED}" checked)
set(stamps "")
foreach(line IN LISTS checked)
  string(REPLACE "\t" ";" pair "${line}")
  list(GET pair 0 source)
  list(GET pair 1 stamp)
  if(EXISTS "${stamp}")
    list(APPEND stamps "${source}")
  endif()
endforeach()

set(compiled 0)
set(missing "")
foreach(entry IN LISTS files)
  string(REGEX REPLACE "^\"file\": \"(.*)\"$" "\\1" file "${entry}")
  cmake_path(IS_PREFIX SRC "${file}" NORMALIZE under)
  if(NOT under)
    continue()
  endif()
  math(EXPR compiled "${compiled} + 1")
  if(NOT file IN_LIST stamps)
    string(APPEND missing "\n  ${file}")
  endif()
endforeach()
if(compiled EQUAL 0)
  message(FATAL_ERROR "${COMMANDS} names no file under ${SRC}: nothing to hold the checks to")
endif()
if(missing)
  message(FATAL_ERROR "The build compiles these files of ${SRC} without checking that they include "
    "no header of OpenAL's (or the check has not passed):${missing}")
endif()
message(STATUS "All ${compiled} objects of ${SRC} are checked")
