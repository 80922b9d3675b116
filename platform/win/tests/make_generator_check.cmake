# Configures the tree with CMake's default generator on Linux (Unix Makefiles)
# and runs the resource compiler for one module's table there. Ninja makes a
# command's output folder itself and Make does not, so a build that only
# ever ran under Ninja can miss a folder that a newcomer's first build needs.
#   cmake -DSOURCE=<tree> -DWORK=<scratch folder> -P make_generator_check.cmake
foreach(_var SOURCE WORK)
  if(NOT ${_var})
    message(FATAL_ERROR "${_var} is not given")
  endif()
endforeach()
file(REMOVE_RECURSE ${WORK})
execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE} -B ${WORK} -G "Unix Makefiles"
                        -DZELK_BUILD_TESTS=OFF -DZELK_BUILD_BENCHMARKS=OFF
                RESULT_VARIABLE _rc OUTPUT_QUIET)
if(_rc)
  message(FATAL_ERROR "configuring with Unix Makefiles failed: ${_rc}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${WORK} --target help OUTPUT_VARIABLE _targets)
string(REGEX MATCH "zrc_NPQL_[0-9a-f]+" _table "${_targets}")
if(NOT _table)
  message(FATAL_ERROR "no resource table target for NPQL among:\n${_targets}")
endif()
# The compiler itself first; then the table alone, without the window
# system's library it links for its headers.
execute_process(COMMAND ${CMAKE_COMMAND} --build ${WORK} --target zrc --parallel 2 RESULT_VARIABLE _rc)
if(_rc)
  message(FATAL_ERROR "building zrc with Make failed: ${_rc}")
endif()
execute_process(COMMAND make -C ${WORK} ${_table}/fast RESULT_VARIABLE _rc)
if(_rc)
  message(FATAL_ERROR "compiling a resource table with Make failed: ${_rc}")
endif()
file(REMOVE_RECURSE ${WORK})
