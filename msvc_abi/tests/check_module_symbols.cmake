# The module DLL of this build, from `objdump -p`: its export table holds exactly the five entry
# names, the three members mangled as Microsoft's compiler mangles them, and it imports from
# exactly the host's face in this ABI, the C runtime and kernel32 (so no C++ runtime, GCC
# runtime or thread library of mingw-w64 reaches it).
#   cmake -DOBJDUMP=... -DMODULE=...dll -DHOST_DLL=oxhost_msvc.dll -P check_module_symbols.cmake
set(expected_exports
  "?desc@OxDbEntityHyperlinkPE@@SAPAVOxRxClass@@XZ"   # static OxRxClass* desc()
  "?isA@OxDbEntityHyperlinkPE@@UBEPAVOxRxClass@@XZ"   # virtual OxRxClass* isA() const
  "?rxInit@OxDbEntityHyperlinkPE@@SAXXZ"              # static void rxInit()
  "oxrxEntryPoint"
  "oxrxGetApiVersion")
set(expected_imports "${HOST_DLL}" "KERNEL32.dll" "msvcrt.dll")

include("${CMAKE_CURRENT_LIST_DIR}/../../cmake/binary_symbols.cmake")
orma_pe_exports(exports "${OBJDUMP}" "${MODULE}")

execute_process(COMMAND "${OBJDUMP}" -p "${MODULE}" OUTPUT_VARIABLE listing RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "objdump failed on ${MODULE}")
endif()
set(imports "")
string(REPLACE "\n" ";" lines "${listing}")
foreach(line IN LISTS lines)
  if(line MATCHES "^[ \t]*DLL Name: (.+)$")
    string(STRIP "${CMAKE_MATCH_1}" name)
    list(APPEND imports "${name}")
  endif()
endforeach()

# DLL names are compared as Windows compares them, without regard to case.
string(TOLOWER "${imports}" imports)
string(TOLOWER "${expected_imports}" expected_imports)
foreach(kind exports imports)
  list(SORT ${kind})
  list(SORT expected_${kind})
  string(REPLACE ";" "\n  " shown "${${kind}}")
  message(STATUS "${kind} of ${MODULE}:\n  ${shown}")
  if(NOT "${${kind}}" STREQUAL "${expected_${kind}}")
    string(REPLACE ";" "\n  " due "${expected_${kind}}")
    message(FATAL_ERROR "the module's ${kind} must be exactly:\n  ${due}\nfound:\n  ${shown}")
  endif()
endforeach()
