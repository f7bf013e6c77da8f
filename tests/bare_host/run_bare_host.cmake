# Runs the bare host's program on the module beside it and fails unless every check passed and
# the loader resolved every import of the module. On Windows the program runs under wine with the
# loader's messages on (WINEDEBUG): wine replaces an import it cannot resolve with a stub and
# goes on, where Windows refuses the DLL, so its message of that counts as a failure.
#   cmake -DPROGRAM=... -DMODULE=oxhyperlinks.so -DFOLDER=bin/bare_host [-DEMULATOR=wine_emulator.sh
#         -DWINEDEBUG=channels] -P run_bare_host.cmake
cmake_minimum_required(VERSION 3.25)
set(command "${PROGRAM}" "${MODULE}")
if(EMULATOR)
  set(command "${CMAKE_COMMAND}" -E env "WINEDEBUG=${WINEDEBUG}" "${EMULATOR}" ${command})
endif()
execute_process(COMMAND ${command} WORKING_DIRECTORY "${FOLDER}"
                OUTPUT_VARIABLE output ERROR_VARIABLE errors RESULT_VARIABLE rc)
message(STATUS "${output}${errors}")
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the bare host's program failed (${rc})")
endif()
# What wine's loader says of an import it could not resolve, or of a library it could not load.
if("${output}${errors}" MATCHES "No implementation for|err:module:")
  message(FATAL_ERROR "the loader could not resolve every import of the module in the bare host")
endif()
