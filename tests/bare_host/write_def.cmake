# Writes the module-definition file of the bare host on Windows (mingw-w64): the exports of the
# whole host library HOST (objdump -p) whose demangled names (CXXFILT) are in the list of what a
# module may import (LIST, read by READER), data marked as such.
#   cmake -DOBJDUMP=... -DCXXFILT=... -DHOST=oxhost.dll -DLIST=... -DREADER=... -DOUTPUT=oxhost.def
#         -P write_def.cmake
# Every name of the list must be found.
cmake_minimum_required(VERSION 3.25)
include("${READER}")
orma_read_host_imports("${LIST}" listed unused)

execute_process(COMMAND "${OBJDUMP}" -p "${HOST}" OUTPUT_VARIABLE listing RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "objdump failed on ${HOST}")
endif()
string(REPLACE "\n" ";" lines "${listing}")
set(exports "")
set(in_table FALSE)
foreach(line IN LISTS lines)
  if(line MATCHES "\\[Ordinal/Name Pointer\\] Table")
    set(in_table TRUE)
  elseif(in_table AND line MATCHES "^[ \t]*\\[ *[0-9]+\\] (.+)$")
    string(STRIP "${CMAKE_MATCH_1}" name)
    list(APPEND exports "${name}")
  elseif(in_table AND line STREQUAL "")
    set(in_table FALSE)
  endif()
endforeach()

string(REPLACE ";" "\n" text "${exports}")
get_filename_component(folder "${OUTPUT}" DIRECTORY)
file(WRITE "${folder}/host_exports.txt" "${text}\n")
# -n: the export table's names carry no leading underscore to strip.
execute_process(COMMAND "${CXXFILT}" -n INPUT_FILE "${folder}/host_exports.txt" OUTPUT_VARIABLE output
                RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${CXXFILT} failed")
endif()
string(STRIP "${output}" output)
string(REPLACE "\n" ";" demangled "${output}")

get_filename_component(dll "${HOST}" NAME)
set(def "LIBRARY ${dll}\nEXPORTS\n")
set(found "")
set(index 0)
foreach(name IN LISTS exports)
  list(GET demangled ${index} readable)
  math(EXPR index "${index} + 1")
  if(readable IN_LIST listed)
    # Type information and tables of virtual functions are data.
    if(name MATCHES "^_ZT[IVS]")
      string(APPEND def "  ${name} DATA\n")
    else()
      string(APPEND def "  ${name}\n")
    endif()
    list(APPEND found "${readable}")
  endif()
endforeach()
foreach(name IN LISTS listed)
  if(NOT name IN_LIST found)
    message(FATAL_ERROR "${HOST} exports nothing named ${name}")
  endif()
endforeach()
file(WRITE "${OUTPUT}.new" "${def}")
file(COPY_FILE "${OUTPUT}.new" "${OUTPUT}" ONLY_IF_DIFFERENT)
