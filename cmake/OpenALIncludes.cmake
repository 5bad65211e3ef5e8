# Stops the build when an object of the game's own code other than audio/OpenALCalls.cpp's depends on
# one of OpenAL's headers: without them no OpenAL function can be called, so every call stays where
# each is made under the OpenAL lock and reads its own error. What an object depends on is the
# compiler's own account (its dependency list, -M), so that a header reached through a macro or
# through another header counts as one written out; OpenAL's headers are those under the include
# folders its package names.
#
# cmake -DCOMPILER=<compiler> -DARGS=<file of its arguments, one a line> -DSOURCE=<file>
#       -DALLOWED=<the one file that may> -DOPENAL=<file of OpenAL's include folders, one a line>
#       -DSTAMP=<file> -P OpenALIncludes.cmake
# Writes STAMP.d, the source's dependencies, so that the build runs this again when one changes.
# Touches STAMP when the source is ALLOWED or reaches none of OpenAL's headers; otherwise stops with
# an error that names, for each of OpenAL's headers it reaches, the headers it came through:
#   <source> -> <header> -> <OpenAL's header>
cmake_minimum_required(VERSION 3.25)
foreach(name COMPILER ARGS SOURCE ALLOWED OPENAL STAMP)
  if(NOT ${name})
    message(FATAL_ERROR "OpenALIncludes.cmake needs COMPILER, ARGS, SOURCE, ALLOWED, OPENAL and STAMP")
  endif()
endforeach()

get_filename_component(_stamps "${STAMP}" DIRECTORY)
file(MAKE_DIRECTORY "${_stamps}")
file(STRINGS "${ARGS}" _args)
file(STRINGS "${OPENAL}" _folders)
set(_openal_dirs "")
foreach(dir IN LISTS _folders)
  file(REAL_PATH "${dir}" dir)
  list(APPEND _openal_dirs "${dir}")
endforeach()
# With no folder to look in, no header would count as OpenAL's and every file would pass. Indented,
# so that CMake prints the line as it is.
if(NOT _openal_dirs)
  message(FATAL_ERROR "Nothing could be checked:\n  ${OPENAL} names none of OpenAL's include folders")
endif()
execute_process(COMMAND ${COMPILER} ${_args} -M -MT ${STAMP} -MF ${STAMP}.d ${SOURCE}
  RESULT_VARIABLE _status OUTPUT_QUIET ERROR_VARIABLE _errors)
if(NOT _status EQUAL 0)
  message(FATAL_ERROR "${SOURCE}: the compiler could not list the headers it includes (${_status}):\n${_errors}")
endif()

file(REAL_PATH "${SOURCE}" _source)
file(REAL_PATH "${ALLOWED}" _allowed)
if(_source STREQUAL _allowed)
  file(TOUCH "${STAMP}")
  return()
endif()

# The dependency list as make reads it: "<stamp>: <file> <file> \" lines, a space in a name escaped.
file(READ "${STAMP}.d" _deps)
string(ASCII 1 _space)
string(REPLACE "\\\n" " " _deps "${_deps}")
string(REPLACE "\\ " "${_space}" _deps "${_deps}")
string(FIND "${_deps}" ": " _colon)
if(_colon LESS 0)
  message(FATAL_ERROR "${SOURCE}: the compiler's dependency list ${STAMP}.d names no target")
endif()
math(EXPR _colon "${_colon} + 2")
string(SUBSTRING "${_deps}" ${_colon} -1 _deps)
string(REGEX MATCHALL "[^ \t\r\n]+" _deps "${_deps}")
if(NOT _deps)
  message(FATAL_ERROR "${SOURCE}: the compiler's dependency list ${STAMP}.d names no file")
endif()

set(_found "")
foreach(dep IN LISTS _deps)
  string(REPLACE "${_space}" " " dep "${dep}")
  string(REPLACE "\\#" "#" dep "${dep}")
  string(REPLACE "$$" "$" dep "${dep}")
  file(REAL_PATH "${dep}" _real)
  foreach(dir IN LISTS _openal_dirs)
    cmake_path(IS_PREFIX dir "${_real}" NORMALIZE _inside)
    if(_inside)
      list(APPEND _found "${_real}")
      break()
    endif()
  endforeach()
endforeach()
if(NOT _found)
  file(TOUCH "${STAMP}")
  return()
endif()

# How each was reached: the headers above it in the compiler's tree of them (-H, "." per level).
execute_process(COMMAND ${COMPILER} ${_args} -M -MF /dev/null -H ${SOURCE} OUTPUT_QUIET ERROR_VARIABLE _tree)
string(REPLACE "\n" ";" _tree "${_tree}")
set(_above "${SOURCE}")
set(_lines "")
foreach(line IN LISTS _tree)
  if(NOT line MATCHES "^(\\.+) (.*)$")
    continue()
  endif()
  string(LENGTH "${CMAKE_MATCH_1}" _depth)
  set(_header "${CMAKE_MATCH_2}")
  list(SUBLIST _above 0 ${_depth} _above)
  list(APPEND _above "${_header}")
  file(REAL_PATH "${_header}" _real)
  if(_real IN_LIST _found)
    list(REMOVE_ITEM _found "${_real}")
    list(JOIN _above " -> " _how)
    string(APPEND _lines "\n  ${_how}")
  endif()
endforeach()
foreach(header IN LISTS _found)
  string(APPEND _lines "\n  ${SOURCE} -> ... -> ${header}")
endforeach()
# Each line indented, so that CMake prints it as it is.
message(FATAL_ERROR "Only ${ALLOWED} includes OpenAL's headers, so that each OpenAL call is made "
  "under the OpenAL lock (OpenALContext); another file includes them:${_lines}")
