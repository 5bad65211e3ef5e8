# Shared build rules: warnings, sanitizers, subsystem libraries and test executables.

# The sanitizer build reuses the main build's resources instead of generating its own.
set(VSM_RESOURCES_FROM "" CACHE PATH "use this resources folder instead of generating one")
if(VSM_RESOURCES_FROM)
  set(VSM_RESOURCES_DIR ${VSM_RESOURCES_FROM} CACHE INTERNAL "built resources folder")
else()
  set(VSM_RESOURCES_DIR ${CMAKE_BINARY_DIR}/resources CACHE INTERNAL "built resources folder")
endif()

# ThreadSanitizer and AddressSanitizer each lay out the process's memory their own way (their own
# shadow memory and allocator), so one executable cannot carry both: each has a build tree of its own.
if(VSM_TSAN AND VSM_SANITIZE)
  message(FATAL_ERROR "VSM_TSAN and VSM_SANITIZE cannot be combined in one build; configure a "
    "separate build tree for each.")
endif()

function(vsm_target_defaults target)
  target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  if(VSM_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  if(VSM_SANITIZE)
    target_compile_options(${target} PRIVATE -fsanitize=address,undefined -fno-omit-frame-pointer
                                             -fno-sanitize-recover=undefined)
    target_link_options(${target} PRIVATE -fsanitize=address,undefined)
  endif()
  if(VSM_TSAN)
    # Frame pointers give the reports whole stacks for both accesses of a race, cheaply.
    target_compile_options(${target} PRIVATE -fsanitize=thread -fno-omit-frame-pointer)
    target_link_options(${target} PRIVATE -fsanitize=thread)
  endif()
endfunction()

# vsm_test_code_defaults(<target>): what a target of test code adds to vsm_target_defaults. Test
# code keeps line tables alone of the debug information (-g1, where the build type asks for any):
# a failing test and a sanitizer's report still name the file and line, while the optimised build
# no longer tracks where each local of the large functions the test macros make lives, which was a
# third or more of a test file's compile time. The game's own code keeps all of its debug
# information.
function(vsm_test_code_defaults target)
  target_compile_options(${target} PRIVATE $<$<CONFIG:Debug,RelWithDebInfo>:-g1>)
endfunction()

# vsm_add_library(<folder> SOURCES ... [DEPS ...]): the static library vsm_<folder> of a
# subsystem folder, linked into the game.
function(vsm_add_library folder)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(vsm_${folder} STATIC ${ARG_SOURCES})
  vsm_target_defaults(vsm_${folder})
  if(ARG_DEPS)
    target_link_libraries(vsm_${folder} PUBLIC ${ARG_DEPS})
  endif()
  set_property(GLOBAL APPEND PROPERTY VSM_LIBRARIES vsm_${folder})
endfunction()

# A folder's test files are compiled VSM_TEST_BATCH at a time, each batch as one file: most of a
# test file's compile time is the test framework's and the standard library's headers and the
# templates they make, which a batch pays once: the test command's two builds took seven minutes
# less on two cores. The files of a batch share one anonymous namespace: two files' helpers
# of one name stop the build, or with other parameters become overloads of each other, so a helper
# that more than one file needs lives in the tests' support, and one a file keeps to itself has a
# name of its own. 1 compiles each file alone.
set(VSM_TEST_BATCH 8 CACHE STRING "test files compiled together as one file (1: each alone)")

# vsm_add_tests(<folder> SOURCES ... [DEPS ...] [TIMEOUT <s>] [COST <n>]): the test executable
# tests_<folder>, its tests named "<folder>.<Suite>.<Test>" (and "<folder>.<Suite>.<Test>/<value>"
# for each value of a test given values: a costly table split into tests of their own). Suites
# whose names end in "Gl" need OpenGL: they get the label "gl" and run on the off-screen video
# driver. Every test runs with the null sound driver unless the suite's name ends in "Sound"
# (those choose their driver themselves). A folder whose fixtures start from the game's own assembly (ResetCoreGame and
# InstallGameHooks) lists vsm_shell among its DEPS, since the one list of hooks lives there.
# TIMEOUT (300 s unless told) only catches a test that hangs: a folder whose tests play the whole
# game takes minutes under the sanitizers on a loaded machine, and says so with a longer one.
# COST (0 unless told) starts a folder's long tests first when CTest runs tests side by side, so
# that the run does not end waiting on one of them.
# ONE_THREAD names tests (<Suite>.<Test>, neither OpenGL nor sound) whose process starts no second
# thread: CTest gives them the label "one-thread" (not "single-thread", which "ctest -L gl" would
# pick), which ThreadSanitizer's pass leaves out (scripts/test), and VSM_ONE_THREAD, with which each
# checks as it ends that no thread was started (TestMain), so that the label cannot go on claiming it
# once the code under test starts one.
function(vsm_add_tests folder)
  cmake_parse_arguments(ARG "" "TIMEOUT;COST" "SOURCES;DEPS;ONE_THREAD" ${ARGN})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  if(NOT ARG_COST)
    set(ARG_COST 0)
  endif()
  set(target tests_${folder})
  add_executable(${target} ${ARG_SOURCES})
  if(VSM_TEST_BATCH GREATER 1)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${VSM_TEST_BATCH})
    # A fixture in a file's anonymous namespace is no longer in the compiled file itself once
    # files are batched, which this warning takes for a header's type.
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  endif()
  vsm_target_defaults(${target})
  vsm_test_code_defaults(${target})
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  target_link_libraries(${target} PRIVATE ${ARG_DEPS} vsm_testsupport GTest::gtest GTest::gmock)
  if(VSM_SANITIZE)
    # Every test runs in a process of its own. A sanitized test executable built
    # position-independent relocates a million pointers at each start, which was 40 % of the
    # start's cost and a minute and a half of a two-core run; built at a fixed address it has
    # almost none to relocate. The game itself stays position-independent.
    target_link_options(${target} PRIVATE -no-pie)
  endif()
  set(env "VSM_RESOURCES=${VSM_RESOURCES_DIR}/" "VSM_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
  if(VSM_SANITIZE)
    set(glasan "ASAN_OPTIONS=detect_leaks=0")
  else()
    set(glasan "")
  endif()
  # NO_PRETTY_VALUES: a test given values is named as GoogleTest names it, by its values' names (a
  # name generator's); CMake's pretty names take a value's printed form in place of an index only,
  # and leave a name that is no number with its printed value after it.
  gtest_discover_tests(${target} TEST_PREFIX "${folder}." DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES
    TEST_FILTER "-*Gl.*:*Sound.*" TEST_LIST ${target}_plain PROPERTIES TIMEOUT ${ARG_TIMEOUT} COST ${ARG_COST})
  gtest_discover_tests(${target} TEST_PREFIX "${folder}." DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES
    TEST_FILTER "*Gl.*" TEST_LIST ${target}_gl PROPERTIES LABELS gl TIMEOUT ${ARG_TIMEOUT} COST ${ARG_COST})
  gtest_discover_tests(${target} TEST_PREFIX "${folder}." DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES
    TEST_FILTER "*Sound.*" TEST_LIST ${target}_sound PROPERTIES LABELS sound TIMEOUT ${ARG_TIMEOUT} COST ${ARG_COST})
  vsm_discovered_tests_environment(${target}_plain "ALSOFT_DRIVERS=null;SDL_VIDEODRIVER=offscreen;${env}")
  vsm_discovered_tests_environment(${target}_gl "ALSOFT_DRIVERS=null;SDL_VIDEODRIVER=offscreen;${glasan};${env}")
  vsm_discovered_tests_environment(${target}_sound "SDL_VIDEODRIVER=offscreen;${glasan};${env}")
  if(ARG_ONE_THREAD)
    list(TRANSFORM ARG_ONE_THREAD REPLACE "\\." "\\\\.")
    list(JOIN ARG_ONE_THREAD "|" names)
    set(onefile "${CMAKE_CURRENT_BINARY_DIR}/${target}_one_thread.cmake")
    file(WRITE "${onefile}" "foreach(test IN LISTS ${target}_plain)\n"
      "  if(test MATCHES [==[^${folder}\\.(${names})$]==])\n"
      "    set_tests_properties(\${test} PROPERTIES LABELS one-thread ENVIRONMENT VSM_ONE_THREAD=1)\n"
      "  endif()\nendforeach()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${onefile}")
  endif()
endfunction()

# vsm_discovered_tests_environment(<test list> <environment>): the environment of the tests that
# gtest_discover_tests named in <test list> (its TEST_LIST). gtest_discover_tests keeps only the
# first entry of a list-valued property, and shifts the properties after it, so the environment
# is set by a script that CTest runs after the discovered tests are added.
function(vsm_discovered_tests_environment list environment)
  set(envfile "${CMAKE_CURRENT_BINARY_DIR}/${list}_environment.cmake")
  file(WRITE "${envfile}" "if(${list})\n  set_tests_properties(\${${list}} PROPERTIES ENVIRONMENT [==[${environment}]==])\nendif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${envfile}")
endfunction()

# The one file of the game's own code that includes OpenAL's headers (cmake/OpenALIncludes.cmake).
set(VSM_OPENAL_ALLOWED ${CMAKE_SOURCE_DIR}/src/platform/audio/OpenALCalls.cpp)

# vsm_openal_includes_command(<var> <target> <source> <stamp>): sets <var> to the command that holds
# <source>, compiled as <target> compiles it, to the OpenAL include rule (cmake/OpenALIncludes.cmake),
# and <var>_INPUTS to the files it reads. The command writes <stamp>.d, and <stamp> when the source
# keeps to the rule; it fails, naming the headers, when it does not. The compiler lists the source's
# headers with the flags, defines and include folders the target and the source give it. Stops the
# configuration when OpenAL's package names no include folder of its own.
function(vsm_openal_includes_command var target source stamp)
  set(dir ${CMAKE_BINARY_DIR}/openal-includes)
  # OpenAL's include folders as its package names them, less those the compiler searches anyway
  # (/usr/include), which hold every other library's headers too.
  get_property(openal GLOBAL PROPERTY VSM_OPENAL_FOLDERS)
  if(NOT openal)
    get_target_property(found PkgConfig::OPENAL INTERFACE_INCLUDE_DIRECTORIES)
    set(folders "")
    foreach(folder IN LISTS found)
      if(NOT folder IN_LIST CMAKE_CXX_IMPLICIT_INCLUDE_DIRECTORIES
         AND NOT folder IN_LIST CMAKE_C_IMPLICIT_INCLUDE_DIRECTORIES)
        string(APPEND folders "${folder}\n")
      endif()
    endforeach()
    if(NOT folders)
      message(FATAL_ERROR "OpenAL's package names no include folder of its own (${found}): the build "
        "cannot tell OpenAL's headers from the others")
    endif()
    set(openal ${dir}/openal-folders.txt)
    file(CONFIGURE OUTPUT ${openal} CONTENT "${folders}")
    set_property(GLOBAL PROPERTY VSM_OPENAL_FOLDERS ${openal})
  endif()

  get_filename_component(ext ${source} LAST_EXT)
  string(SUBSTRING "${ext}" 1 -1 ext)
  if(ext IN_LIST CMAKE_C_SOURCE_FILE_EXTENSIONS)
    set(lang C)
  else()
    set(lang CXX)
  endif()
  # The arguments the target compiles with, one a line; a source with flags of its own has its own.
  set(own "")
  foreach(property COMPILE_FLAGS COMPILE_OPTIONS COMPILE_DEFINITIONS INCLUDE_DIRECTORIES)
    get_property(value SOURCE ${source} TARGET_DIRECTORY ${target} PROPERTY ${property})
    if(property STREQUAL "COMPILE_FLAGS")
      separate_arguments(value UNIX_COMMAND "${value}")
    elseif(property STREQUAL "COMPILE_DEFINITIONS")
      list(TRANSFORM value PREPEND -D)
    elseif(property STREQUAL "INCLUDE_DIRECTORIES")
      list(TRANSFORM value PREPEND -I)
    endif()
    list(APPEND own ${value})
  endforeach()
  list(JOIN own "\n" own)
  if(own)
    string(MAKE_C_IDENTIFIER "${source}" name)
    set(args ${dir}/${target}/${name}.${lang}.args)
  else()
    set(args ${dir}/${target}.${lang}.args)
  endif()
  get_property(written GLOBAL PROPERTY VSM_OPENAL_ARGS)
  if(NOT args IN_LIST written)
    get_target_property(standard ${target} ${lang}_STANDARD)
    get_target_property(extensions ${target} ${lang}_EXTENSIONS)
    set(flags "")
    if(standard)
      if(extensions)
        set(flags "${CMAKE_${lang}${standard}_EXTENSION_COMPILE_OPTION}")
      else()
        set(flags "${CMAKE_${lang}${standard}_STANDARD_COMPILE_OPTION}")
      endif()
    endif()
    string(TOUPPER "${CMAKE_BUILD_TYPE}" config)
    separate_arguments(build_flags UNIX_COMMAND "${CMAKE_${lang}_FLAGS} ${CMAKE_${lang}_FLAGS_${config}}")
    list(APPEND flags ${build_flags})
    list(JOIN flags "\n" flags)
    set(p "$<TARGET_PROPERTY:${target},")
    file(GENERATE OUTPUT ${args} CONTENT
"${flags}
$<JOIN:${p}COMPILE_OPTIONS>,\n>
$<$<BOOL:${p}COMPILE_DEFINITIONS>>:-D$<JOIN:${p}COMPILE_DEFINITIONS>,\n-D>>
$<$<BOOL:${p}INCLUDE_DIRECTORIES>>:-I$<JOIN:${p}INCLUDE_DIRECTORIES>,\n-I>>
${own}")
    set_property(GLOBAL APPEND PROPERTY VSM_OPENAL_ARGS ${args})
  endif()

  set(${var} ${CMAKE_COMMAND} -DCOMPILER=${CMAKE_${lang}_COMPILER} -DARGS=${args} -DSOURCE=${source}
      -DALLOWED=${VSM_OPENAL_ALLOWED} -DOPENAL=${openal} -DSTAMP=${stamp}
      -P ${CMAKE_SOURCE_DIR}/cmake/OpenALIncludes.cmake PARENT_SCOPE)
  set(${var}_INPUTS ${source} ${args} ${openal} ${CMAKE_SOURCE_DIR}/cmake/OpenALIncludes.cmake PARENT_SCOPE)
endfunction()

# The files of the game's own code that may look a function up by name (dlsym), each in the Xlib the
# video library loaded, on Xlib's own handle: the game does not link Xlib, so that it runs where
# there is none. Any other file of src/ that refers to a lookup stops the build
# (cmake/OpenALSymbols.cmake): OpenAL's functions could be found so.
set(VSM_LOOKUPS_ALLOWED ${CMAKE_SOURCE_DIR}/src/platform/real/RealBackend.cpp
    ${CMAKE_SOURCE_DIR}/src/platform/real/MessageBoxFont.cpp)

# Whether the objects' check looks for code OpenALCalls.cpp runs before main or after it: not in a
# sanitizer's build (the fuzz targets' too, whose flags ask for one), whose every object has the
# sanitizer's own constructor.
if(VSM_SANITIZE OR VSM_TSAN OR CMAKE_CXX_FLAGS MATCHES "-fsanitize")
  set(VSM_OPENAL_INITIALISERS OFF)
else()
  set(VSM_OPENAL_INITIALISERS ON)
endif()

# vsm_openal_symbols_command(<var> <objects> <sources> <source folder> <object folder> <stamp>
#                            [ALLOWED <file>] [LIBRARY <file>] [LOOKUPS <file>]): sets <var> to the
# command that holds the objects of <sources> (a file of them, one a line), found in <objects> (a
# file of a target's objects) where CMake makes them from <source folder> into <object folder>, to
# what they may refer to (cmake/OpenALSymbols.cmake), and <var>_INPUTS to the files it reads. The
# one file that calls OpenAL (VSM_OPENAL_ALLOWED unless told), OpenAL's library as the game links it,
# and a file of the files that may look functions up by name (VSM_LOOKUPS_ALLOWED) unless told. The
# allowed file's code before main is looked for where VSM_OPENAL_INITIALISERS says.
function(vsm_openal_symbols_command var objects sources source_dir object_dir stamp)
  cmake_parse_arguments(ARG "" "ALLOWED;LIBRARY;LOOKUPS" "" ${ARGN})
  if(NOT ARG_ALLOWED)
    set(ARG_ALLOWED ${VSM_OPENAL_ALLOWED})
  endif()
  if(NOT ARG_LIBRARY)
    get_property(ARG_LIBRARY GLOBAL PROPERTY VSM_OPENAL_LIBRARY)
  endif()
  if(NOT ARG_LIBRARY)
    get_target_property(libraries PkgConfig::OPENAL INTERFACE_LINK_LIBRARIES)
    foreach(library IN LISTS libraries)
      if(IS_ABSOLUTE "${library}" AND EXISTS "${library}")
        set(ARG_LIBRARY ${library})
        break()
      endif()
    endforeach()
    if(NOT ARG_LIBRARY)
      message(FATAL_ERROR "OpenAL's package names no library file (${libraries}): the build cannot "
        "read which functions are OpenAL's")
    endif()
    set_property(GLOBAL PROPERTY VSM_OPENAL_LIBRARY ${ARG_LIBRARY})
  endif()
  if(NOT ARG_LOOKUPS)
    set(ARG_LOOKUPS ${CMAKE_BINARY_DIR}/openal-symbols/lookups.txt)
    list(JOIN VSM_LOOKUPS_ALLOWED "\n" lookups)
    file(CONFIGURE OUTPUT ${ARG_LOOKUPS} CONTENT "${lookups}\n")
  endif()
  set(script ${CMAKE_SOURCE_DIR}/cmake/OpenALSymbols.cmake)
  set(${var} ${CMAKE_COMMAND} -DNM=${CMAKE_NM} -DOBJDUMP=${CMAKE_OBJDUMP} -DLIBRARY=${ARG_LIBRARY}
      -DOBJECTS=${objects} -DSOURCES=${sources} -DSOURCE_DIR=${source_dir} -DOBJECT_DIR=${object_dir}
      -DOBJECT_EXTENSION=${CMAKE_CXX_OUTPUT_EXTENSION} -DALLOWED=${ARG_ALLOWED} -DLOOKUPS=${ARG_LOOKUPS}
      -DINITIALISERS=${VSM_OPENAL_INITIALISERS} -DSTAMP=${stamp} -P ${script} PARENT_SCOPE)
  set(${var}_INPUTS ${objects} ${sources} ${ARG_LIBRARY} ${ARG_LOOKUPS} ${script} PARENT_SCOPE)
endfunction()

# vsm_check_openal_calls(): holds every object of the game's own code (every C or C++ source under
# src/ of any target) to the OpenAL include rule, as the build makes it: each target's compilation
# waits for its sources' checks, and each check runs again when its source or a header it includes
# changes; and, once a target is built, its objects of src/ to what they may refer to
# (cmake/OpenALSymbols.cmake), again whenever the target is. Lists each source and its checks'
# stamps, a tab apart, in openal-includes/checked.txt and openal-symbols/checked.txt, for a test to
# hold to the build's own list of what it compiles. Called once every target is made.
function(vsm_check_openal_calls)
  set(dirs ${CMAKE_SOURCE_DIR})
  set(targets "")
  while(dirs)
    list(POP_FRONT dirs dir)
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    get_property(made DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    list(APPEND dirs ${subdirs})
    list(APPEND targets ${made})
  endwhile()
  set(all "")
  set(listed "")
  set(symbols_listed "")
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$")
      continue()
    endif()
    get_target_property(sources ${target} SOURCES)
    get_target_property(home ${target} SOURCE_DIR)
    set(stamps "")
    set(own "")
    foreach(source IN LISTS sources)
      cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${home} NORMALIZE)
      get_filename_component(ext ${source} LAST_EXT)
      string(SUBSTRING "${ext}" 1 -1 ext)
      if(NOT ext IN_LIST CMAKE_CXX_SOURCE_FILE_EXTENSIONS AND NOT ext IN_LIST CMAKE_C_SOURCE_FILE_EXTENSIONS)
        continue()
      endif()
      cmake_path(RELATIVE_PATH source BASE_DIRECTORY ${CMAKE_SOURCE_DIR}/src OUTPUT_VARIABLE name)
      if(name MATCHES "^\\.\\./")
        continue()
      endif()
      set(stamp ${CMAKE_BINARY_DIR}/openal-includes/${target}/${name}.checked)
      string(APPEND listed "${source}\t${stamp}\n")
      vsm_openal_includes_command(check ${target} ${source} ${stamp})
      add_custom_command(OUTPUT ${stamp} COMMAND ${check} DEPENDS ${check_INPUTS} DEPFILE ${stamp}.d
        COMMENT "Checking that ${name} includes no header of OpenAL's" VERBATIM)
      list(APPEND stamps ${stamp})
      list(APPEND own ${source})
    endforeach()
    if(NOT stamps)
      continue()
    endif()
    add_custom_target(vsm_openal_includes_${target} DEPENDS ${stamps})
    add_dependencies(${target} vsm_openal_includes_${target})
    list(APPEND all vsm_openal_includes_${target})

    set(dir ${CMAKE_BINARY_DIR}/openal-symbols)
    file(GENERATE OUTPUT ${dir}/${target}.objects CONTENT "$<JOIN:$<TARGET_OBJECTS:${target}>,\n>\n")
    list(JOIN own "\n" own_lines)
    file(CONFIGURE OUTPUT ${dir}/${target}.sources CONTENT "${own_lines}\n")
    get_target_property(objects_home ${target} BINARY_DIR)
    set(stamp ${dir}/${target}.checked)
    vsm_openal_symbols_command(check ${dir}/${target}.objects ${dir}/${target}.sources ${home}
      ${objects_home}/CMakeFiles/${target}.dir ${stamp})
    add_custom_command(OUTPUT ${stamp} COMMAND ${check} DEPENDS ${target} ${check_INPUTS}
      COMMENT "Checking what the objects of ${target} refer to" VERBATIM)
    add_custom_target(vsm_openal_symbols_${target} ALL DEPENDS ${stamp})
    foreach(source IN LISTS own)
      string(APPEND symbols_listed "${source}\t${stamp}\n")
    endforeach()
  endforeach()
  file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/openal-includes/checked.txt CONTENT "${listed}")
  file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/openal-symbols/checked.txt CONTENT "${symbols_listed}")
  add_custom_target(vsm_openal_includes)
  if(all)
    add_dependencies(vsm_openal_includes ${all})
  endif()
endfunction()
