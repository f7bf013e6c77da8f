# cmake -DBUILD_DIR=... -DTARGET=... -DHEADER=... [-DCONFIG=...] -P expect_missing_header.cmake
# Builds TARGET and succeeds only when that build fails because HEADER cannot be found, as GCC
# ("HEADER: No such file or directory") and clang ("'HEADER' file not found") say it.
set(config_args)
if(CONFIG)
  set(config_args --config "${CONFIG}")
endif()
execute_process(COMMAND "${CMAKE_COMMAND}" --build "${BUILD_DIR}" --target "${TARGET}" ${config_args}
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(result EQUAL 0)
  message(FATAL_ERROR "${TARGET} built: \"${HEADER}\" is reachable from where it must not be")
endif()
string(REPLACE "." "\\." pattern "${HEADER}")
if(NOT output MATCHES "${pattern}: No such file|'${pattern}' file not found")
  message(FATAL_ERROR "${TARGET} failed to build, but not for want of \"${HEADER}\":\n${output}")
endif()
message(STATUS "${TARGET}: \"${HEADER}\" is not found, as it must not be")
