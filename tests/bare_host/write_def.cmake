# Writes the module-definition file of the bare host on Windows (mingw-w64): the exports of the
# whole host library HOST (objdump -p) whose demangled names (CXXFILT) are in the list of what a
# module may import (LIST, read by READER), data marked as such.
#   cmake -DOBJDUMP=... -DCXXFILT=... -DHOST=oxhost.dll -DLIST=... -DREADER=... -DOUTPUT=oxhost.def
#         -P write_def.cmake
# Every name of the list must be found.
cmake_minimum_required(VERSION 3.25)
include("${READER}")
include("${CMAKE_CURRENT_LIST_DIR}/../../cmake/binary_symbols.cmake")
orma_read_host_imports("${LIST}" listed unused)

orma_pe_exports(exports "${OBJDUMP}" "${HOST}")
get_filename_component(folder "${OUTPUT}" DIRECTORY)
orma_demangled(demangled "${CXXFILT}" "${folder}/host_exports.txt" ${exports})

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
