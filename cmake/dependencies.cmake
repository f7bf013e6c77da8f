# The packages the build takes from the system, found as their users expect: GoogleTest through
# find_package(GTest), or built from its source; the header-only JSON and command-line libraries
# through their CMake package configurations.

# orma_find_header_package(PACKAGE TARGET): find_package(PACKAGE CONFIG REQUIRED) of a
# header-only library whose imported target is TARGET.
#
# A cross build searches packages under its target's root only, and a header-only package of
# the build machine (/usr/share/cmake/...) serves any target, so it is searched outside that root
# too. Its include folder is then /usr/include, which must not come before the cross compiler's
# own system headers: as an ordinary (-I) or system (-isystem) folder it would, and glibc's
# headers there would shadow mingw-w64's. In a cross build the folder therefore reaches the
# compiler through -idirafter, searched after the system folders.
macro(orma_find_header_package package target)
  if(CMAKE_CROSSCOMPILING)
    find_package(${package} CONFIG REQUIRED CMAKE_FIND_ROOT_PATH_BOTH)
    get_target_property(_orma_includes ${target} INTERFACE_INCLUDE_DIRECTORIES)
    if(_orma_includes)
      list(REMOVE_DUPLICATES _orma_includes)
      set(_orma_options)
      foreach(_orma_include IN LISTS _orma_includes)
        list(APPEND _orma_options "SHELL:-idirafter ${_orma_include}")
      endforeach()
      set_target_properties(${target} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ""
                                                  INTERFACE_COMPILE_OPTIONS "${_orma_options}")
    endif()
  else()
    find_package(${package} CONFIG REQUIRED)
  endif()
endmacro()

if(ORMA_BUILD_ORMA)
  orma_find_header_package(nlohmann_json nlohmann_json::nlohmann_json)
  orma_find_header_package(CLI11 CLI11::CLI11)
  if(ORMA_LINK_CHECK AND NOT WIN32)
    # URLs and requests of orma check and report (Debian's libcurl4-openssl-dev); on Windows
    # the platform's own (urlmon, WinHTTP).
    find_package(CURL REQUIRED)
  endif()
endif()

if(ORMA_BUILD_TESTS)
  if(ORMA_GTEST_FROM_SOURCE)
    # Built with the project's own compiler and flags: what a cross build needs. Debian puts the
    # source in /usr/src/googletest; elsewhere set ORMA_GTEST_SOURCE_DIR.
    find_path(ORMA_GTEST_SOURCE_DIR NAMES googletest/CMakeLists.txt
              HINTS /usr/src/googletest /usr/src/gtest
              DOC "GoogleTest source tree (the folder holding googletest/ and googlemock/)"
              NO_CMAKE_FIND_ROOT_PATH)
    if(NOT ORMA_GTEST_SOURCE_DIR)
      message(FATAL_ERROR "GoogleTest's source was not found: set ORMA_GTEST_SOURCE_DIR")
    endif()
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    set(gtest_disable_pthreads OFF CACHE BOOL "" FORCE)
    add_subdirectory("${ORMA_GTEST_SOURCE_DIR}" "${CMAKE_BINARY_DIR}/googletest" EXCLUDE_FROM_ALL)
    # The source tree defines the GTest:: names itself from version 1.11 on.
    if(NOT TARGET GTest::gtest)
      add_library(GTest::gtest ALIAS gtest)
      add_library(GTest::gtest_main ALIAS gtest_main)
    endif()
  else()
    find_package(GTest REQUIRED)
  endif()
endif()
