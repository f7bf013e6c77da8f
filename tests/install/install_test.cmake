# cmake -DBUILD_DIR=... -DSOURCE_DIR=... -DGENERATOR=... -DCXX_COMPILER=... -P install_test.cmake
# Installs the build into a new prefix outside it, builds the client project from that prefix
# alone (find_package), checks that it saw no header of the source tree, loads the client through
# the installed host, and runs the installed `orma demo`.
function(run what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${what} failed (${result}); the work is kept in ${work}:\n${output}")
  endif()
  set(output "${output}" PARENT_SCOPE)
endfunction()

set(temporary "$ENV{TMPDIR}")
if(NOT temporary)
  set(temporary "/tmp")
endif()
string(RANDOM LENGTH 10 tag)
set(work "${temporary}/orma-install-test-${tag}")
set(prefix "${work}/prefix")
cmake_path(IS_PREFIX BUILD_DIR "${work}" NORMALIZE inside)
if(inside)
  message(FATAL_ERROR "the prefix ${prefix} must lie outside the build folder ${BUILD_DIR}")
endif()

run("the install" "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${prefix}")
run("configuring the client project" "${CMAKE_COMMAND}"
    -S "${SOURCE_DIR}/tests/install/client" -B "${work}/client" -G "${GENERATOR}"
    "-DCMAKE_CXX_COMPILER=${CXX_COMPILER}" -DCMAKE_BUILD_TYPE=Release
    "-DCMAKE_PREFIX_PATH=${prefix}" -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF
    -DCMAKE_EXPORT_COMPILE_COMMANDS=ON
    "-DCLIENT_SOURCE=${SOURCE_DIR}/tests/reliability/client_module/client_module.cpp"
    "-DCLIENT_SCRIPT=${SOURCE_DIR}/testing/cases/include/testing/cases/slot_script.h")
run("building the client project" "${CMAKE_COMMAND}" --build "${work}/client")

# Every include folder the client was compiled with lies in the prefix, but for the client's own
# copy of its script.
file(READ "${work}/client/compile_commands.json" commands)
# An option starts after a blank or a quote, so that "-I" inside a folder's name (the random
# work folder may hold one) is not read as an option.
string(REGEX MATCHALL "[ \"](-I|-isystem )[^ \"]+" folders "${commands}")
if(NOT folders)
  message(FATAL_ERROR "the client was compiled without the package's include folder:\n${commands}")
endif()
foreach(folder IN LISTS folders)
  string(REGEX REPLACE "^[ \"](-I|-isystem )" "" folder "${folder}")
  cmake_path(IS_PREFIX prefix "${folder}" NORMALIZE from_prefix)
  cmake_path(COMPARE "${folder}" EQUAL "${work}/client/script" own_script)
  if(NOT from_prefix AND NOT own_script)
    message(FATAL_ERROR "the client was compiled with ${folder}, which is not in the prefix ${prefix}")
  endif()
endforeach()

run("loading the client through the installed host" "${work}/client/client_loader")
message(STATUS "${output}")
run("the installed orma demo" "${prefix}/${BINDIR}/orma" demo)
if(NOT output MATCHES "module: ${prefix}/[^\n]*/oxhyperlinks")
  message(FATAL_ERROR "the installed orma did not load the installed module:\n${output}")
endif()
string(REGEX MATCH "module: [^\n]*" loaded "${output}")
message(STATUS "installed orma demo: ${loaded}")
if(NOT KEEP)
  file(REMOVE_RECURSE "${work}")
endif()
