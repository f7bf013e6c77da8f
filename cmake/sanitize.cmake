# ORMA_SANITIZE: the sanitizers the whole build is compiled and linked with, a list of `address`,
# `undefined` and `thread` (`thread` with neither of the others); empty builds without them. The
# asan and tsan presets set it. Everything that depends on whether a build is sanitized asks this
# option, never the compiler flags.
set(ORMA_SANITIZE "" CACHE STRING "Sanitizers to build with: a list of address, undefined, thread")

foreach(_orma_sanitizer IN LISTS ORMA_SANITIZE)
  if(NOT _orma_sanitizer MATCHES "^(address|undefined|thread)$")
    message(FATAL_ERROR "ORMA_SANITIZE: unknown sanitizer '${_orma_sanitizer}' (address, undefined, thread)")
  endif()
endforeach()
if("thread" IN_LIST ORMA_SANITIZE AND ("address" IN_LIST ORMA_SANITIZE OR "undefined" IN_LIST ORMA_SANITIZE))
  message(FATAL_ERROR "ORMA_SANITIZE: thread cannot be combined with address or undefined")
endif()
if(ORMA_SANITIZE AND (WIN32 OR NOT CMAKE_CXX_COMPILER_ID MATCHES "^(GNU|Clang)$"))
  message(FATAL_ERROR "ORMA_SANITIZE: sanitizers are built with GCC or clang for Linux only")
endif()

# orma_sanitize(TARGET): compiles TARGET with the sanitizers of ORMA_SANITIZE and, when it is
# linked (a program or a shared library), links it with their runtimes. Nothing without them.
function(orma_sanitize target)
  if(NOT ORMA_SANITIZE)
    return()
  endif()
  get_target_property(type ${target} TYPE)
  if(NOT type MATCHES "^(EXECUTABLE|SHARED_LIBRARY|MODULE_LIBRARY|STATIC_LIBRARY|OBJECT_LIBRARY)$")
    return()
  endif()
  list(JOIN ORMA_SANITIZE "," sanitizers)
  set(options "-fsanitize=${sanitizers}" -fno-omit-frame-pointer)
  if("undefined" IN_LIST ORMA_SANITIZE)
    # Every finding stops the program, so that a test cannot pass over one. The dynamic-type
    # check is left out: it needs the type information of every class it checks a call on, and
    # a program that calls the module through its public class (orma) has none of that class's;
    # it is defined in the module alone.
    list(APPEND options -fno-sanitize-recover=all "$<$<COMPILE_LANGUAGE:CXX>:-fno-sanitize=vptr>")
  endif()
  target_compile_options(${target} PRIVATE ${options})
  if(type MATCHES "^(EXECUTABLE|SHARED_LIBRARY|MODULE_LIBRARY)$")
    target_link_options(${target} PRIVATE "-fsanitize=${sanitizers}")
  endif()
endfunction()

# orma_sanitize_directory(DIRECTORY): orma_sanitize on every target defined in DIRECTORY and the
# directories below it. The top-level list file calls it last, on the whole build.
function(orma_sanitize_directory directory)
  get_property(targets DIRECTORY "${directory}" PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    orma_sanitize(${target})
  endforeach()
  get_property(subdirectories DIRECTORY "${directory}" PROPERTY SUBDIRECTORIES)
  foreach(subdirectory IN LISTS subdirectories)
    orma_sanitize_directory("${subdirectory}")
  endforeach()
endfunction()

# The ThreadSanitizer runtime cannot start while the kernel randomises more address bits than
# it expects (vm.mmap_rnd_bits above 28); cmake/without_aslr.sh then runs the program with the
# randomisation off. Test programs run through it, test discovery included; the choice is made
# each time a test runs, on the machine it runs on.
if("thread" IN_LIST ORMA_SANITIZE)
  set(ORMA_TEST_LAUNCHER "${CMAKE_CURRENT_LIST_DIR}/without_aslr.sh")
  if(CMAKE_VERSION VERSION_GREATER_EQUAL 3.29)
    set(CMAKE_TEST_LAUNCHER "${ORMA_TEST_LAUNCHER}")
  else()
    # Before CMAKE_TEST_LAUNCHER, the emulator is what add_test and gtest_discover_tests put in
    # front of a program of the build.
    set(CMAKE_CROSSCOMPILING_EMULATOR "${ORMA_TEST_LAUNCHER}")
  endif()
endif()
