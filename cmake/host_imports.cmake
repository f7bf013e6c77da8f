# Reads the list of what a module may import from the host (shell/host_imports.txt):
#   orma_read_host_imports(FILE ITANIUM_VAR MSVC_VAR)
# sets ITANIUM_VAR to the demangled names of the Itanium C++ ABI and MSVC_VAR to the names of the
# Microsoft C++ ABI (lines whose Microsoft name is "-" give none there). Usable in a project and
# in a script (cmake -P). A line that is not a comment, empty, or "name | name" is an error.
function(orma_read_host_imports file itanium_var msvc_var)
  file(STRINGS "${file}" lines)
  set(itanium "")
  set(msvc "")
  foreach(line IN LISTS lines)
    string(STRIP "${line}" line)
    if(line STREQUAL "" OR line MATCHES "^#")
      continue()
    endif()
    if(NOT line MATCHES "^([^|]+)\\|([^|]+)$")
      message(FATAL_ERROR "${file}: not \"demangled name | Microsoft name\": ${line}")
    endif()
    string(STRIP "${CMAKE_MATCH_1}" demangled)
    string(STRIP "${CMAKE_MATCH_2}" microsoft)
    # A name may hold ';', which CMake lists cannot: none of the host's does.
    if(demangled MATCHES ";" OR microsoft MATCHES ";")
      message(FATAL_ERROR "${file}: a name with ';': ${line}")
    endif()
    list(APPEND itanium "${demangled}")
    if(NOT microsoft STREQUAL "-")
      list(APPEND msvc "${microsoft}")
    endif()
  endforeach()
  set(${itanium_var} "${itanium}" PARENT_SCOPE)
  set(${msvc_var} "${msvc}" PARENT_SCOPE)
endfunction()

# Writes CONTENT to FILE, leaving FILE (and its time) alone when it holds that already, so that
# what is built from it is not built again at every configure.
function(orma_write_if_changed file content)
  file(WRITE "${file}.new" "${content}")
  file(COPY_FILE "${file}.new" "${file}" ONLY_IF_DIFFERENT)
  file(REMOVE "${file}.new")
endfunction()
