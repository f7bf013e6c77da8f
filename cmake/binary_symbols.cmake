# The symbols of built binaries, for the scripts (cmake -P) that check what the module and the
# host export and import.
#   orma_pe_exports(OUT_VAR OBJDUMP FILE)
#     sets OUT_VAR to the names of FILE's export table (a Windows DLL, read with `OBJDUMP -p`),
#     as the table spells them; fails when the tool fails.
#   orma_demangled(OUT_VAR CXXFILT SCRATCH NAMES...)
#     sets OUT_VAR to NAMES demangled in the Itanium C++ ABI (CXXFILT -n; the export and import
#     tables' names carry no leading underscore to strip), in their order; SCRATCH is a file the
#     names are written to for the tool. No names give none.

function(orma_pe_exports out_var objdump file)
  execute_process(COMMAND "${objdump}" -p "${file}" OUTPUT_VARIABLE listing RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${objdump} -p failed on ${file}")
  endif()
  # Names hold no ';' (host_imports.cmake refuses them); a line of other output may.
  string(REPLACE ";" "," listing "${listing}")
  string(REPLACE "\n" ";" lines "${listing}")
  set(names "")
  set(in_table FALSE)
  foreach(line IN LISTS lines)
    if(line MATCHES "\\[Ordinal/Name Pointer\\] Table")
      set(in_table TRUE)
    elseif(in_table AND line MATCHES "^[ \t]*\\[ *[0-9]+\\] (.+)$")
      string(STRIP "${CMAKE_MATCH_1}" name)
      list(APPEND names "${name}")
    elseif(in_table AND line STREQUAL "")
      set(in_table FALSE)
    endif()
  endforeach()
  set(${out_var} "${names}" PARENT_SCOPE)
endfunction()

function(orma_demangled out_var cxxfilt scratch)
  if(ARGN STREQUAL "")
    set(${out_var} "" PARENT_SCOPE)
    return()
  endif()
  string(REPLACE ";" "\n" text "${ARGN}")
  file(WRITE "${scratch}" "${text}\n")
  execute_process(COMMAND "${cxxfilt}" -n INPUT_FILE "${scratch}" OUTPUT_VARIABLE output RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${cxxfilt} failed")
  endif()
  string(STRIP "${output}" output)
  string(REPLACE "\n" ";" result "${output}")
  set(${out_var} "${result}" PARENT_SCOPE)
endfunction()
