# Build helpers shared by every folder.
#
# The build tree is a runnable program folder: programs and shared libraries
# in bin/, extensions in the folders beside them where the engine and the
# authoring application look for them.
set(ZELK_BIN_DIR ${CMAKE_BINARY_DIR}/bin)
set(ZELK_RENDERENGINES_DIR ${ZELK_BIN_DIR}/RenderEngines)
set(ZELK_MANAGERS_DIR ${ZELK_BIN_DIR}/Managers)
set(ZELK_PLUGINS_DIR ${ZELK_BIN_DIR}/Plugins)
set(ZELK_BLOCKS_DIR ${ZELK_BIN_DIR}/BuildingBlocks)
set(ZELK_TEST_BIN_DIR ${CMAKE_BINARY_DIR}/tests)

set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${ZELK_BIN_DIR})
set(CMAKE_LIBRARY_OUTPUT_DIRECTORY ${ZELK_BIN_DIR})
set(CMAKE_ARCHIVE_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/lib)
# Programs find the suite's libraries beside them, plug-ins one folder up.
set(CMAKE_BUILD_RPATH "$ORIGIN;$ORIGIN/..")
set(CMAKE_INSTALL_RPATH "$ORIGIN;$ORIGIN/..")

macro(zelk_add_folders)
  foreach(_folder ${ARGN})
    if(EXISTS ${CMAKE_SOURCE_DIR}/${_folder}/CMakeLists.txt)
      list(FIND ZELK_SANITIZED_FOLDERS ${_folder} _sanitized_index)
      if(_sanitized_index EQUAL -1)
        list(FIND ZELK_SANITIZED_AUTHORING_FOLDERS ${_folder} _sanitized_index)
      endif()
      if(_sanitized_index GREATER -1 AND _folder STREQUAL "authoring" AND ZELK_SANITIZE_PARTS)
        # Its parts are instrumented one by one (zelk_add_authoring_part).
        add_subdirectory(${_folder})
      elseif(_folder IN_LIST ZELK_SANITIZED_AUTHORING_FOLDERS)
        zelk_add_authoring_part(${_folder})
      elseif(_sanitized_index GREATER -1)
        zelk_add_instrumented_folder(${_folder})
      else()
        add_subdirectory(${_folder})
      endif()
    endif()
  endforeach()
endmacro()

# Adds a folder whose targets a sanitizer build instruments (the sanitized
# folders and the tests' support). The other folders compile as in the plain
# build, so that the sanitizer build finds them in the compiler cache the
# plain build filled; the sanitizers still catch what the instrumented code
# does with their memory.
macro(zelk_add_instrumented_folder folder)
  if(ZELK_SANITIZE AND NOT ZELK_INSTRUMENTED)
    get_directory_property(_plain_options COMPILE_OPTIONS)
    add_compile_options(${ZELK_SANITIZE_OPTIONS})
    set(ZELK_INSTRUMENTED ON)
    add_subdirectory(${folder})
    unset(ZELK_INSTRUMENTED)
    set_directory_properties(PROPERTIES COMPILE_OPTIONS "${_plain_options}")
  else()
    add_subdirectory(${folder})
  endif()
endmacro()

# A folder of the authoring application (`part` of authoring/, or controls
# or paramui at the top): with ZELK_SANITIZE_PARTS naming some of them, a
# sanitizer build instruments those alone and compiles the others as the
# plain build does.
macro(zelk_add_authoring_part part)
  file(RELATIVE_PATH _part_path ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/${part})
  if(ZELK_SANITIZE_PARTS AND NOT _part_path IN_LIST ZELK_SANITIZE_PARTS)
    add_subdirectory(${part})
  else()
    zelk_add_instrumented_folder(${part})
  endif()
endmacro()

# zelk_library(<name> SHARED|STATIC SOURCES ... [PUBLIC_INCLUDE dir...] [LINK lib...])
function(zelk_library name kind)
  cmake_parse_arguments(A "" "" "SOURCES;PUBLIC_INCLUDE;LINK;PRIVATE_LINK" ${ARGN})
  add_library(${name} ${kind} ${A_SOURCES})
  if(A_PUBLIC_INCLUDE)
    target_include_directories(${name} PUBLIC ${A_PUBLIC_INCLUDE})
  endif()
  if(A_LINK)
    target_link_libraries(${name} PUBLIC ${A_LINK})
  endif()
  if(A_PRIVATE_LINK)
    target_link_libraries(${name} PRIVATE ${A_PRIVATE_LINK})
  endif()
endfunction()

# zelk_editor_library(<name> SOURCES ... [PUBLIC_INCLUDE dir...] [LINK lib...])
# An editor's folder: a static library whose objects register the editor's
# constructor by type name at static construction. The program ZELK links
# every such library whole (zelk_link_editor_libraries), so that an editor is
# present exactly when its folder is built.
function(zelk_editor_library name)
  zelk_library(${name} STATIC ${ARGN})
  target_link_libraries(${name} PUBLIC ZelkHost)
  set_property(GLOBAL APPEND PROPERTY ZELK_EDITOR_LIBRARIES ${name})
endfunction()

# zelk_link_application(<target>)
# A test or benchmark that runs editors beside the application object and its
# 3D layout editor, as the program does. The editors reach the application
# only through the host (authoring/host), so nothing they call brings the
# application object or the layout editor in: the object is asked for by name
# and the layout editor's library is linked whole.
function(zelk_link_application target)
  target_link_libraries(${target} PRIVATE ZelkApp "$<LINK_LIBRARY:WHOLE_ARCHIVE,ZelkLayout3D>")
  set_property(TARGET ${target} PROPERTY LINK_LIBRARY_OVERRIDE_ZelkLayout3D WHOLE_ARCHIVE)
  target_link_options(${target} PRIVATE "LINKER:--undefined=theCUIKApp")
endfunction()

# Links the editor libraries registered so far into <target>, whole.
function(zelk_link_editor_libraries target)
  get_property(_editors GLOBAL PROPERTY ZELK_EDITOR_LIBRARIES)
  foreach(_editor ${_editors})
    target_link_libraries(${target} PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${_editor}>")
    # A library the program also reaches through another (the application
    # library uses a service of an editor's folder) is still linked whole.
    set_property(TARGET ${target} PROPERTY LINK_LIBRARY_OVERRIDE_${_editor} WHOLE_ARCHIVE)
  endforeach()
endfunction()

# zelk_plugin(<name> <folder> SOURCES ... [LINK lib...])
# A plug-in is a shared library without the "lib" prefix in one of the
# extension folders (RenderEngines, Managers, Plugins, BuildingBlocks).
function(zelk_plugin name folder)
  cmake_parse_arguments(A "" "" "SOURCES;LINK" ${ARGN})
  add_library(${name} MODULE ${A_SOURCES})
  set_target_properties(${name} PROPERTIES PREFIX "" LIBRARY_OUTPUT_DIRECTORY ${folder})
  if(A_LINK)
    target_link_libraries(${name} PRIVATE ${A_LINK})
  endif()
endfunction()

# zelk_unity_batches(<out-var> <name> sources...)
# Compiles a program's .cpp files a few at a time, each batch one source that
# includes them by their path in the source tree (the tree is on the include
# path), so that the batch reads the same in every clone and the compiler
# cache shares it. The other sources pass through unchanged. A batch parses
# the test framework's and the project's headers once, a few seconds, so a
# batch holds twelve: the sources of one program therefore share one
# anonymous namespace a dozen at a time, and helpers repeated among them live
# in the program's fixture header instead.
set(ZELK_UNITY_BATCH 12 CACHE STRING "Test sources compiled together")
function(zelk_unity_batches out name)
  set(_kept)
  set(_text)
  set(_count 0)
  set(_index 0)
  foreach(_src ${ARGN})
    get_filename_component(_abs ${_src} ABSOLUTE)
    cmake_path(IS_PREFIX CMAKE_SOURCE_DIR ${_abs} NORMALIZE _in_tree)
    if(NOT _abs MATCHES "\\.cpp$" OR NOT _in_tree)
      list(APPEND _kept ${_src})
      continue()
    endif()
    file(RELATIVE_PATH _rel ${CMAKE_SOURCE_DIR} ${_abs})
    string(APPEND _text "#include \"${_rel}\"\n")
    math(EXPR _count "${_count} + 1")
    if(_count EQUAL ZELK_UNITY_BATCH)
      set(_file ${CMAKE_CURRENT_BINARY_DIR}/unity/${name}_${_index}.cpp)
      file(CONFIGURE OUTPUT ${_file} CONTENT "${_text}" @ONLY)
      list(APPEND _kept ${_file})
      math(EXPR _index "${_index} + 1")
      set(_count 0)
      set(_text)
    endif()
  endforeach()
  if(_count GREATER 0)
    set(_file ${CMAKE_CURRENT_BINARY_DIR}/unity/${name}_${_index}.cpp)
    file(CONFIGURE OUTPUT ${_file} CONTENT "${_text}" @ONLY)
    list(APPEND _kept ${_file})
  endif()
  set(${out} ${_kept} PARENT_SCOPE)
endfunction()

# ZELK_SANITIZE=address,undefined (any -fsanitize list): the targets of the
# sanitized folders below (programs, libraries and the plug-ins the engine
# loads alike) are compiled with the sanitizers, so that a fault in a module
# the engine loads is caught where it happens; every program and library is
# linked with them. Frame pointers stay for the reports' stacks. The
# sanitizers stop at the first fault: a report that only prints is missed.
set(ZELK_SANITIZE "" CACHE STRING "Sanitizers to build with (-fsanitize list, empty for none)")
if(ZELK_SANITIZE)
  set(ZELK_SANITIZE_OPTIONS -fsanitize=${ZELK_SANITIZE} -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=${ZELK_SANITIZE})
  if(ZELK_SANITIZE MATCHES "undefined")
    # The dynamic type check of every polymorphic call and cast is left out:
    # it was half of the instrumented editors' compile time and a large
    # share of the checked programs' run, more than CI's budget holds. The
    # other undefined behaviour stays checked, and memory faults of a wrong
    # cast still meet the address checks.
    list(APPEND ZELK_SANITIZE_OPTIONS -fno-sanitize=vptr)
  endif()
endif()

set(ZELK_TEST_SHARD_SIZE 400 CACHE STRING "Test cases per CTest process")
option(ZELK_UNITY_TESTS "Compile each test program's sources in batches (faster)" ON)
option(ZELK_TEST_PCH "Test programs share one precompiled header of the test framework" OFF)

# The folders whose test programs may run under the sanitizers: the engine
# and the players, and the layers and plug-ins the engine loads while it
# plays. Their programs carry the label "sanitized".
set(ZELK_SANITIZED_FOLDERS engine renderengine players importers/3ds platform/sound platform/fendrel
    plugins/fileloader plugins/blocks)
# The authoring application, with the controls and the parameter panels it
# shows: a sanitizer build instruments them too; their programs carry the
# label "authoring".
set(ZELK_SANITIZED_AUTHORING_FOLDERS controls paramui authoring)
# Which of those programs run under the sanitizers, and which authoring
# parts a sanitizer build instruments for them, the plan decides alone
# (scripts/sanitize-plan.py, through scripts/sanitize.sh --plan); the build
# writes each program's kind to test-programs.txt for it, and asks CMake for
# its code model (which the plan reads at the next configure).
# The authoring parts a sanitizer build instruments (controls, paramui,
# authoring/uikit, authoring/setups/camera...), "none", or empty: all of
# them. The others compile as in the plain build and come from the compiler
# cache.
set(ZELK_SANITIZE_PARTS "" CACHE STRING "Authoring parts a sanitizer build instruments (empty: all)")
# The programs a plain build leaves to the sanitizer build (CI's: the plan's).
set(ZELK_PLAIN_LEAVES "" CACHE STRING "Test programs a plain build leaves to the sanitizer build")
file(WRITE ${CMAKE_BINARY_DIR}/.cmake/api/v1/query/codemodel-v2 "")
function(zelk_write_test_programs)
  get_property(_programs GLOBAL PROPERTY ZELK_TEST_PROGRAMS)
  list(JOIN _programs "\n" _text)
  file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/test-programs.txt CONTENT "${_text}\n" @ONLY)
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL zelk_write_test_programs)

# Whether the current folder's test programs are among the sanitized ones
# (`out`), and among the authoring set (`authoring`).
function(zelk_in_sanitized_folder out authoring)
  file(RELATIVE_PATH _rel ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  set(_in OFF)
  foreach(_folder ${ZELK_SANITIZED_FOLDERS} ${ZELK_SANITIZED_AUTHORING_FOLDERS})
    if(_rel STREQUAL _folder OR _rel MATCHES "^${_folder}/")
      set(_in ON)
    endif()
  endforeach()
  set(_authoring OFF)
  foreach(_folder ${ZELK_SANITIZED_AUTHORING_FOLDERS})
    if(_rel STREQUAL _folder OR _rel MATCHES "^${_folder}/")
      set(_authoring ON)
    endif()
  endforeach()
  set(${out} ${_in} PARENT_SCOPE)
  set(${authoring} ${_authoring} PARENT_SCOPE)
endfunction()

# zelk_test(<name> SOURCES ... [LINK lib...] [LABELS ...] [ALONE case...])
# A test program runs whole in one process, its cases one after another: the
# engine and the window system must start again and clean up between them as
# they do for a user. CTest runs it in shards of at most ZELK_TEST_SHARD_SIZE
# cases (gtest's own sharding), each its own process, so that a large program
# spreads over the cores. A case named in ALONE (Suite.Case, gtest patterns)
# needs a fresh process (it checks how the program ends, say): it runs as a
# CTest test of its own and is left out of the shards.
# What every test process starts with. The software GL driver draws on as
# many threads as there are cores; with CTest running a program per core,
# those threads mostly wait on each other, and the suite spent as much time
# in the kernel as in its own code. The tests' small frames are drawn on the
# thread that asks for them (0): no hand-over to a drawing thread per frame,
# and a process with fewer threads has fewer processors to tell when it
# unmaps memory.
set(ZELK_TEST_ENVIRONMENT "ZELK_BIN_DIR=${ZELK_BIN_DIR}" "LP_NUM_THREADS=0")
# Each test process keeps its settings in a registry file of its own, below
# the build folder: test programs run side by side would otherwise write the
# same keys of one file (the user's own) at the same time.
set(ZELK_TEST_REGISTRY_DIR ${CMAKE_BINARY_DIR}/test-registry)

# The own code of a test program in a sanitizer build. Every memory access
# it makes is checked, through a call into the run time rather than inline
# code: as checked, and compiled in about two thirds of the time, since a
# test's code is not where the program spends its time. Undefined behaviour
# is checked in the code under test, not in the tests' own: its checks cost a
# further quarter of a test batch's compile.
function(zelk_sanitized_test_code name)
  if(ZELK_SANITIZE MATCHES "address" AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${name} PRIVATE --param=asan-instrumentation-with-call-threshold=0)
  elseif(ZELK_SANITIZE MATCHES "address" AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    target_compile_options(${name} PRIVATE "SHELL:-mllvm -asan-instrumentation-with-call-threshold=0")
  endif()
  if(ZELK_SANITIZE MATCHES "undefined")
    target_compile_options(${name} PRIVATE -fno-sanitize=undefined)
  endif()
endfunction()

function(zelk_test name)
  if(NOT ZELK_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(A "" "" "SOURCES;LINK;LABELS;ALONE" ${ARGN})
  set(_sources ${A_SOURCES})
  if(ZELK_UNITY_TESTS)
    zelk_unity_batches(_sources ${name} ${A_SOURCES})
  endif()
  add_executable(${name} ${_sources})
  # The program's sources are batched above already.
  set_target_properties(${name} PROPERTIES UNITY_BUILD OFF ZELK_TEST_PROGRAM ON)
  if(ZELK_TEST_PCH)
    # The test framework's header is about a third of a test batch's
    # compile time: every program reuses it parsed once.
    target_precompile_headers(${name} REUSE_FROM ZelkTestPch)
  endif()
  if(NOT _sources STREQUAL A_SOURCES)
    # GCC takes a source included into a batch for a header and warns that a
    # test's fixture lives in an anonymous namespace, which in a source it may.
    target_compile_options(${name} PRIVATE $<$<AND:$<CXX_COMPILER_ID:GNU>,$<COMPILE_LANGUAGE:CXX>>:-Wno-subobject-linkage>)
  endif()
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${ZELK_TEST_BIN_DIR}
                        BUILD_RPATH "${ZELK_BIN_DIR};$ORIGIN")
  target_link_libraries(${name} PRIVATE ${A_LINK} ZelkTestSupport ZelkTestExitGuard GTest::gtest GTest::gmock
                        GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  # A test's own code needs no optimizing, and compiles in half the time
  # without it; what it tests keeps the build's optimization.
  target_compile_options(${name} PRIVATE -O0)
  zelk_in_sanitized_folder(_sanitized _authoring)
  set(_kind plain)
  if(_authoring)
    set(_kind authoring)
  elseif(_sanitized)
    set(_kind sanitized)
  endif()
  set_property(GLOBAL APPEND PROPERTY ZELK_TEST_PROGRAMS "${name} ${_kind}")
  if(NOT _kind STREQUAL "plain")
    list(APPEND A_LABELS ${_kind})
    if(ZELK_SANITIZE AND ZELK_INSTRUMENTED)
      zelk_sanitized_test_code(${name})
    endif()
  endif()
  # CI's plain build leaves out the programs its sanitizer build runs this
  # time (the plan's): they run there instead.
  if(NOT ZELK_SANITIZE AND name IN_LIST ZELK_PLAIN_LEAVES)
    set_target_properties(${name} PROPERTIES EXCLUDE_FROM_ALL ON)
    return()
  endif()
  # Cases are counted in the sources, as a guide to the number of shards.
  set(_cases 0)
  foreach(_src ${A_SOURCES})
    get_filename_component(_src ${_src} ABSOLUTE)
    if(_src MATCHES "\\.cpp$" AND EXISTS ${_src})
      file(STRINGS ${_src} _lines REGEX "^[ \t]*(TEST|TEST_F|TEST_P|TYPED_TEST)[ \t]*\\(")
      list(LENGTH _lines _n)
      math(EXPR _cases "${_cases} + ${_n}")
    endif()
  endforeach()
  math(EXPR _shards "(${_cases} + ${ZELK_TEST_SHARD_SIZE} - 1) / ${ZELK_TEST_SHARD_SIZE}")
  if(_shards LESS 1)
    set(_shards 1)
  endif()
  set(_filter "*")
  if(A_ALONE)
    list(JOIN A_ALONE ":" _alone)
    set(_filter "*-${_alone}")
    foreach(_case ${A_ALONE})
      add_test(NAME ${name}.${_case} COMMAND ${name} --gtest_filter=${_case}
               WORKING_DIRECTORY ${ZELK_TEST_BIN_DIR})
      set_tests_properties(${name}.${_case} PROPERTIES
        ENVIRONMENT "${ZELK_TEST_ENVIRONMENT};ZELK_REGISTRY_FILE=${ZELK_TEST_REGISTRY_DIR}/${name}.${_case}.txt"
        LABELS "${A_LABELS}")
    endforeach()
  endif()
  math(EXPR _last "${_shards} - 1")
  foreach(_i RANGE ${_last})
    set(_test ${name})
    if(_shards GREATER 1)
      set(_test ${name}/${_i})
    endif()
    # Shuffled: a case must not lean on what ran before it. The seed comes
    # from GTEST_RANDOM_SEED (scripts/test.sh fixes one; 0 draws a new one).
    add_test(NAME ${_test} COMMAND ${name} --gtest_filter=${_filter} --gtest_brief=1 --gtest_shuffle
             WORKING_DIRECTORY ${ZELK_TEST_BIN_DIR})
    set_tests_properties(${_test} PROPERTIES
      ENVIRONMENT "${ZELK_TEST_ENVIRONMENT};GTEST_TOTAL_SHARDS=${_shards};GTEST_SHARD_INDEX=${_i};ZELK_REGISTRY_FILE=${ZELK_TEST_REGISTRY_DIR}/${name}.${_i}.txt"
      LABELS "${A_LABELS}")
  endforeach()
endfunction()

# zelk_test_dirs(<target> NAME folder ...)
# Gives a test or benchmark the folders it reads as macros that find them at
# run time, below the build folder or the source tree, so that no absolute
# path enters a compile line (a clone in another folder shares the compiler
# cache).
function(zelk_test_dirs target)
  set(_defs)
  while(ARGN)
    list(POP_FRONT ARGN _name _dir)
    if(_dir MATCHES "^\\$<")
      # A target's file: always below the build folder.
      list(APPEND _defs "${_name}=zelktest::BuildPath(\"$<PATH:RELATIVE_PATH,${_dir},${CMAKE_BINARY_DIR}>\")")
      continue()
    endif()
    get_filename_component(_dir ${_dir} ABSOLUTE)
    cmake_path(IS_PREFIX CMAKE_BINARY_DIR ${_dir} NORMALIZE _in_build)
    if(_in_build)
      file(RELATIVE_PATH _rel ${CMAKE_BINARY_DIR} ${_dir})
      list(APPEND _defs "${_name}=zelktest::BuildPath(\"${_rel}\")")
    else()
      file(RELATIVE_PATH _rel ${CMAKE_SOURCE_DIR} ${_dir})
      list(APPEND _defs "${_name}=zelktest::SourcePath(\"${_rel}\")")
    endif()
  endwhile()
  target_compile_definitions(${target} PRIVATE ${_defs})
  # A test program's precompiled header holds TestPaths.h already, and must
  # come first.
  get_target_property(_test ${target} ZELK_TEST_PROGRAM)
  if(NOT (_test AND ZELK_TEST_PCH))
    target_compile_options(${target} PRIVATE -include zelktest/TestPaths.h)
  endif()
  target_link_libraries(${target} PRIVATE ZelkTestSupport)
endfunction()

# zelk_benchmark(<name> SOURCES ... [LINK lib...])
function(zelk_benchmark name)
  if(NOT ZELK_BUILD_BENCHMARKS)
    return()
  endif()
  cmake_parse_arguments(A "" "" "SOURCES;LINK" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/benchmarks
                        BUILD_RPATH "${ZELK_BIN_DIR}")
  target_link_libraries(${name} PRIVATE ${A_LINK} benchmark::benchmark benchmark::benchmark_main)
  # Each benchmark also runs once, briefly, with the tests of a build that
  # has them: it must finish and end with 0. Its figures are not looked at.
  if(ZELK_BUILD_TESTS)
    add_test(NAME ${name}_runs COMMAND ${name} --benchmark_min_time=0.01)
    set_tests_properties(${name}_runs PROPERTIES LABELS benchmark ENVIRONMENT_MODIFICATION "DISPLAY=unset:")
  endif()
endfunction()

# zelk_fuzzer(<name> SOURCES ... [LINK lib...]) -- only with clang and ZELK_BUILD_FUZZERS.
function(zelk_fuzzer name)
  if(NOT ZELK_BUILD_FUZZERS)
    return()
  endif()
  cmake_parse_arguments(A "" "" "SOURCES;LINK" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer,address)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer,address)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzzers)
  target_link_libraries(${name} PRIVATE ${A_LINK})
endfunction()

# zelk_resources(<target> <script.rc> [INCLUDE folder...] [DEPENDS file-or-target...])
# Compiles a resource script with zrc into a C++ source built into the
# target: the module's resource table, registered under the module's handle
# while it is loaded. Files the script names are looked for beside the
# script, then in the INCLUDE folders; DEPENDS names what must exist before
# zrc runs (generated images, their generator).
function(zelk_resources target script)
  cmake_parse_arguments(A "" "" "INCLUDE;DEPENDS" ${ARGN})
  get_filename_component(_script ${script} ABSOLUTE)
  get_filename_component(_name ${script} NAME_WE)
  set(_includes)
  foreach(_dir ${A_INCLUDE})
    get_filename_component(_dir ${_dir} ABSOLUTE)
    list(APPEND _includes -I ${_dir})
  endforeach()
  # A script is compiled once for every module that carries it (the
  # application's script goes into most of its test programs): its table
  # is an object library the modules link.
  string(MD5 _key "${_script};${_includes}")
  string(SUBSTRING ${_key} 0 10 _key)
  set(_table zrc_${_name}_${_key})
  if(NOT TARGET ${_table})
    # Ninja makes a command's output folder itself, Make does not.
    file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/zrc)
    set(_out ${CMAKE_BINARY_DIR}/zrc/${_name}_${_key}.cpp)
    add_custom_command(OUTPUT ${_out}
      COMMAND $<TARGET_FILE:zrc> ${_includes} --depfile ${_out}.d -o ${_out} ${_script}
      DEPENDS zrc ${_script} ${A_DEPENDS}
      DEPFILE ${_out}.d
      COMMENT "Compiling resources ${_name}.rc"
      VERBATIM)
    add_library(${_table} OBJECT ${_out})
    target_link_libraries(${_table} PRIVATE ZelkWin)
  endif()
  target_link_libraries(${target} PRIVATE ${_table} ZelkWin)
endfunction()

# zelk_resource_module(<name> <script.rc> [OUTPUT_DIRECTORY folder] [INCLUDE ...] [DEPENDS ...])
# A shared library that is only a resource table (loaded with LoadLibrary,
# its resources served until FreeLibrary): "<name>.so" in bin/ unless told.
function(zelk_resource_module name script)
  cmake_parse_arguments(A "" "OUTPUT_DIRECTORY" "INCLUDE;DEPENDS" ${ARGN})
  add_library(${name} MODULE)
  set(_dir ${ZELK_BIN_DIR})
  if(A_OUTPUT_DIRECTORY)
    set(_dir ${A_OUTPUT_DIRECTORY})
  endif()
  # The table registers itself through the window system's library in bin/.
  set_target_properties(${name} PROPERTIES PREFIX "" LIBRARY_OUTPUT_DIRECTORY ${_dir}
                        BUILD_RPATH "$ORIGIN;${ZELK_BIN_DIR}")
  zelk_resources(${name} ${script} INCLUDE ${A_INCLUDE} DEPENDS ${A_DEPENDS})
endfunction()
