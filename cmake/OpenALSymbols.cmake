# Stops the build when an object of the game's own code could reach OpenAL other than through
# audio/OpenALCalls.cpp, as the compiler made it rather than as its source reads: the include rule
# (OpenALIncludes.cmake) sees the headers a file includes, not a function it declares itself, one it
# looks up by name, or code the one allowed file runs before main. For each object of a target:
# - the symbols it leaves for the linker to find (nm -u, a weak one too) name none of the functions
#   OpenAL's library exports (read from the library itself), unless it is OpenALCalls.cpp's: a
#   function declared by hand, under any name in the source (an asm label), is still the library's
#   symbol here;
# - nor do they name the dynamic loader's lookups by name (dlsym, dlvsym, and the video library's
#   SDL_LoadFunction), which would find OpenAL's functions as well, unless it is the object of one of
#   the files LOOKUPS lists, which look other libraries' functions up on those libraries' handles;
# - OpenALCalls.cpp's object runs no code before main or after it (no constructor or destructor
#   sections: a namespace-scope initialiser, an object's destructor registered at exit, or a function
#   marked constructor or destructor), where its calls would be made under no lock and no analysis
#   reads them. INITIALISERS OFF leaves this out: a sanitizer puts its own constructor in every
#   object.
# Each source's object is where CMake puts it: <source folder>/<file> made into
# <object folder>/<file><extension>, a ".." of the way there made "__". A source whose object is not
# among the target's (compiled into a batch of sources, named otherwise) stops the build: what it
# refers to could not be read.
#
# cmake -DNM=<nm> -DOBJDUMP=<objdump> -DLIBRARY=<OpenAL's library>
#       -DOBJECTS=<file of the target's objects, one a line>
#       -DSOURCES=<file of the target's sources of the game's own code, one a line>
#       -DSOURCE_DIR=<the target's source folder> -DOBJECT_DIR=<the target's object folder>
#       -DOBJECT_EXTENSION=<.o> -DALLOWED=<the one file that calls OpenAL>
#       [-DLOOKUPS=<file of the files that may look functions up by name, one a line>]
#       -DINITIALISERS=ON|OFF -DSTAMP=<file> -P OpenALSymbols.cmake
# Writes STAMP, the sources whose objects were checked, one a line, when every object keeps to the
# rules; otherwise stops with an error naming, for each that does not, its source and what was
# found in its object.
cmake_minimum_required(VERSION 3.25)
foreach(name NM OBJDUMP LIBRARY OBJECTS SOURCES SOURCE_DIR OBJECT_DIR OBJECT_EXTENSION ALLOWED
             INITIALISERS STAMP)
  if("${${name}}" STREQUAL "")
    message(FATAL_ERROR "OpenALSymbols.cmake needs NM, OBJDUMP, LIBRARY, OBJECTS, SOURCES, SOURCE_DIR, "
      "OBJECT_DIR, OBJECT_EXTENSION, ALLOWED, INITIALISERS and STAMP")
  endif()
endforeach()

# What passed before passes no more until this run does.
file(REMOVE "${STAMP}")

# OpenAL's functions, as its library exports them: the functions it defines whose names are
# OpenAL's (al or alc, then a capital letter), a symbol version left off.
set(_openal_name "alc?[A-Z][A-Za-z0-9_]*")
execute_process(COMMAND ${NM} --dynamic --defined-only -P ${LIBRARY}
  RESULT_VARIABLE _status OUTPUT_VARIABLE _exports ERROR_VARIABLE _errors)
if(NOT _status EQUAL 0)
  message(FATAL_ERROR "${LIBRARY}: nm could not list OpenAL's exports (${_status}):\n${_errors}")
endif()
string(REGEX MATCHALL "(^|\n)${_openal_name}(@[^ \n]*)? [TWi]" _exports "${_exports}")
set(_openal "")
foreach(export IN LISTS _exports)
  string(REGEX MATCH "${_openal_name}" export "${export}")
  list(APPEND _openal "${export}")
endforeach()
if(NOT _openal)
  # Indented, so that CMake prints the line as it is.
  message(FATAL_ERROR "No object's calls could be checked:\n"
    "  ${LIBRARY} exports no OpenAL function (al..., alc...)")
endif()
set(_lookups dlsym dlvsym SDL_LoadFunction)

file(REAL_PATH "${ALLOWED}" _allowed)
set(_may_look "")
set(_lookup_files "")
if(LOOKUPS)
  file(STRINGS "${LOOKUPS}" _lookup_files)
endif()
foreach(file IN LISTS _lookup_files)
  file(REAL_PATH "${file}" file)
  list(APPEND _may_look "${file}")
endforeach()

# Each source's object.
file(STRINGS "${OBJECTS}" _listed)
set(_objects "")
foreach(object IN LISTS _listed)
  cmake_path(NORMAL_PATH object)
  list(APPEND _objects "${object}")
endforeach()
file(STRINGS "${SOURCES}" _sources)
if(NOT _sources)
  message(FATAL_ERROR "${SOURCES} names no source: nothing could be checked")
endif()
set(_problems "")
set(_checked_objects "")
set(_checked_sources "")
foreach(source IN LISTS _sources)
  cmake_path(RELATIVE_PATH source BASE_DIRECTORY "${SOURCE_DIR}" OUTPUT_VARIABLE _name)
  string(REGEX REPLACE "^(\\.\\./)+" "" _up "${_name}")
  string(LENGTH "${_name}" _all)
  string(LENGTH "${_up}" _rest)
  math(EXPR _ups "(${_all} - ${_rest}) / 3")
  string(REPEAT "__/" ${_ups} _up_name)
  cmake_path(APPEND OBJECT_DIR "${_up_name}${_up}${OBJECT_EXTENSION}" OUTPUT_VARIABLE object)
  cmake_path(NORMAL_PATH object)
  if(NOT object IN_LIST _objects)
    string(APPEND _problems "\n  ${source}: its object is not among the target's (${object} was "
      "looked for), so what it refers to could not be read")
    continue()
  endif()
  list(APPEND _checked_objects "${object}")
  file(REAL_PATH "${source}" source)
  list(APPEND _checked_sources "${source}")
endforeach()

# What they leave for the linker: "<object>: <symbol>[@<version>] <type>", one a line.
if(_checked_objects)
  execute_process(COMMAND ${NM} -A -P -u ${_checked_objects}
    RESULT_VARIABLE _status OUTPUT_VARIABLE _symbols ERROR_VARIABLE _errors)
  if(NOT _status EQUAL 0)
    message(FATAL_ERROR "nm could not list what the objects refer to (${_status}):\n${_errors}")
  endif()
  list(JOIN _lookups "|" _lookup_names)
  string(REGEX MATCHALL "[^\n]+: (${_openal_name}|${_lookup_names})(@[^ \n]*)? [Uwv]" _found "${_symbols}")
  foreach(line IN LISTS _found)
    string(REGEX MATCH "^(.+): ([^ @]+)[^ ]* [Uwv]$" line "${line}")
    set(object "${CMAKE_MATCH_1}")
    set(symbol "${CMAKE_MATCH_2}")
    list(FIND _checked_objects "${object}" _at)
    if(_at LESS 0)
      message(FATAL_ERROR "nm named an object it was not given: ${object}")
    endif()
    list(GET _checked_sources ${_at} source)
    if(symbol IN_LIST _lookups)
      if(NOT source IN_LIST _may_look)
        string(APPEND _problems "\n  ${source}: refers to ${symbol}, which looks a function up by "
          "name, OpenAL's as well as any other's (its object ${object}); only the files ${LOOKUPS} "
          "lists may, each on its library's own handle")
      endif()
    elseif(symbol IN_LIST _openal AND NOT source STREQUAL _allowed)
      string(APPEND _problems "\n  ${source}: refers to OpenAL's ${symbol}, declared without "
        "OpenAL's headers (its object ${object})")
    endif()
  endforeach()
endif()

# Code the allowed file runs before main or after it: the sections the C library runs at start and
# at exit.
list(FIND _checked_sources "${_allowed}" _at)
if(INITIALISERS AND _at GREATER_EQUAL 0)
  list(GET _checked_objects ${_at} object)
  execute_process(COMMAND ${OBJDUMP} -h ${object}
    RESULT_VARIABLE _status OUTPUT_VARIABLE _sections ERROR_VARIABLE _errors)
  if(NOT _status EQUAL 0)
    message(FATAL_ERROR "${object}: objdump could not list its sections (${_status}):\n${_errors}")
  endif()
  string(REGEX MATCHALL "[ \t]\\.(preinit_array|init_array|ctors|fini_array|dtors)[^ \t\n]*" _runs "${_sections}")
  if(_runs)
    list(TRANSFORM _runs STRIP)
    list(REMOVE_DUPLICATES _runs)
    list(JOIN _runs ", " _runs)
    string(APPEND _problems "\n  ${ALLOWED}: runs code before main or after it, under no lock "
      "(${_runs} in its object ${object}): a namespace-scope initialiser, a destructor run at exit, "
      "or a function marked constructor or destructor")
  endif()
endif()

if(_problems)
  # Each line indented, so that CMake prints it as it is.
  message(FATAL_ERROR "Only ${ALLOWED} calls OpenAL, so that each call is made under the OpenAL "
    "lock (OpenALContext) and reads its own error; these objects could reach it otherwise:${_problems}")
endif()
list(JOIN _checked_sources "\n" _checked_sources)
file(WRITE "${STAMP}" "${_checked_sources}\n")
