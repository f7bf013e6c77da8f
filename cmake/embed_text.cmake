# orma_embed_texts(OUTPUT file.cpp HEADER name.h [TEXTS NAME file ...]): a C++ source that holds
# each file's bytes as the zero-terminated `const char NAME[]`, and `const char NAME_HASH[]`, its
# content-security-policy source "sha256-<base64 of its SHA-256>", by which a page allows that
# text as an inline style or script and nothing else. Both are made from the file's bytes as they
# are: the text as a byte array, the hash by openssl. The source is written when CMake
# configures, and CMake configures again when one of the files changes.
find_program(ORMA_OPENSSL openssl REQUIRED)

function(orma_embed_texts)
  cmake_parse_arguments(E "" "OUTPUT;HEADER" "TEXTS" ${ARGN})
  set(source "// Written by CMake (cmake/embed_text.cmake) from the files named below; do not edit.\n")
  string(APPEND source "#include \"${E_HEADER}\"\n")
  list(LENGTH E_TEXTS count)
  math(EXPR last "${count} - 1")
  foreach(i RANGE 0 ${last} 2)
    math(EXPR j "${i} + 1")
    list(GET E_TEXTS ${i} name)
    list(GET E_TEXTS ${j} file)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${file}")
    file(READ "${file}" hex HEX)
    # The text is used as a zero-terminated string, so a zero byte would cut it short.
    if(hex MATCHES "^(..)*00")
      message(FATAL_ERROR "${file} holds a zero byte")
    endif()
    string(REGEX REPLACE "(..)" "'\\\\x\\1'," bytes "${hex}")
    execute_process(COMMAND "${ORMA_OPENSSL}" dgst -sha256 -binary "${file}"
                    COMMAND "${ORMA_OPENSSL}" base64 -A
                    OUTPUT_VARIABLE hash RESULTS_VARIABLE results)
    if(NOT results MATCHES "^0;0$" OR NOT hash MATCHES "^[A-Za-z0-9+/]+=$")
      message(FATAL_ERROR "openssl could not hash ${file}: ${results}")
    endif()
    file(RELATIVE_PATH shown "${PROJECT_SOURCE_DIR}" "${file}")
    string(APPEND source "\n// ${shown}\nconst char ${name}[] = {${bytes}'\\0'};\n")
    string(APPEND source "const char ${name}_HASH[] = \"sha256-${hash}\";\n")
  endforeach()
  # Copied over the source only when it changed, so that nothing is rebuilt for nothing.
  file(WRITE "${E_OUTPUT}.new" "${source}")
  configure_file("${E_OUTPUT}.new" "${E_OUTPUT}" COPYONLY)
endfunction()
