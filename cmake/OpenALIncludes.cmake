# Stops the build when a file of the game's own code other than the one that calls OpenAL includes
# OpenAL's headers: without them no OpenAL function can be called, so every call stays where each is
# made under the OpenAL lock and reads its own error. The headers are named as their folder (AL/...)
# or, as OpenAL's pkg-config puts that folder on the include path, bare (al.h, efx.h, ...).
#
# cmake -DROOT=<folder of the code> -DALLOWED=<the one file, under ROOT> -DSTAMP=<file> -P OpenALIncludes.cmake
# Touches STAMP when no other file includes them.
if(NOT ROOT OR NOT ALLOWED OR NOT STAMP)
  message(FATAL_ERROR "OpenALIncludes.cmake needs ROOT, ALLOWED and STAMP")
endif()
set(_header "(AL|OpenAL)/[^>\"]*|al\\.h|alc\\.h|alext\\.h|efx\\.h|efx-presets\\.h|efx-creative\\.h")
set(_include "^[ \t]*#[ \t]*include[ \t]*[<\"](${_header})[>\"]")
file(GLOB_RECURSE _files LIST_DIRECTORIES false RELATIVE "${ROOT}" "${ROOT}/*.cpp" "${ROOT}/*.h")
set(_found "")
foreach(f IN LISTS _files)
  if(f STREQUAL ALLOWED)
    continue()
  endif()
  file(STRINGS "${ROOT}/${f}" _lines REGEX "${_include}")
  foreach(line IN LISTS _lines)
    string(APPEND _found "\n  ${f}: ${line}")
  endforeach()
endforeach()
if(_found)
  message(FATAL_ERROR "Only ${ALLOWED} includes OpenAL's headers and calls OpenAL, each call under the "
    "OpenAL lock (OpenALContext); these files include them too:${_found}")
endif()
file(TOUCH "${STAMP}")
