# Writes the manifest of a resources folder: every file under its gfx, sfx and data, as the
# install copies them, one a line relative to the folder, after a line with their count. The game
# holds its resources to this list at start, so that a copy that lost files says which at once.
#
# cmake -DRESOURCES=<folder> -DMANIFEST=<name> -P ResourceManifest.cmake
# The file is rewritten only when the list changed, so an unchanged build installs nothing new.
if(NOT RESOURCES OR NOT MANIFEST)
  message(FATAL_ERROR "ResourceManifest.cmake needs RESOURCES and MANIFEST")
endif()
set(_files "")
foreach(sub gfx sfx data)
  if(NOT IS_DIRECTORY "${RESOURCES}/${sub}")
    message(FATAL_ERROR "${RESOURCES}/${sub} is missing: the resources are not built")
  endif()
  file(GLOB_RECURSE _sub LIST_DIRECTORIES false RELATIVE "${RESOURCES}" "${RESOURCES}/${sub}/*")
  list(APPEND _files ${_sub})
endforeach()
list(SORT _files)
list(LENGTH _files _count)
# The count lets the game tell a list cut short from a short list.
set(_text "# The files of Vessamoor's resources in this folder, one a line; the game checks them at start.\n")
string(APPEND _text "files ${_count}\n")
foreach(f IN LISTS _files)
  if(f MATCHES "[\n\r]")
    message(FATAL_ERROR "a resource's name holds a line break: ${f}")
  endif()
  string(APPEND _text "${f}\n")
endforeach()
set(_out "${RESOURCES}/${MANIFEST}")
set(_old "")
if(EXISTS "${_out}")
  file(READ "${_out}" _old)
endif()
if(NOT _old STREQUAL _text)
  file(WRITE "${_out}.tmp" "${_text}")
  file(RENAME "${_out}.tmp" "${_out}")
endif()
