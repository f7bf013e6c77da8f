# Reads every symbol the module binary imports and fails on any that a host need not have:
#   - every symbol it takes from the host library must be in the list of what a module may import
#     (shell/host_imports.txt), in the spelling of the build's C++ ABI;
#   - it may take symbols only from the host and from the C and C++ runtimes and the system (the
#     libraries whose names match the regular expression RUNTIMES; on Linux also the sanitizers'
#     run-time functions);
#   - every name of the list must be one the host library itself exports (no misspelt entry).
#
#   cmake -DFORMAT=elf -DNM=nm -DOBJDUMP=objdump -DMODULE=oxhyperlinks.so -DHOST=liboxhost.so
#         -DRUNTIMES=regex -DLIST=shell/host_imports.txt -DREADER=cmake/host_imports.cmake
#         -P check_imports.cmake
#   cmake -DFORMAT=pe -DABI=itanium|msvc -DOBJDUMP=... [-DCXXFILT=c++filt] -DMODULE=oxhyperlinks.dll
#         -DHOST=oxhost.dll -DRUNTIMES=... -DLIST=... -DREADER=... -P check_imports.cmake
#
# On Linux the module's undefined dynamic symbols are read with nm, those the host library defines
# are the host's, and every other one must carry the symbol version of a runtime library; the
# libraries it needs are read from its dynamic section. On Windows its import tables (objdump -p)
# name the DLL of every import.
cmake_minimum_required(VERSION 3.25)
include("${READER}")
include("${CMAKE_CURRENT_LIST_DIR}/../../cmake/binary_symbols.cmake")
orma_read_host_imports("${LIST}" itanium_names msvc_names)

set(problems "")
macro(problem text)
  list(APPEND problems "${text}")
endmacro()

# The lines of a tool's output, as a list; the tool must succeed.
function(run_tool out_var)
  execute_process(COMMAND ${ARGN} OUTPUT_VARIABLE output ERROR_VARIABLE errors RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    string(REPLACE ";" " " shown "${ARGN}")
    message(FATAL_ERROR "${shown} failed (${rc}): ${errors}")
  endif()
  # Names hold no ';' (host_imports.cmake refuses them); a line of other output may, and is not a name.
  string(REPLACE ";" "," output "${output}")
  string(REPLACE "\n" ";" lines "${output}")
  set(${out_var} "${lines}" PARENT_SCOPE)
endfunction()

# True when `name` matches the regular expression RUNTIMES as a whole (case aside, as Windows
# compares DLL names).
function(is_runtime out_var name)
  string(TOLOWER "${name}" lower)
  string(TOLOWER "${RUNTIMES}" pattern)
  if(lower MATCHES "^(${pattern})$")
    set(${out_var} TRUE PARENT_SCOPE)
  else()
    set(${out_var} FALSE PARENT_SCOPE)
  endif()
endfunction()

get_filename_component(host_file "${HOST}" NAME)
set(host_imports "")

if(FORMAT STREQUAL "elf")
  set(allowed ${itanium_names})
  # What the host library defines: its dynamic symbols, demangled, without their versions.
  run_tool(lines "${NM}" -D --defined-only --demangle "${HOST}")
  set(host_defined "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^[0-9a-fA-F]+ [A-Za-z] (.+)$")
      string(REGEX REPLACE "@.*$" "" name "${CMAKE_MATCH_1}")
      list(APPEND host_defined "${name}")
    endif()
  endforeach()
  # The libraries the module needs.
  run_tool(lines "${OBJDUMP}" -p "${MODULE}")
  execute_process(COMMAND "${OBJDUMP}" -p "${HOST}" OUTPUT_VARIABLE host_listing)
  set(host_soname "${host_file}")
  if(host_listing MATCHES "SONAME +([^\n]+)")
    string(STRIP "${CMAKE_MATCH_1}" host_soname)
  endif()
  foreach(line IN LISTS lines)
    if(line MATCHES "^ +NEEDED +(.+)$")
      string(STRIP "${CMAKE_MATCH_1}" library)
      is_runtime(runtime "${library}")
      if(NOT library STREQUAL host_soname AND NOT runtime)
        problem("needs ${library}, which is neither the host (${host_soname}) nor a runtime or system library")
      endif()
    endif()
  endforeach()
  # Every undefined symbol.
  run_tool(lines "${NM}" -D --undefined-only --demangle "${MODULE}")
  foreach(line IN LISTS lines)
    if(NOT line MATCHES "^ *([A-Za-z]) (.+)$")
      continue()
    endif()
    set(kind "${CMAKE_MATCH_1}")
    set(symbol "${CMAKE_MATCH_2}")
    string(REGEX REPLACE "@.*$" "" name "${symbol}")
    if(name IN_LIST host_defined)
      list(APPEND host_imports "${name}")
    elseif(symbol MATCHES "@(GLIBC|GLIBCXX|CXXABI|GCC)_[0-9.]+$" OR kind STREQUAL "w" OR kind STREQUAL "v")
      # A runtime's versioned symbol, or a weak one the module does without.
    elseif(name MATCHES "^__(asan|ubsan|lsan|tsan|msan|sanitizer)_")
      # The sanitizers' run-time functions, which a sanitized build's program carries.
    else()
      problem("imports ${symbol}, which neither the host nor a runtime library defines")
    endif()
  endforeach()
  set(host_exports "${host_defined}")
elseif(FORMAT STREQUAL "pe")
  if(ABI STREQUAL "msvc")
    set(allowed ${msvc_names})
  else()
    set(allowed ${itanium_names})
  endif()
  # The names of a DLL's import or export table, demangled where the ABI is Itanium's.
  function(demangled out_var names)
    if(ABI STREQUAL "msvc")
      set(${out_var} "${names}" PARENT_SCOPE)
    else()
      orma_demangled(result "${CXXFILT}" "${CMAKE_CURRENT_BINARY_DIR}/check_imports_names.txt" ${names})
      set(${out_var} "${result}" PARENT_SCOPE)
    endif()
  endfunction()

  run_tool(lines "${OBJDUMP}" -p "${MODULE}")
  set(dll "")
  set(in_entries FALSE)
  set(raw_host_imports "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^[ \t]*DLL Name: (.+)$")
      string(STRIP "${CMAKE_MATCH_1}" dll)
      set(in_entries FALSE)
      string(TOLOWER "${dll}" dll_lower)
      string(TOLOWER "${host_file}" host_lower)
      is_runtime(runtime "${dll}")
      if(NOT dll_lower STREQUAL host_lower AND NOT runtime)
        problem("imports from ${dll}, which is neither the host (${host_file}) nor a runtime or system DLL")
      endif()
    elseif(dll AND line MATCHES "^[ \t]*vma: +Hint/Ord")
      set(in_entries TRUE)
    elseif(in_entries AND line MATCHES "^\t[0-9a-fA-F]+\t *[0-9]+ *(.*)$")
      string(STRIP "${CMAKE_MATCH_1}" name)
      if(dll_lower STREQUAL host_lower)
        if(name STREQUAL "" OR name MATCHES "^<")
          problem("imports from ${dll} by ordinal, which no list names")
        else()
          list(APPEND raw_host_imports "${name}")
        endif()
      endif()
    elseif(in_entries)
      set(in_entries FALSE)
      set(dll "")
    endif()
  endforeach()
  demangled(host_imports "${raw_host_imports}")

  # The host's export table.
  orma_pe_exports(raw_exports "${OBJDUMP}" "${HOST}")
  demangled(host_exports "${raw_exports}")
else()
  message(FATAL_ERROR "FORMAT must be elf or pe, not '${FORMAT}'")
endif()

list(REMOVE_DUPLICATES host_imports)
list(SORT host_imports)
foreach(name IN LISTS host_imports)
  if(NOT name IN_LIST allowed)
    problem("imports ${name} from the host, which a host need not have (it is not in ${LIST})")
  endif()
endforeach()
foreach(name IN LISTS allowed)
  if(NOT name IN_LIST host_exports)
    problem("the list names ${name}, which ${host_file} does not export")
  endif()
endforeach()

string(REPLACE ";" "\n  " shown "${host_imports}")
message(STATUS "what ${MODULE} imports from ${host_file}:\n  ${shown}")
if(problems)
  string(REPLACE ";" "\n  " shown "${problems}")
  message(FATAL_ERROR "the module imports what a host need not offer:\n  ${shown}")
endif()
