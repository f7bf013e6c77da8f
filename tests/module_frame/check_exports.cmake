# Lists the symbols the module binary defines for others to use and compares them with the five
# it must export: on Linux the defined dynamic symbols, on Windows the DLL's export table.
set(expected
  "OxDbEntityHyperlinkPE::desc()"
  "OxDbEntityHyperlinkPE::isA() const"
  "OxDbEntityHyperlinkPE::rxInit()"
  "oxrxEntryPoint"
  "oxrxGetApiVersion")

include("${CMAKE_CURRENT_LIST_DIR}/../../cmake/binary_symbols.cmake")

set(found "")
if(DEFINED NM)
  execute_process(COMMAND "${NM}" -D --defined-only --demangle "${MODULE}"
                  OUTPUT_VARIABLE listing RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "nm failed on ${MODULE}")
  endif()
  string(REPLACE "\n" ";" lines "${listing}")
  foreach(line IN LISTS lines)
    # "<address> <type> <name>"; the version-script node line ("A") is not a symbol of ours.
    if(line MATCHES "^[0-9a-fA-F]+ ([A-Za-z]) (.+)$")
      if(NOT CMAKE_MATCH_1 STREQUAL "A")
        list(APPEND found "${CMAKE_MATCH_2}")
      endif()
    endif()
  endforeach()
else()
  orma_pe_exports(names "${OBJDUMP}" "${MODULE}")
  foreach(name IN LISTS names)
    # The table holds the mangled names; map the three members to their readable form.
    if(name STREQUAL "_ZN21OxDbEntityHyperlinkPE4descEv")
      set(name "OxDbEntityHyperlinkPE::desc()")
    elseif(name STREQUAL "_ZNK21OxDbEntityHyperlinkPE3isAEv")
      set(name "OxDbEntityHyperlinkPE::isA() const")
    elseif(name STREQUAL "_ZN21OxDbEntityHyperlinkPE6rxInitEv")
      set(name "OxDbEntityHyperlinkPE::rxInit()")
    endif()
    list(APPEND found "${name}")
  endforeach()
endif()

list(SORT found)
list(SORT expected)
string(REPLACE ";" "\n  " shown "${found}")
message(STATUS "exports of ${MODULE}:\n  ${shown}")
if(NOT found STREQUAL expected)
  message(FATAL_ERROR "the module must export exactly the five entry names, found:\n  ${shown}")
endif()
