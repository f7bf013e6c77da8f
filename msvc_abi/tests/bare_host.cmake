# The bare host of this build (tests/bare_host/bare_host.h): the host's face in this ABI built a
# second time from the bridge's sources, exporting by name exactly the Microsoft ABI's names of
# shell/host_imports.txt (and oxmsViewOf by ordinal alone, for the program), in a folder of its
# own with the module, the host behind it (oxhost_c.dll and oxhost.dll of the mingw-w64 build)
# and the small host program of tests/bare_host, built here in this ABI.
include("${PROJECT_SOURCE_DIR}/cmake/host_imports.cmake")
include("${PROJECT_SOURCE_DIR}/cmake/library_copy.cmake")
set(_imports "${PROJECT_SOURCE_DIR}/shell/host_imports.txt")
set(_bare_dir "${CMAKE_BINARY_DIR}/bin/bare_host")
set(_program_dir "${PROJECT_SOURCE_DIR}/tests/bare_host")

# The module-definition file, from the list.
orma_read_host_imports("${_imports}" _unused _listed)
set(_def_text "LIBRARY oxhost_msvc.dll\nEXPORTS\n")
foreach(name IN LISTS _listed)
  string(APPEND _def_text "  ${name}\n")
endforeach()
string(APPEND _def_text "  oxmsViewOf @1 NONAME\n")
set(_def "${CMAKE_CURRENT_BINARY_DIR}/oxhost_msvc.def")
orma_write_if_changed("${_def}" "${_def_text}")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${_imports}")

orma_library_copy(oxhost_msvc_bare SHARED ORIGINALS oxhost)
target_sources(oxhost_msvc_bare PRIVATE "${_def}")
target_compile_definitions(oxhost_msvc_bare PRIVATE OXHOST_EXPORTS_LISTED)
set_target_properties(oxhost_msvc_bare PROPERTIES OUTPUT_NAME oxhost_msvc
                      RUNTIME_OUTPUT_DIRECTORY "${_bare_dir}" ARCHIVE_OUTPUT_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}")

# Beside it: the module, and the host behind the face.
add_custom_command(OUTPUT "${_bare_dir}/module.stamp"
  COMMAND ${CMAKE_COMMAND} -E make_directory "${_bare_dir}"
  COMMAND ${CMAKE_COMMAND} -E copy_if_different "$<TARGET_FILE:oxhyperlinks>"
          "${CMAKE_BINARY_DIR}/bin/oxhost_c.dll" "${CMAKE_BINARY_DIR}/bin/oxhost.dll" "${_bare_dir}"
  COMMAND ${CMAKE_COMMAND} -E touch "${_bare_dir}/module.stamp"
  # The host's DLLs are made by the mingw_host project's install step: depend on that target,
  # not on the imported library's file, which no rule of this build makes.
  DEPENDS oxhyperlinks mingw_host
  COMMENT "Copying the module and the host beside the bare face")
add_custom_target(bare_host_module ALL DEPENDS "${_bare_dir}/module.stamp")

# The program: links the bare face, which has nothing beyond the list to link against, and the
# host's C interface.
add_executable(bare_host_program "${_program_dir}/bare_host_program.cpp" bare_host_over_c.cpp)
target_include_directories(bare_host_program PRIVATE "${_program_dir}"
  $<TARGET_PROPERTY:oxhl_interface,INTERFACE_INCLUDE_DIRECTORIES>
  $<TARGET_PROPERTY:oxhl_hyperlink_interface,INTERFACE_INCLUDE_DIRECTORIES>)
target_link_libraries(bare_host_program PRIVATE oxhost_msvc_bare oxhost_c orma_msvc_runtime)
set_target_properties(bare_host_program PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${_bare_dir}")
add_dependencies(bare_host_program bare_host_module)

add_test(NAME msvc_bare_host_exports_exactly_the_listed_symbols
         COMMAND ${CMAKE_COMMAND} -DFORMAT=pe -DABI=msvc "-DOBJDUMP=${ORMA_OBJDUMP}"
                 "-DHOST=$<TARGET_FILE:oxhost_msvc_bare>" "-DLIST=${_imports}"
                 "-DREADER=${PROJECT_SOURCE_DIR}/cmake/host_imports.cmake"
                 -P "${_program_dir}/check_bare_exports.cmake")
add_test(NAME msvc_bare_host_loads_the_module_and_reads_stores_and_reads_a_set
         COMMAND ${CMAKE_COMMAND} "-DPROGRAM=$<TARGET_FILE:bare_host_program>"
                 "-DMODULE=$<TARGET_FILE_NAME:oxhyperlinks>" "-DFOLDER=${_bare_dir}"
                 "-DEMULATOR=${ORMA_WINE_EMULATOR}" "-DWINEDEBUG=warn+module"
                 -P "${_program_dir}/run_bare_host.cmake")
set_tests_properties(msvc_bare_host_loads_the_module_and_reads_stores_and_reads_a_set
                     PROPERTIES FIXTURES_REQUIRED "${ORMA_TEST_FIXTURES}")
